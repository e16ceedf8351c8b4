#pragma once
// TDFeHttpIndy: the gateway's transport for httpIndy, a plain SOAP poster:
// proxy, URL, SOAP action, MIME type, time-outs and the client certificate.
#include <string>

#include "dfe/ssl/dfe_ssl_http_class.h"
#include "platform/http/exchange.h"

namespace quenlo {

class TDFeHttpIndy : public TDFeSSLHttpClass {
 public:
  explicit TDFeHttpIndy(TDFeSSL& dfeSSL);
  ~TDFeHttpIndy() override;

  std::string ClassName() const override { return "TDFeHttpIndy"; }
  void PrepararConexao() override;
  void Execute() override;
  void Abortar() override;

  static constexpr const char* kUserAgent = "SOAP HTTP Fisc/1.0";

 private:
  platform::http::Exchange FIndyReqResp;
  platform::http::ExchangeRequest FRequest;
  TDFeHttpConfig FConfig;  // taken in PrepararConexao
  std::string FMimeTypeCopy;
};

}  // namespace quenlo
