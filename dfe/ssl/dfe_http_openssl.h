#pragma once
// TDFeHttpOpenSSL: the gateway's transport for httpOpenSSL. Besides the TLS
// layer it differs from the WinHTTP transport in what shows: its user agent,
// a Host line without the port, socket-style error codes (a time-out is 10060)
// and its own failure texts. Redirections are returned, not followed.
#include <string>

#include "dfe/ssl/dfe_ssl_http_class.h"
#include "platform/http/exchange.h"

namespace quenlo {

class TDFeHttpOpenSSL : public TDFeSSLHttpClass {
 public:
  explicit TDFeHttpOpenSSL(TDFeSSL& dfeSSL);
  ~TDFeHttpOpenSSL() override;

  std::string ClassName() const override { return "TDFeHttpOpenSSL"; }
  void PrepararConexao() override;
  std::string LastErrorDesc() override;
  void Execute() override;
  void Abortar() override;

  static constexpr const char* kUserAgent = "Synapse OpenSSL Fisc/1.0";

 private:
  [[noreturn]] void Fail(const std::string& message);

  platform::http::Exchange FHTTP;
  platform::http::ExchangeRequest FRequest;
  std::string FLastErrorMsg;
  std::string FSocketErrorText;
};

}  // namespace quenlo
