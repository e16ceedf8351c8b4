/*
 * Hands the gateway's requests to one TFiscWinReqResp. PrepararConexao copies every setting and
 * the request body into it, Execute runs it and copies the response, headers and both result codes
 * back, and LastErrorDesc turns the stored internal code into text through it.
 */
#include "dfe/ssl/dfe_http_win_http.h"

#include "dfe/ssl/dfe_ssl.h"

namespace quenlo {

TDFeHttpWinHttp::TDFeHttpWinHttp(TDFeSSL& dfeSSL, TSSLHttpLib lib) : TDFeSSLHttpClass(dfeSSL) {
  if (lib == httpWinINet)
    FWinHTTPReqResp = std::make_unique<TFiscWinINetReqResp>();
  else
    FWinHTTPReqResp = std::make_unique<TFiscWinHTTPReqResp>();
  // The request object gets a pointer to the base class's abort signal, the same one Abortar acts
  // on.
  FWinHTTPReqResp->SetCancelamento(&AbortadoSinal());
}

TDFeHttpWinHttp::~TDFeHttpWinHttp() = default;

void TDFeHttpWinHttp::PrepararConexao() {
  TDFeSSLHttpClass::PrepararConexao();
  TFiscWinReqResp& r = *FWinHTTPReqResp;
  // Cleared first so nothing from the previous request is kept.
  r.Clear();
  const TDFeHttpConfig config = Configuracao();
  r.SetProxyHost(config.ProxyHost);
  r.SetProxyPort(config.ProxyPort);
  r.SetProxyUser(config.ProxyUser);
  r.SetProxyPass(config.ProxyPass);
  r.SetURL(FURL);
  r.SetMethod(FMethod);
  r.SetMimeType(FMimeType);
  r.SetSOAPAction(FSoapAction);
  for (const auto& line : FHeaderReq.Lines()) r.HeaderReq().AddLine(line);
  // With UseCertificateHTTP off, an empty context is set in place of the certificate.
  r.SetCertContext(config.UseCertificateHTTP ? config.Certificado
                                             : platform::certstore::CertContext());
  r.SetSSLType(config.SSLType);
  r.SetTimeOut(config.TimeOut);
  // An empty body is not passed on at all.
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
    // The codes are copied before the exception goes on, so callers can read them after a failure.
    FpHTTPResultCode = r.HttpResultCode();
    FpInternalErrorCode = r.InternalErrorCode();
    throw;
  }
  FpHTTPResultCode = r.HttpResultCode();
  FpInternalErrorCode = r.InternalErrorCode();
}

void TDFeHttpWinHttp::Abortar() {
  TDFeSSLHttpClass::Abortar();
  FWinHTTPReqResp->Abortar();
}

}  // namespace quenlo
