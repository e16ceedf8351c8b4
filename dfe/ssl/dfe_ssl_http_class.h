#pragma once
// Base of the HTTP transports of the gateway TDFeSSL. A transport copies the
// request into its client in PrepararConexao, performs it in Execute and
// fills the response; an HTTP error status is returned, not raised.
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "dfe/enums.h"
#include "platform/certstore/cert_context.h"

namespace quenlo {

class TDFeSSL;

// What a transport takes from its gateway for a request: proxy, time-out,
// TLS version and the client certificate. The gateway's own transport reads
// it when the request starts; a send worker gets a copy taken on the caller's
// thread, so the gateway may change or drop its settings and back ends while
// the worker runs.
struct TDFeHttpConfig {
  std::string ProxyHost;
  std::string ProxyPort;
  std::string ProxyUser;
  std::string ProxyPass;
  int TimeOut = 5000;  // ms
  TSSLType SSLType = LT_TLSv1_2;
  bool UseCertificateHTTP = true;
  // Set when UseCertificateHTTP is (loading the certificate when needed).
  platform::certstore::CertContext Certificado;

  static TDFeHttpConfig DoGateway(TDFeSSL& dfeSSL);
};

// Header lines "Name: value", in order. Adding a header that exists (name
// compared without case) replaces its line in place.
class TDFeHeaderList {
 public:
  void AddHeader(const std::string& name, const std::string& value);
  // Appends a whole "Name: value" line as it stands (response headers).
  void AddLine(const std::string& line) { FLines.push_back(line); }
  // Value of a header, empty when absent.
  std::string Value(const std::string& name) const;
  const std::vector<std::string>& Lines() const { return FLines; }
  std::size_t Count() const { return FLines.size(); }
  void Clear() { FLines.clear(); }

 private:
  std::vector<std::string> FLines;
};

class TDFeSSLHttpClass {
 public:
  explicit TDFeSSLHttpClass(TDFeSSL& dfeSSL);
  virtual ~TDFeSSLHttpClass();
  TDFeSSLHttpClass(const TDFeSSLHttpClass&) = delete;
  TDFeSSLHttpClass& operator=(const TDFeSSLHttpClass&) = delete;

  virtual std::string ClassName() const { return "TDFeSSLHttpClass"; }

  // Base: empties DataResp and sets both codes to 0. A transport calls the
  // base, then copies URL, method, MIME type, SOAP action, request headers
  // and body, and the proxy, TLS version, time-out and client certificate of
  // Configuracao(); it reads nothing else from the gateway.
  virtual void PrepararConexao();
  // Text of the last transport error.
  virtual std::string LastErrorDesc();
  // Base: PrepararConexao. A transport calls the base, performs the request
  // and fills DataResp, HeaderResp, HTTPResultCode and InternalErrorCode.
  virtual void Execute();
  // Cancels a running request; may be called from another thread. The
  // transport stays aborted: a request that starts later fails at once, so
  // an abort that arrives before the request starts is never lost. (Only a
  // send worker aborts, and its transport serves that one send.)
  // A transport that overrides it calls the base first.
  virtual void Abortar();
  bool Abortado() const { return FAbortado; }

  // Makes the transport use `config` instead of the gateway's settings.
  void FixarConfiguracao(TDFeHttpConfig config) { FConfigFixa = std::move(config); }
  // The fixed settings, or else the gateway's as they are now.
  TDFeHttpConfig Configuracao();

  // Empties both bodies and header lists, the codes, URL, method, SOAP
  // action and MIME type.
  void Clear();
  // Sets the method and URL, then Execute. No lock, no status check.
  void HTTPMethod(const std::string& method, const std::string& url);
  // POST of `conteudoXML` (GET when empty) with an optional Authorization
  // header; with `validateReturnCode` a status other than 200-202 fails.
  // Every failure raises EFiscDFeException with the "Erro Interno: ..." text.
  std::string Enviar(const std::string& conteudoXML, const std::string& url,
                     const std::string& soapAction, const std::string& mimeType,
                     const std::string& authorizationHeader = {},
                     bool validateReturnCode = true);

  std::string& DataResp() { return FDataResp; }
  std::string& DataReq() { return FDataReq; }
  TDFeHeaderList& HeaderReq() { return FHeaderReq; }
  TDFeHeaderList& HeaderResp() { return FHeaderResp; }
  const std::string& URL() const { return FURL; }
  void SetURL(const std::string& v) { FURL = v; }
  const std::string& Method() const { return FMethod; }
  void SetMethod(const std::string& v) { FMethod = v; }
  const std::string& MimeType() const { return FMimeType; }
  void SetMimeType(const std::string& v) { FMimeType = v; }
  const std::string& SoapAction() const { return FSoapAction; }
  void SetSoapAction(const std::string& v) { FSoapAction = v; }
  int HTTPResultCode() const { return FpHTTPResultCode; }
  int InternalErrorCode() const { return FpInternalErrorCode; }

  TDFeSSL& Gateway() { return FpDFeSSL; }

 protected:
  std::string FDataResp;
  std::string FDataReq;
  TDFeHeaderList FHeaderReq;
  TDFeHeaderList FHeaderResp;
  std::string FURL;
  std::string FMethod;
  std::string FMimeType;
  std::string FSoapAction;
  TDFeSSL& FpDFeSSL;
  int FpHTTPResultCode = 0;
  int FpInternalErrorCode = 0;

  // For a transport whose request object checks the abort itself.
  const std::atomic<bool>& AbortadoSinal() const { return FAbortado; }

 private:
  std::atomic<bool> FAbortado{false};
  std::optional<TDFeHttpConfig> FConfigFixa;
};

}  // namespace quenlo
