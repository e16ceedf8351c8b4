#include "dfe/ssl/dfe_http_win_http.h"

#include "dfe/ssl/dfe_ssl.h"

namespace quenlo {

TDFeHttpWinHttp::TDFeHttpWinHttp(TDFeSSL& dfeSSL, TSSLHttpLib lib) : TDFeSSLHttpClass(dfeSSL) {
  if (lib == httpWinINet)
    FWinHTTPReqResp = std::make_unique<TFiscWinINetReqResp>();
  else
    FWinHTTPReqResp = std::make_unique<TFiscWinHTTPReqResp>();
}

TDFeHttpWinHttp::~TDFeHttpWinHttp() = default;

void TDFeHttpWinHttp::PrepararConexao() {
  TDFeSSLHttpClass::PrepararConexao();
  TFiscWinReqResp& r = *FWinHTTPReqResp;
  r.Clear();
  TDFeSSL& ssl = Gateway();
  r.SetProxyHost(ssl.ProxyHost());
  r.SetProxyPort(ssl.ProxyPort());
  r.SetProxyUser(ssl.ProxyUser());
  r.SetProxyPass(ssl.ProxyPass());
  r.SetURL(FURL);
  r.SetMethod(FMethod);
  r.SetMimeType(FMimeType);
  r.SetSOAPAction(FSoapAction);
  for (const auto& line : FHeaderReq.Lines()) r.HeaderReq().AddLine(line);
  r.SetCertContext(ssl.UseCertificateHTTP() ? ssl.CertContextWinApi()
                                            : platform::certstore::CertContext());
  r.SetSSLType(ssl.SSLType());
  r.SetTimeOut(ssl.TimeOut());
  if (!FDataReq.empty()) r.SetData(FDataReq);
}

std::string TDFeHttpWinHttp::LastErrorDesc() {
  return FWinHTTPReqResp->GetWinInetError(FpInternalErrorCode);
}

void TDFeHttpWinHttp::Execute() {
  TDFeSSLHttpClass::Execute();
  TFiscWinReqResp& r = *FWinHTTPReqResp;
  try {
    r.Execute(FDataResp);
    FHeaderResp.Clear();
    for (const auto& line : r.HeaderResp().Lines()) FHeaderResp.AddLine(line);
  } catch (...) {
    FpHTTPResultCode = r.HttpResultCode();
    FpInternalErrorCode = r.InternalErrorCode();
    throw;
  }
  FpHTTPResultCode = r.HttpResultCode();
  FpInternalErrorCode = r.InternalErrorCode();
}

void TDFeHttpWinHttp::Abortar() { FWinHTTPReqResp->Abortar(); }

}  // namespace quenlo
