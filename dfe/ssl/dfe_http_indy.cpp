/*
 * Performs one HTTP exchange for the gateway in two steps: PrepararConexao builds the request from
 * the configuration and from the call's URL, SOAP action and MIME type, and Execute adds the
 * client certificate, headers, method and body. Execute then stores the status, internal error
 * code and reply headers, and the reply body on success. Abortar and the destructor both stop the
 * exchange object.
 */
#include "dfe/ssl/dfe_http_indy.h"

#include <memory>

#include "dfe/exceptions.h"
#include "dfe/ssl/dfe_ssl.h"
#include "platform/http/error_codes.h"
#include "platform/text/ascii.h"

namespace quenlo {

TDFeHttpIndy::TDFeHttpIndy(TDFeSSL& dfeSSL) : TDFeSSLHttpClass(dfeSSL) {}

TDFeHttpIndy::~TDFeHttpIndy() { FIndyReqResp.Abort(); }

void TDFeHttpIndy::PrepararConexao() {
  TDFeSSLHttpClass::PrepararConexao();
  FConfig = Configuracao();
  FRequest = {};
  FRequest.useEnvironmentProxy = true;  // the system's proxy unless one is configured
  if (!FConfig.ProxyHost.empty()) {
    FRequest.proxy = FConfig.ProxyHost + ":" + FConfig.ProxyPort;
    FRequest.proxyUser = FConfig.ProxyUser;
    FRequest.proxyPassword = FConfig.ProxyPass;
  }
  FRequest.url = FURL;
  FMimeTypeCopy = FMimeType;
  FRequest.userAgent = kUserAgent;
  if (!FSoapAction.empty()) FRequest.headerLines.push_back("SOAPAction: \"" + FSoapAction + "\"");
  // A timeout of zero or less leaves both of the client's default timeouts in place.
  if (FConfig.TimeOut > 0) {
    FRequest.connectTimeoutMs = FConfig.TimeOut;
    FRequest.idleTimeoutMs = FConfig.TimeOut;
  }
}

void TDFeHttpIndy::Execute() {
  TDFeSSLHttpClass::Execute();
  // What the poster sets just before the request goes out.
  if (FConfig.UseCertificateHTTP) {
    const platform::certstore::CertContext& context = FConfig.Certificado;
    FRequest.certificate.certificate = context.Certificate();
    FRequest.certificate.privateKey = context.PrivateKey();
    FRequest.certificate.chain = context.Chain();
    // The request holds its own shared copy of the context, which keeps the certificate and key
    // alive for as long as the request exists.
    FRequest.certificate.owner = std::make_shared<platform::certstore::CertContext>(context);
  }
  if (!FMimeTypeCopy.empty()) FRequest.headerLines.push_back("Content-Type: " + FMimeTypeCopy);
  for (const auto& line : FHeaderReq.Lines()) FRequest.headerLines.push_back(line);
  // An empty method means POST; any other is upper-cased, so "get" is sent as "GET".
  FRequest.method = FMethod.empty() ? "POST" : platform::UpperAscii(FMethod);
  FRequest.body = FDataReq;

  FIndyReqResp.Rearm();
  if (Abortado()) FIndyReqResp.Abort();  // an abort that came before the rearm still holds
  const platform::http::ExchangeResult result = FIndyReqResp.Perform(FRequest, FDataResp);
  // Both codes are stored before the success check, so they are available to callers even when the
  // exchange fails.
  FpInternalErrorCode = platform::http::WinHttpErrorCode(result);
  FpHTTPResultCode = result.status;
  FHeaderResp.Clear();
  for (const auto& line : result.headerLines) FHeaderResp.AddLine(line);
  if (!result.Ok()) {
    // On failure, the body is cleared before raising, so no partial reply is left behind; the
    // status and headers stay set.
    FDataResp.clear();
    throw EFiscDFeException(platform::http::WinInetFailureText(result));
  }
}

void TDFeHttpIndy::Abortar() {
  TDFeSSLHttpClass::Abortar();
  FIndyReqResp.Abort();
}

}  // namespace quenlo
