#pragma once
// The GET both download routines make: one libcurl exchange per hop,
// redirections followed the way a desktop HTTP client follows them.
#include <functional>
#include <string>
#include <string_view>

#include "platform/http/exchange.h"

namespace quenlo {

inline constexpr int kMaximoRedirecionamentos = 10;

// Runs `pedido` (its method is made GET) and follows 301, 302, 303, 307 and
// 308 answers that carry a Location, at most kMaximoRedirecionamentos times;
// the result and `corpo` are those of the last answer. Network failures come
// back in the result, never as exceptions. The client certificate is
// presented only to the scheme, host and port of the first address: a
// redirection elsewhere goes without it. `pedido.totalTimeoutMs` bounds all
// the hops together.
platform::http::ExchangeResult HttpGet(platform::http::ExchangeRequest pedido, std::string& corpo);

// Where a streamed answer goes: `inicia` is called before each hop (a
// redirection's body is thrown away by starting again) and `escreve` with
// each block as it arrives; either returning false stops the download.
struct DestinoResposta {
  std::function<bool()> inicia;
  std::function<bool(std::string_view bloco)> escreve;
};

// HttpGet that streams the body into `destino` instead of holding it.
platform::http::ExchangeResult HttpGet(platform::http::ExchangeRequest pedido, const DestinoResposta& destino);

// The reason phrase of the answer's status line ("Unauthorized"); the
// standard phrase of the code when the line has none.
std::string TextoStatus(const platform::http::ExchangeResult& resultado);

// The program's own file name, the user agent of its downloads.
std::string AgenteDoPrograma();

}  // namespace quenlo
