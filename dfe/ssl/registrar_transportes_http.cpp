/*
 * Registers one factory per HTTP transport kind with TDFeSSL, each building its transport for the
 * requesting TDFeSSL. Only the WinHTTP factory uses the chosen library kind; the others ignore it.
 */
#include "dfe/ssl/registrar_transportes_http.h"

#include <memory>

#include "dfe/ssl/dfe_http_indy.h"
#include "dfe/ssl/dfe_http_openssl.h"
#include "dfe/ssl/dfe_http_win_http.h"
#include "dfe/ssl/dfe_ssl.h"

namespace quenlo {

void RegistrarTransportesHttp() {
  auto winHttp = [](TDFeSSL& ssl, TSSLHttpLib lib) -> std::unique_ptr<TDFeSSLHttpClass> {
    return std::make_unique<TDFeHttpWinHttp>(ssl, lib);
  };
  TDFeSSL::RegistrarHttpClass(httpWinHttp, winHttp);
  // httpWinINet reuses the WinHTTP factory; the lib value passed to it, handed on to
  // TDFeHttpWinHttp, is the only difference between the two registrations.
  TDFeSSL::RegistrarHttpClass(httpWinINet, winHttp);
  TDFeSSL::RegistrarHttpClass(httpOpenSSL, [](TDFeSSL& ssl, TSSLHttpLib) -> std::unique_ptr<TDFeSSLHttpClass> {
    return std::make_unique<TDFeHttpOpenSSL>(ssl);
  });
  TDFeSSL::RegistrarHttpClass(httpIndy, [](TDFeSSL& ssl, TSSLHttpLib) -> std::unique_ptr<TDFeSSLHttpClass> {
    return std::make_unique<TDFeHttpIndy>(ssl);
  });
}

}  // namespace quenlo
