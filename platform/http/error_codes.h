#pragma once
// The error codes and texts the transports report. The WinHTTP-style codes are
// the ones the users' messages and the services' time-out checks know; the
// socket-style codes belong to the OpenSSL transport.
#include <string>
#include <string_view>

#include "platform/http/exchange.h"

namespace quenlo::platform::http {

namespace wincode {
constexpr int kTimeout = 12002;
constexpr int kInternalError = 12004;
constexpr int kNameNotResolved = 12007;
constexpr int kOperationCancelled = 12017;
constexpr int kCannotConnect = 12029;
constexpr int kConnectionAborted = 12030;
constexpr int kConnectionReset = 12031;
constexpr int kSecureChannelError = 12157;
constexpr int kSecureInvalidCert = 12175;
}  // namespace wincode

namespace sockcode {
constexpr int kTimeout = 10060;
constexpr int kConnectionRefused = 10061;
constexpr int kConnectionReset = 10054;
constexpr int kHostNotFound = 11001;
constexpr int kTlsError = 10091;  // the socket layer's own "SSL/TLS" failure
constexpr int kAborted = 10004;
constexpr int kOther = 10050;
}  // namespace sockcode

// WinHTTP/WinINet-style code of a failed exchange (0 when it succeeded).
int WinHttpErrorCode(const ExchangeResult& result);

// The text of a WinHTTP/WinINet code: "Erro: " + code + " - " + text, the text
// from the fixed table, or `reason` (the HTTP library's own words) for codes
// the table doesn't hold; empty for code 0.
std::string WinInetErrorText(int code, std::string_view reason = {});

// WinInetErrorText of the code with the library's detail as the text of a
// code outside the table; after the fixed text of a refused server
// certificate, the detail (which names it) in parentheses.
std::string WinInetErrorWithDetail(int code, std::string_view detail);

// The whole text of a failed exchange (WinInetErrorWithDetail of its code
// and detail), so a refused server certificate or an oversized reply is
// named. Empty when it succeeded.
std::string WinInetFailureText(const ExchangeResult& result);

// Socket-style code and text of a failed exchange, for the OpenSSL transport.
int SocketErrorCode(const ExchangeResult& result);
std::string SocketErrorText(int code);

}  // namespace quenlo::platform::http
