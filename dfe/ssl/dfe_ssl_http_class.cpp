/*
 * Provides the shared request flow of the HTTP transports: header lists, a snapshot of the
 * gateway's proxy, time-out, TLS and certificate settings, and Enviar. Enviar fills the request
 * fields, calls HTTPMethod, which runs the virtual Execute of the concrete transport, then reads
 * the response fields the transport filled. Errors come back as EFiscDFeException carrying the
 * internal code, HTTP status, URL, LastErrorDesc text and whatever response body arrived. The
 * abort flag and the fixed settings sit outside what Clear empties.
 */
#include "dfe/ssl/dfe_ssl_http_class.h"

#include "dfe/exceptions.h"
#include "dfe/ssl/dfe_ssl.h"
#include "platform/text/ascii.h"

namespace quenlo {

namespace {

// Name part of a header line: the text before the first colon, or the whole line when it has none.
// Callers trim it, so "Content-Type : text/xml" is compared as "Content-Type".
std::string NomeDaLinha(const std::string& line) {
  const auto colon = line.find(':');
  return colon == std::string::npos ? line : line.substr(0, colon);
}

}  // namespace

// Only the first line whose name matches is replaced, so duplicates added earlier through AddLine
// keep their later copies. `name` itself is not trimmed before the comparison.
void TDFeHeaderList::AddHeader(const std::string& name, const std::string& value) {
  const std::string line = name + ": " + value;
  for (auto& existing : FLines) {
    if (platform::EqualsIgnoreCase(platform::Trim(NomeDaLinha(existing)), name)) {
      existing = line;
      return;
    }
  }
  FLines.push_back(line);
}

std::string TDFeHeaderList::Value(const std::string& name) const {
  for (const auto& line : FLines) {
    if (platform::EqualsIgnoreCase(platform::Trim(NomeDaLinha(line)), name)) {
      const auto colon = line.find(':');
      // The value is the trimmed text after the first colon of the first matching line; a matching
      // line with no colon gives an empty value.
      return colon == std::string::npos ? std::string() : platform::Trim(line.substr(colon + 1));
    }
  }
  return {};
}

TDFeHttpConfig TDFeHttpConfig::DoGateway(TDFeSSL& dfeSSL) {
  TDFeHttpConfig c;
  c.ProxyHost = dfeSSL.ProxyHost();
  c.ProxyPort = dfeSSL.ProxyPort();
  c.ProxyUser = dfeSSL.ProxyUser();
  c.ProxyPass = dfeSSL.ProxyPass();
  c.TimeOut = dfeSSL.TimeOut();
  c.SSLType = dfeSSL.SSLType();
  c.UseCertificateHTTP = dfeSSL.UseCertificateHTTP();
  // The certificate is read from the gateway only when client certificates are used; otherwise
  // Certificado stays default-constructed.
  if (c.UseCertificateHTTP) c.Certificado = dfeSSL.CertContextWinApi();
  return c;
}

// Clear empties the request and response state only; the abort flag and any fixed settings are
// left as they are.
TDFeSSLHttpClass::TDFeSSLHttpClass(TDFeSSL& dfeSSL) : FpDFeSSL(dfeSSL) { Clear(); }

TDFeSSLHttpClass::~TDFeSSLHttpClass() = default;

void TDFeSSLHttpClass::PrepararConexao() {
  FDataResp.clear();
  FpHTTPResultCode = 0;
  FpInternalErrorCode = 0;
}

std::string TDFeSSLHttpClass::LastErrorDesc() { return {}; }

void TDFeSSLHttpClass::Execute() { PrepararConexao(); }

void TDFeSSLHttpClass::Abortar() { FAbortado = true; }

TDFeHttpConfig TDFeSSLHttpClass::Configuracao() {
  // Without fixed settings, each call takes a new copy from the gateway, so two calls can differ
  // if the gateway changed in between.
  return FConfigFixa ? *FConfigFixa : TDFeHttpConfig::DoGateway(FpDFeSSL);
}

void TDFeSSLHttpClass::Clear() {
  FDataResp.clear();
  FDataReq.clear();
  FHeaderReq.Clear();
  FHeaderResp.Clear();
  FpHTTPResultCode = 0;
  FpInternalErrorCode = 0;
  FURL.clear();
  FMethod.clear();
  FSoapAction.clear();
  FMimeType.clear();
}

void TDFeSSLHttpClass::HTTPMethod(const std::string& method, const std::string& url) {
  FMethod = method;
  FURL = url;
  // Execute is virtual, so this runs the concrete transport's request. The base Execute only
  // resets the response fields.
  Execute();
}

std::string TDFeSSLHttpClass::Enviar(const std::string& conteudoXML, const std::string& url,
                                     const std::string& soapAction, const std::string& mimeType,
                                     const std::string& authorizationHeader,
                                     bool validateReturnCode) {
  FDataReq.clear();
  // The method follows from the body: any non-empty content makes a POST, an empty one a GET.
  std::string method = "GET";
  if (!conteudoXML.empty()) {
    method = "POST";
    FDataReq = conteudoXML;  // the bytes travel as they are
  }
  FHeaderReq.Clear();
  if (!authorizationHeader.empty()) FHeaderReq.AddHeader("Authorization", authorizationHeader);
  FSoapAction = soapAction;
  FMimeType = mimeType;
  std::string result;
  bool failed = false;
  try {
    HTTPMethod(method, url);
    result = FDataResp;
    // The unsigned cast folds both bounds into one test. For 200, 201 and 202 it gives 0 to 2 and
    // passes. For 204 it gives 4 and fails. For 199 it wraps to a very large value and fails.
    if (validateReturnCode && static_cast<unsigned>(FpHTTPResultCode - 200) >= 3) failed = true;
  } catch (const std::exception&) {
    failed = true;
    result = FDataResp;
  }
  if (failed) {
    // Sections are joined with CR LF: internal code, HTTP status, URL, transport error text, then
    // the response body.
    throw EFiscDFeException::CreateDef(
        "Erro Interno: " + std::to_string(FpInternalErrorCode) + "\r\n" +
        "Erro HTTP: " + std::to_string(FpHTTPResultCode) + "\r\n" + "URL: " + FURL + "\r\n" +
        LastErrorDesc() + "\r\n" + result);
  }
  return result;
}

}  // namespace quenlo
