#pragma once
// TFiscWinReqResp: everything about one HTTPS exchange of the WinHTTP and
// WinINet transports: the split of the URL, the request header block, the
// fixed order of open, configure, send and receive steps with their failure
// texts, the TLS protocol choice, the client certificate, the proxy,
// redirections and the optional trace file. The network work is done by the
// platform's HTTP core; the two variants differ in user agent, TLS choice and
// proxy handling.
#include <atomic>
#include <string>

#include "dfe/enums.h"
#include "platform/certstore/cert_context.h"
#include "platform/error.h"
#include "platform/http/exchange.h"
#include "platform/http/header_list.h"
#include "platform/http/trace_file.h"

namespace quenlo {

class EFiscWinReqResp : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

class TFiscWinReqResp {
 public:
  TFiscWinReqResp();
  virtual ~TFiscWinReqResp();
  TFiscWinReqResp(const TFiscWinReqResp&) = delete;
  TFiscWinReqResp& operator=(const TFiscWinReqResp&) = delete;

  // Resets one request's settings; proxy, URL and trace file stay.
  void Clear();

  // Runs the whole exchange; the response body is written to `resp`
  // (replacing its content). HTTP statuses are results, never failures;
  // failures raise EFiscWinReqResp with the step's text.
  void Execute(std::string& resp);
  // Sets Data and the method "POST", then Execute.
  void Execute(const std::string& dataToPost, std::string& resp);
  // Stops an execution running on another thread: it fails at its next step
  // with "Conexão foi abortada".
  void Abortar();
  // A flag of the owner that, once set, fails every step of this and every
  // later execution with "Conexão foi abortada" (an owner that calls Abortar
  // sets it first, so an abort just before an execution starts is not lost).
  void SetCancelamento(const std::atomic<bool>* cancelado) { FCancelado = cancelado; }

  // Text of an error code: "Erro: " + code + " - " + text; empty for 0.
  virtual std::string GetWinInetError(int errorCode) const;

  const platform::certstore::CertContext& CertContext() const { return FCertContext; }
  void SetCertContext(platform::certstore::CertContext v) { FCertContext = std::move(v); }
  platform::http::HeaderList& HeaderReq() { return FHeaderReq; }
  platform::http::HeaderList& HeaderResp() { return FHeaderResp; }
  int InternalErrorCode() const { return FInternalErrorCode; }
  int HttpResultCode() const { return FHttpResultCode; }
  bool EncodeDataToUTF8() const { return FEncodeDataToUTF8; }
  void SetEncodeDataToUTF8(bool v) { FEncodeDataToUTF8 = v; }
  const std::string& LogFile() const { return FLog.Path(); }
  void SetLogFile(const std::string& v) { FLog.SetPath(v); }
  const std::string& Method() const { return FMethod; }
  void SetMethod(const std::string& v);  // stored upper-cased
  const std::string& SOAPAction() const { return FSOAPAction; }
  void SetSOAPAction(const std::string& v) { FSOAPAction = v; }
  const std::string& MimeType() const { return FMimeType; }
  void SetMimeType(const std::string& v) { FMimeType = v; }
  const std::string& Charsets() const { return FCharsets; }
  void SetCharsets(const std::string& v) { FCharsets = v; }
  const std::string& Data() const { return FData; }
  void SetData(const std::string& v) { FData = v; }
  const std::string& ProxyHost() const { return FProxyHost; }
  void SetProxyHost(const std::string& v) { FProxyHost = v; }
  const std::string& ProxyPort() const { return FProxyPort; }
  void SetProxyPort(const std::string& v) { FProxyPort = v; }
  const std::string& ProxyUser() const { return FProxyUser; }
  void SetProxyUser(const std::string& v) { FProxyUser = v; }
  const std::string& ProxyPass() const { return FProxyPass; }
  void SetProxyPass(const std::string& v) { FProxyPass = v; }
  TSSLType SSLType() const { return FSSLType; }
  void SetSSLType(TSSLType v) { FSSLType = v; }
  int TimeOut() const { return FTimeOut; }
  void SetTimeOut(int v) { FTimeOut = v; }
  const std::string& URL() const { return FURL; }
  void SetURL(const std::string& v);  // splits it
  const std::string& URI() const { return FURI; }
  const std::string& Prot() const { return FProt; }
  const std::string& Host() const { return FHost; }
  const std::string& Port() const { return FPort; }

  int PortNumber() const;
  std::string ProxyHostAndPort() const;
  bool Secure() const;
  bool UseCertificate() const { return Secure() && !FCertContext.Empty(); }

  // The header block sent with the request (Host first, then the lines of
  // HeaderReq, Content-Type, Accept-Charset and SOAPAction), lines ending in CR LF.
  std::string HeaderBlock() const;

 protected:
  // What distinguishes the variants.
  virtual std::string UserAgent() const = 0;
  // TLS bounds of a secure request.
  virtual void ChooseTls(platform::http::ExchangeRequest& request) const = 0;
  // Bypass list used with a named proxy.
  virtual std::string ProxyBypass() const = 0;
  // Trace text of the security-flags step.
  virtual std::string VariantName() const = 0;

 private:
  void Trace(const std::string& text) const { FLog.Write(text); }
  void CheckAborted() const;
  [[noreturn]] void Fail(const char* format);
  void FindSystemProxy();
  void AdjustForRedirection();
  void CloseHandles();

  platform::certstore::CertContext FCertContext;
  platform::http::HeaderList FHeaderReq;
  platform::http::HeaderList FHeaderResp;
  int FRedirections = 0;
  int FInternalErrorCode = 0;
  std::string FUltimoDetalhe;  // the HTTP library's words on the last failure
  int FHttpResultCode = 0;
  bool FEncodeDataToUTF8 = false;
  platform::http::TraceFile FLog;
  std::string FMethod = "GET";
  std::string FSOAPAction;
  std::string FMimeType = "text/html";
  std::string FCharsets = "utf-8";
  std::string FData;
  std::string FProxyHost;
  std::string FProxyPass;
  std::string FProxyPort;
  std::string FProxyUser;
  TSSLType FSSLType = LT_all;
  int FTimeOut = 10000;
  std::string FURL;
  std::string FURI;
  std::string FProt;
  std::string FHost;
  std::string FPort;
  // An execution holds its "session" while this is set; Abortar clears it.
  std::atomic<bool> FSessionOpen{false};
  const std::atomic<bool>* FCancelado = nullptr;
  platform::http::Exchange FExchange;
};

// On WinHTTP: protocol choice by SSLType, bypass list "localhost".
class TFiscWinHTTPReqResp final : public TFiscWinReqResp {
 protected:
  std::string UserAgent() const override { return "WinHTTP Fisc/1.0"; }
  void ChooseTls(platform::http::ExchangeRequest& request) const override;
  std::string ProxyBypass() const override { return "localhost"; }
  std::string VariantName() const override { return "WinHTTP"; }
};

// On WinINet: the system's protocol choice, no bypass list.
class TFiscWinINetReqResp final : public TFiscWinReqResp {
 protected:
  std::string UserAgent() const override { return "WinINet Fisc/1.0"; }
  void ChooseTls(platform::http::ExchangeRequest& request) const override;
  std::string ProxyBypass() const override { return {}; }
  std::string VariantName() const override { return "WinINet"; }
};

}  // namespace quenlo
