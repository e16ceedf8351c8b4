#pragma once
// The GET both download routines make: one libcurl exchange per hop,
// redirections followed the way a desktop HTTP client follows them.
#include <string>

#include "platform/http/exchange.h"

namespace quenlo {

inline constexpr int kMaximoRedirecionamentos = 10;

// Runs `pedido` (its method is made GET) and follows 301, 302, 303, 307 and
// 308 answers that carry a Location, at most kMaximoRedirecionamentos times;
// the result and `corpo` are those of the last answer. Network failures come
// back in the result, never as exceptions.
platform::http::ExchangeResult HttpGet(platform::http::ExchangeRequest pedido, std::string& corpo);

// The reason phrase of the answer's status line ("Unauthorized"); the
// standard phrase of the code when the line has none.
std::string TextoStatus(const platform::http::ExchangeResult& resultado);

// The program's own file name, the user agent of its downloads.
std::string AgenteDoPrograma();

}  // namespace quenlo
