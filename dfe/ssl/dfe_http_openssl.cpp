/*
 * Sends one HTTP request through platform::http::Exchange when the gateway is set to httpOpenSSL.
 * PrepararConexao rebuilds FRequest from the gateway configuration: proxy, fixed and extra header
 * lines, client certificate, TLS bounds, time-outs and body. Execute then adds the URL and method,
 * performs the exchange and copies status, socket error code, body and headers into the base class
 * fields. Failures go through Fail, which keeps the text that LastErrorDesc returns when no socket
 * error text is set. Abortar may stop the exchange, and Execute re-arms it for each request.
 */
#include "dfe/ssl/dfe_http_openssl.h"

#include <openssl/crypto.h>

#include <memory>

#include "dfe/exceptions.h"
#include "dfe/ssl/dfe_ssl.h"
#include "platform/http/error_codes.h"
#include "platform/http/url.h"
#include "platform/text/ascii.h"

namespace quenlo {

namespace http = platform::http;

namespace {

const char* SSLTypeName(TSSLType type) {
  switch (type) {
    case LT_all: return "LT_all";
    case LT_SSLv2: return "LT_SSLv2";
    case LT_SSLv3: return "LT_SSLv3";
    case LT_TLSv1: return "LT_TLSv1";
    case LT_TLSv1_1: return "LT_TLSv1_1";
    case LT_TLSv1_2: return "LT_TLSv1_2";
    case LT_TLSv1_3: return "LT_TLSv1_3";
    case LT_SSHv2: return "LT_SSHv2";
  }
  // Reached only for a value outside the listed cases, which gets an empty name.
  return "";
}

}  // namespace

TDFeHttpOpenSSL::TDFeHttpOpenSSL(TDFeSSL& dfeSSL) : TDFeSSLHttpClass(dfeSSL) {}

// Aborts any exchange still under way before the transport goes away.
TDFeHttpOpenSSL::~TDFeHttpOpenSSL() { FHTTP.Abort(); }

void TDFeHttpOpenSSL::Fail(const std::string& message) {
  // Kept so LastErrorDesc can report it after the throw; since Fail never returns, the SSLv2/SSLv3
  // case below needs no break.
  FLastErrorMsg = message;
  throw EFiscDFeException(message);
}

void TDFeHttpOpenSSL::PrepararConexao() {
  TDFeSSLHttpClass::PrepararConexao();
  // Starts from an empty request and clears both error texts, so nothing from the previous request
  // carries over.
  FRequest = {};
  FLastErrorMsg.clear();
  FSocketErrorText.clear();
  const TDFeHttpConfig config = Configuracao();

  if (!config.ProxyHost.empty()) {
    // Host "proxy" with port "8080" gives "proxy:8080"; an empty port leaves just the host.
    FRequest.proxy = config.ProxyHost + (config.ProxyPort.empty() ? "" : ":" + config.ProxyPort);
    FRequest.proxyUser = config.ProxyUser;
    FRequest.proxyPassword = config.ProxyPass;
  }
  // Only the configured proxy is used, never one from the environment.
  FRequest.useEnvironmentProxy = false;
  FRequest.userAgent = kUserAgent;

  // The Host line never carries the port.
  FRequest.headerLines.push_back("Host: " + http::SplitUrl(FURL).host);
  if (!FMimeType.empty()) FRequest.headerLines.push_back("Content-Type: " + FMimeType);
  if (!FSoapAction.empty()) FRequest.headerLines.push_back("SOAPAction: \"" + FSoapAction + "\"");
  // The caller's extra lines follow the fixed ones, in their own order.
  for (const auto& line : FHeaderReq.Lines()) FRequest.headerLines.push_back(line);

  if (config.UseCertificateHTTP) {
    const platform::certstore::CertContext& context = config.Certificado;
    FRequest.certificate.certificate = context.Certificate();
    FRequest.certificate.privateKey = context.PrivateKey();
    FRequest.certificate.chain = context.Chain();
    // The request also holds its own copy of the context, next to the certificate, key and chain
    // read from it.
    FRequest.certificate.owner = std::make_shared<platform::certstore::CertContext>(context);
  }

  using V = http::TlsVersion;
  switch (config.SSLType) {
    case LT_SSLv2:
    case LT_SSLv3:
      Fail(std::string(OpenSSL_version(OPENSSL_VERSION)) + ", não suporta " +
           SSLTypeName(config.SSLType));
    // TLS 1.0 to 1.2 pin both bounds to that one version; LT_all, LT_TLSv1_3 and LT_SSHv2 reach
    // the default case and set no bound.
    case LT_TLSv1: FRequest.tlsMin = FRequest.tlsMax = V::Tls1_0; break;
    case LT_TLSv1_1: FRequest.tlsMin = FRequest.tlsMax = V::Tls1_1; break;
    case LT_TLSv1_2: FRequest.tlsMin = FRequest.tlsMax = V::Tls1_2; break;
    default: break;  // the generic method: every version the library offers
  }

  // A zero or negative time-out leaves the exchange's own limits; a positive one serves as both
  // the connect and the idle limit, in milliseconds.
  if (config.TimeOut > 0) {
    FRequest.connectTimeoutMs = config.TimeOut;
    FRequest.idleTimeoutMs = config.TimeOut;
  }
  FRequest.body = FDataReq;
}

// Text from a failed exchange takes priority over the message kept by Fail.
std::string TDFeHttpOpenSSL::LastErrorDesc() {
  return FSocketErrorText.empty() ? FLastErrorMsg : FSocketErrorText;
}

void TDFeHttpOpenSSL::Execute() {
  TDFeSSLHttpClass::Execute();
  FRequest.url = FURL;
  // An empty method sends GET; "post" is sent as "POST".
  FRequest.method = FMethod.empty() ? "GET" : platform::UpperAscii(FMethod);
  FHTTP.Rearm();
  if (Abortado()) FHTTP.Abort();  // an abort that came before the rearm still holds
  std::string body;
  const http::ExchangeResult result = FHTTP.Perform(FRequest, body);
  // Both codes are stored before the check, so HTTPResultCode and InternalErrorCode can be read
  // after a failure too.
  FpHTTPResultCode = result.status;
  FpInternalErrorCode = http::SocketErrorCode(result);
  if (!result.Ok()) {
    FSocketErrorText = http::SocketErrorText(FpInternalErrorCode);
    Fail("Erro Interno: " + std::to_string(FpInternalErrorCode) + "\r\nErro HTTP: " +
         std::to_string(FpHTTPResultCode) + "\r\nURL: " + FURL + "\r\n" + LastErrorDesc());
  }
  // Body and response headers are set only after a successful exchange.
  FDataResp = std::move(body);
  FHeaderResp.Clear();
  for (const auto& line : result.headerLines) FHeaderResp.AddLine(line);
}

void TDFeHttpOpenSSL::Abortar() {
  TDFeSSLHttpClass::Abortar();
  FHTTP.Abort();
}

}  // namespace quenlo
