#pragma once
// TDFeHttpWinHttp: the gateway's transport for httpWinHttp (the program's
// default) and httpWinINet. It drives one TFiscWinReqResp of the matching variant.
#include <memory>

#include "dfe/enums.h"
#include "dfe/ssl/dfe_ssl_http_class.h"
#include "dfe/ssl/fisc_win_req_resp.h"

namespace quenlo {

class TDFeHttpWinHttp : public TDFeSSLHttpClass {
 public:
  // The WinINet variant when `lib` is httpWinINet, the WinHTTP one otherwise.
  TDFeHttpWinHttp(TDFeSSL& dfeSSL, TSSLHttpLib lib);
  ~TDFeHttpWinHttp() override;

  std::string ClassName() const override { return "TDFeHttpWinHttp"; }
  void PrepararConexao() override;
  std::string LastErrorDesc() override;
  void Execute() override;
  void Abortar() override;

  TFiscWinReqResp& WinHTTPReqResp() { return *FWinHTTPReqResp; }

 private:
  std::unique_ptr<TFiscWinReqResp> FWinHTTPReqResp;
};

}  // namespace quenlo
