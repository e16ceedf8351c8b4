#pragma once
// Makes the HTTP transports of this library selectable in every TDFeSSL:
// httpWinHttp and httpWinINet (TDFeHttpWinHttp), httpOpenSSL (TDFeHttpOpenSSL)
// and httpIndy (TDFeHttpIndy). Call once at start-up; calling again is harmless.
namespace quenlo {

void RegistrarTransportesHttp();

}  // namespace quenlo
