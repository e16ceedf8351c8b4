/*
 * Runs an HTTP or HTTPS request through platform::http's exchange object while keeping the trace
 * steps and error texts of a WinINet-style request object. Callers set URL, method, headers, data,
 * proxy and certificate, then call Execute. Execute builds the header block and request, performs
 * the exchange, fills the response headers and body, and follows up to ten redirections by
 * rewriting URL and method. A session flag set in Execute and cleared by CloseHandles or Abortar
 * is checked between steps, so an abort ends the request with "Conexão foi abortada". The two
 * subclasses shown choose TLS versions differently.
 */
#include "dfe/ssl/fisc_win_req_resp.h"

#include <cstdlib>
#include <memory>

#include "platform/http/error_codes.h"
#include "platform/http/url.h"
#include "platform/text/ascii.h"
#include "platform/text/cp1252.h"
#include "platform/text/number.h"

namespace quenlo {

namespace http = platform::http;

namespace {

// Only splits an already received body into traced pieces; it does not control reads from the
// network.
constexpr std::size_t kReadBlock = 32768;
constexpr int kMaxRedirections = 10;

const char* TrueFalse(bool v) { return v ? "True" : "False"; }

// Doubles each quote character: `a"b` becomes `a""b`, for the quoted SOAPAction header value.
std::string Doubled(const std::string& text, char quote) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == quote) out += c;
  }
  return out;
}

bool IsRedirection(int status) {
  // Only these four codes are followed; any other status ends the loop with its own body.
  return status == 301 || status == 302 || status == 303 || status == 307;
}

// "http://user:pw@proxy.example:3128/" -> "proxy.example:3128"
std::string ProxyFromEnvironmentText(std::string text) {
  const auto scheme = text.find("://");
  if (scheme != std::string::npos) text.erase(0, scheme + 3);
  // rfind drops user information up to the last '@', so an '@' inside credentials does not survive
  // into the host.
  const auto at = text.rfind('@');
  if (at != std::string::npos) text.erase(0, at + 1);
  while (!text.empty() && text.back() == '/') text.pop_back();
  return platform::Trim(text);
}

const char* EnvironmentValue(const char* lower, const char* upper) {
  // The lowercase name wins; the uppercase one is read when the lowercase is unset or empty, and
  // nullptr is returned when both are.
  const char* v = std::getenv(lower);
  if (!v || !*v) v = std::getenv(upper);
  return v && *v ? v : nullptr;
}

}  // namespace

TFiscWinReqResp::TFiscWinReqResp() { Clear(); }

TFiscWinReqResp::~TFiscWinReqResp() { Abortar(); }

void TFiscWinReqResp::Clear() {
  FData.clear();
  FHeaderReq.Clear();
  FHeaderResp.Clear();
  // Resets to a 10-second timeout, GET and text/html in UTF-8; URL and proxy settings are kept.
  FTimeOut = 10000;
  FMethod = "GET";
  FMimeType = "text/html";
  FCharsets = "utf-8";
  FSOAPAction.clear();
  FCertContext = {};
  FEncodeDataToUTF8 = false;
  FSSLType = LT_all;
  FRedirections = 0;
  FHttpResultCode = 0;
  FInternalErrorCode = 0;
  FUltimoDetalhe.clear();
}

void TFiscWinReqResp::SetMethod(const std::string& v) {
  // Uppercased when different, so "post" becomes "POST"; the comparison is case-sensitive.
  if (v != FMethod) FMethod = platform::UpperAscii(v);
}

void TFiscWinReqResp::SetURL(const std::string& v) {
  // Skipped when the URL is unchanged, leaving scheme, host, port and URI as they were.
  if (v == FURL) return;
  FURL = v;
  const http::UrlParts parts = http::SplitUrl(v);
  FProt = parts.prot;
  FHost = parts.host;
  FPort = parts.port;
  FURI = parts.uri;
}

int TFiscWinReqResp::PortNumber() const { return http::PortNumber(FPort, FProt); }

std::string TFiscWinReqResp::ProxyHostAndPort() const {
  std::string text = FProxyHost;
  // The port is appended only when it parses to a non-zero number, so "" or "abc" gives the host
  // alone.
  if (platform::ParseIntDef(FProxyPort, 0) != 0) text += ":" + FProxyPort;
  return text;
}

bool TFiscWinReqResp::Secure() const { return http::IsSecureScheme(FProt); }

std::string TFiscWinReqResp::GetWinInetError(int errorCode) const {
  // The library's detail names what the fixed texts can't: a refused server
  // certificate, an oversized reply, a reason outside the table.
  return http::WinInetErrorWithDetail(errorCode, errorCode == FInternalErrorCode ? FUltimoDetalhe : "");
}

std::string TFiscWinReqResp::HeaderBlock() const {
  http::HeaderList block;
  // The port is omitted only for the scheme's default; https on 8443 gives "Host: h:8443".
  const bool defaultPort = (FPort == "80" && !Secure()) || (FPort == "443" && Secure());
  block.AddLine("Host: " + FHost + (defaultPort ? "" : ":" + FPort));
  for (const auto& line : FHeaderReq.Lines())
    if (line.compare(0, 5, "Host:") != 0) block.AddLine(line);
  if (!FMimeType.empty())
    block.Add("Content-Type", FMimeType + (FCharsets.empty() ? "" : "; charset=" + FCharsets));
  if (!FCharsets.empty()) block.Add("Accept-Charset", FCharsets);
  if (!FSOAPAction.empty()) block.Add("SOAPAction", "\"" + Doubled(FSOAPAction, '"') + "\"");
  return block.Text();
}

void TFiscWinReqResp::CheckAborted() const {
  // Either a closed session or a set cancel flag aborts; a null FCancelado pointer means no flag.
  if (!FSessionOpen || (FCancelado != nullptr && *FCancelado))
    throw EFiscWinReqResp("Conexão foi abortada");
}

void TFiscWinReqResp::Fail(const char* format) {
  std::string text = format;
  const auto at = text.find("%s");
  // Only the first "%s" is replaced, with the text for the last internal error code.
  if (at != std::string::npos) text.replace(at, 2, GetWinInetError(FInternalErrorCode));
  throw EFiscWinReqResp(text);
}

void TFiscWinReqResp::FindSystemProxy() {
  // The environment's proxy stands for the user's system proxy setting.
  const char* value = Secure() ? EnvironmentValue("https_proxy", "HTTPS_PROXY")
                               : EnvironmentValue("http_proxy", "HTTP_PROXY");
  // With no variable set, the proxy stays empty and the request goes direct.
  if (!value) return;
  const std::string text = ProxyFromEnvironmentText(value);
  Trace("  FindIEProxy: " + text);
  const auto colon = text.find(':');
  FProxyHost = text.substr(0, colon);
  // Without a colon, the whole text is the host and the port is empty.
  FProxyPort = colon == std::string::npos ? std::string() : text.substr(colon + 1);
}

void TFiscWinReqResp::CloseHandles() { FSessionOpen = false; }

void TFiscWinReqResp::Abortar() {
  // Clearing the flag makes the next CheckAborted throw, while Abort stops an exchange already
  // running.
  CloseHandles();
  FExchange.Abort();
}

void TFiscWinReqResp::Execute(const std::string& dataToPost, std::string& resp) {
  FData = dataToPost;
  SetMethod("POST");
  Execute(resp);
}

void TFiscWinReqResp::AdjustForRedirection() {
  ++FRedirections;
  Trace("AdjustForRedirection - " + std::to_string(FRedirections));
  std::string location;
  for (const auto& line : FHeaderResp.Lines()) {
    if (platform::StartsWithIgnoreCase(line, "Location:")) {
      location = platform::Trim(line.substr(line.find(':') + 1));
      break;
    }
  }
  location = platform::Trim(location.substr(0, location.find(';')));
  Trace("  Location: " + location);

  std::string next;
  if (location.compare(0, 2, "//") == 0) {
    next = FProt + ":" + location;  // same scheme, other host
  } else if (location.compare(0, 4, "www.") == 0 || location.find("://") != std::string::npos) {
    next = location;
  } else if (!location.empty() && location.front() == '/') {
    // Relative to the host, not to the current folder.
    next = FProt + "://" + FHost + ":" + FPort + location;
  } else {
    // Relative to the current folder: everything after the path's last "/" is replaced.
    const std::string withoutQuery = FURL.substr(0, FURL.find('?'));
    const auto authorityStart = withoutQuery.find("://");
    const auto lastSlash = withoutQuery.rfind('/');
    if (lastSlash == std::string::npos ||
        (authorityStart != std::string::npos && lastSlash < authorityStart + 3))
      next = withoutQuery + "/" + location;
    else
      next = withoutQuery.substr(0, lastSlash + 1) + location;
  }
  const int status = FHttpResultCode;
  SetURL(next);
  // Body, request headers and content type are reset, so the next request carries none of the
  // previous one's.
  FData.clear();
  FHeaderReq.Clear();
  FHeaderResp.Clear();
  FMimeType = "text/html";
  // A 303 turns any non-GET into GET, and a 301 or 302 turns POST into GET; a 307 keeps the
  // method.
  if ((FMethod != "GET" && status == 303) || (FMethod == "POST" && (status == 301 || status == 302)))
    FMethod = "GET";
}

void TFiscWinReqResp::Execute(std::string& resp) {
  // Prepare: nothing open, no response yet.
  CloseHandles();
  FHeaderResp.Clear();
  // Reset on each call, so the limit of ten applies per Execute.
  FRedirections = 0;
  FExchange.Rearm();
  resp.clear();
  try {
    Trace("OpenSession, URL: " + FURL + ", Proxy: " + ProxyHostAndPort());
    // Remembered so the environment's no_proxy list is added only when the proxy came from the
    // environment.
    const bool proxyFromSystem = FProxyHost.empty();
    if (proxyFromSystem) FindSystemProxy();
    Trace("  CheckProxyParams: " + ProxyHostAndPort());
    // CheckAborted passes from here until CloseHandles or Abortar clears the flag; the connection
    // itself is made only in Perform.
    FSessionOpen = true;
    Trace("  SetConnectionTimeOut " + std::to_string(FTimeOut));
    CheckAborted();
    Trace(std::string("  SetConnectionSSL, UseSSL: ") + TrueFalse(Secure()));
    CheckAborted();

    Trace("OpenConnection, Port: " + FPort + ", Host: " + FHost);
    CheckAborted();

    Trace("OpenRequest, Method: " + FMethod + ", URI: " + FURI + ", UseSSL: " + TrueFalse(Secure()));
    CheckAborted();
    Trace(std::string("  SetConnectionCertificate, UseSSL: ") + TrueFalse(Secure()));
    CheckAborted();
    // The server's certificate is always verified: no security flag relaxes it.
    Trace(std::string("  SetConnectionSecurityFlags, UseSSL: ") + TrueFalse(Secure()));
    CheckAborted();
    Trace("  SetProxyUser, User: " + FProxyUser);
    CheckAborted();

    while (true) {
      Trace("Send");
      const std::string block = HeaderBlock();
      Trace("  SetHeaderReq:\r\n" + block);
      CheckAborted();
      // Converted from CP1252 to UTF-8 only when FEncodeDataToUTF8 is set; otherwise the bytes are
      // sent as they are.
      const std::string body = FEncodeDataToUTF8 ? platform::Cp1252ToUtf8(FData) : FData;
      Trace("  SendData: " + std::to_string(body.size()) + " bytes\r\n" + body);
      CheckAborted();

      http::ExchangeRequest request;
      request.url = FProt + "://" + FHost + ":" + std::to_string(PortNumber()) + FURI;
      request.method = FMethod;
      // Splits the header block into one request line for each CRLF-ended line.
      for (std::size_t pos = 0; pos < block.size();) {
        const auto eol = block.find("\r\n", pos);
        request.headerLines.push_back(block.substr(pos, eol - pos));
        pos = eol + 2;
      }
      request.body = body;
      request.userAgent = UserAgent();
      // The library must not pick its own proxy, because the proxy chosen above is already set.
      request.useEnvironmentProxy = false;
      if (!FProxyHost.empty()) {
        request.proxy = ProxyHostAndPort();
        // Proxy credentials go to the proxy only, never to the target server.
        request.proxyUser = FProxyUser;
        request.proxyPassword = FProxyPass;
        request.noProxy = ProxyBypass();
        if (proxyFromSystem) {
          if (const char* noProxy = EnvironmentValue("no_proxy", "NO_PROXY"))
            request.noProxy += (request.noProxy.empty() ? "" : ",") + std::string(noProxy);
        }
      }
      if (Secure()) ChooseTls(request);
      // Certificate, key and chain go as raw pointers, with a shared copy of the context passed
      // along as their owner.
      if (UseCertificate()) {
        request.certificate.certificate = FCertContext.Certificate();
        request.certificate.privateKey = FCertContext.PrivateKey();
        request.certificate.chain = FCertContext.Chain();
        request.certificate.owner = std::make_shared<platform::certstore::CertContext>(FCertContext);
      }
      // A zero or negative timeout leaves the library's default timeouts.
      if (FTimeOut > 0) {
        request.connectTimeoutMs = FTimeOut;
        request.idleTimeoutMs = FTimeOut;
      }

      std::string received;
      const http::ExchangeResult result = FExchange.Perform(request, received);
      // Request headers are cleared after every exchange, so caller-set headers go only with the
      // first request.
      FHeaderReq.Clear();
      FInternalErrorCode = http::WinHttpErrorCode(result);
      FUltimoDetalhe = result.detail;
      FHttpResultCode = result.status;
      // Abort is checked before the send and receive stages, so an aborted exchange reports the
      // abort rather than a failure.
      if (result.failure == http::FailureKind::Aborted || !FSessionOpen)
        throw EFiscWinReqResp("Conexão foi abortada");
      if (!result.Ok() && result.stage == http::FailureStage::Send)
        Fail("Falha Enviando a Requisição. %s");

      Trace("Receive");
      Trace("  ReceiveResponse");
      if (!result.Ok() && result.stage == http::FailureStage::Receive)
        Fail("Falha ao Receber Resposta. %s");
      FHeaderResp.Clear();
      for (const auto& line : result.headerLines) FHeaderResp.AddLine(line);
      const std::string headerText = FHeaderResp.Text();
      Trace("  Response Header: " + std::to_string(headerText.size()) + " bytes\r\n" + headerText);

      // Only the final response's body is kept: bodies of redirections are dropped.
      resp.clear();
      // The body is copied in kReadBlock pieces only to keep one trace line per read.
      for (std::size_t pos = 0; pos < received.size(); pos += kReadBlock) {
        Trace("  ReadData, BufferSize: " + std::to_string(kReadBlock));
        const std::size_t count = std::min(kReadBlock, received.size() - pos);
        resp.append(received, pos, count);
        Trace("  BytesRead: " + std::to_string(count));
      }
      Trace("  ReadData, BufferSize: " + std::to_string(kReadBlock));
      // Any failure not placed at send or receive is reported as a read failure after the body is
      // kept.
      if (!result.Ok()) Fail("Falha ao Ler Dados da Resposta. %s");
      if (!resp.empty())
        Trace("  Response Data: " + std::to_string(resp.size()) + " bytes\r\n" + resp);

      // At most ten redirections are followed; if the eleventh response is a redirect as well, it
      // is returned as the final response.
      if (IsRedirection(FHttpResultCode) && FRedirections < kMaxRedirections) {
        AdjustForRedirection();
        continue;
      }
      break;
    }
  } catch (...) {
    // The session flag is cleared on every failure before rethrowing, just as on success.
    CloseHandles();
    throw;
  }
  CloseHandles();
}

void TFiscWinHTTPReqResp::ChooseTls(http::ExchangeRequest& request) const {
  using V = http::TlsVersion;
  switch (SSLType()) {
    case LT_SSLv2:
    // SSLv2 and SSLv3 set both bounds to Unavailable.
    case LT_SSLv3: request.tlsMin = request.tlsMax = V::Unavailable; break;
    case LT_TLSv1: request.tlsMin = request.tlsMax = V::Tls1_0; break;
    case LT_TLSv1_1: request.tlsMin = request.tlsMax = V::Tls1_1; break;
    case LT_TLSv1_2: request.tlsMin = request.tlsMax = V::Tls1_2; break;
    case LT_TLSv1_3: request.tlsMin = request.tlsMax = V::Tls1_3; break;
    case LT_all:
    case LT_SSHv2:
      // Every protocol up to TLS 1.2; TLS 1.3 is not among them.
      request.tlsMin = V::Tls1_0;
      request.tlsMax = V::Tls1_2;
      break;
  }
}

// Leaves tlsMin and tlsMax at the request's defaults.
void TFiscWinINetReqResp::ChooseTls(http::ExchangeRequest&) const {}

}  // namespace quenlo
