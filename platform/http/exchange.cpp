/*
 * Runs one HTTP exchange with libcurl through a multi handle, so a loop polling every 50 ms can
 * stop it. Perform fills a Progress record shared by every callback. OnBody stores or streams the
 * body against a size cap, OnHeader keeps the last response's header lines, and the callbacks
 * stamp activity for the idle timeout. OnSslContext adds extra authority files, an optional client
 * certificate and OnVerify, which notes the server certificate. After the loop, the flags and
 * libcurl's code are ranked into one failure kind, detail and stage. Abort, from another thread,
 * sets a flag and wakes the poll through the multi handle published under a mutex.
 */
#include "platform/http/exchange.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "platform/path/path.h"
#include "platform/text/ascii.h"

namespace quenlo::platform::http {
namespace {

// Used when the request gives zero or a negative value.
constexpr std::int64_t kDefaultConnectTimeoutMs = 60000;
constexpr std::int64_t kDefaultIdleTimeoutMs = 30000;
constexpr long kPollMs = 50;

// OnVerify gets no user pointer of its own, so it finds the Progress through this slot on the
// SSL_CTX.
int g_progressIndex = -1;  // SSL_CTX ex-data slot that points at the exchange's Progress

void GlobalInit() {
  static std::once_flag once;
  // libcurl's global setup and the slot allocation happen exactly once even when exchanges start
  // on several threads.
  std::call_once(once, [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    g_progressIndex = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  });
}

using Clock = std::chrono::steady_clock;

// What the callbacks of one exchange share with its loop.
struct Progress {
  std::string* body = nullptr;
  const std::function<bool(std::string_view)>* sink = nullptr;
  std::int64_t maxBody = kDefaultMaxBodyBytes;
  std::int64_t received = 0;
  bool tooLarge = false;
  bool sinkRefused = false;
  // The server certificate as seen in the handshake, and why it was refused.
  std::string serverSubject;
  std::string serverIssuer;
  std::string refusal;
  std::vector<std::string> headerLines;
  bool headersReceived = false;
  // Moved by body, header and progress callbacks; the loop compares it with the idle limit once
  // connected.
  Clock::time_point lastActivity = Clock::now();
  // Last counters seen, so a progress call with no new bytes doesn't count as activity.
  curl_off_t lastDown = 0;
  curl_off_t lastUp = 0;
  const std::atomic<bool>* abort = nullptr;
  std::vector<std::string> caFiles;
  const ClientCertificate* certificate = nullptr;
};

// Returning less than the block makes libcurl stop with CURLE_WRITE_ERROR.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* p = static_cast<Progress*>(user);
  const size_t n = size * count;
  p->lastActivity = Clock::now();
  // Checked before counting: a block that would pass the cap is refused whole, e.g. cap 100,
  // received 90, block 20 stops with none of it kept.
  if (p->received + static_cast<std::int64_t>(n) > p->maxBody) {
    p->tooLarge = true;
    return 0;
  }
  p->received += static_cast<std::int64_t>(n);
  if (p->sink != nullptr) {
    // With a sink each block goes to it instead of body; false from the sink ends the transfer.
    if (!(*p->sink)(std::string_view(data, n))) {
      p->sinkRefused = true;
      return 0;
    }
  } else {
    p->body->append(data, n);
  }
  return n;
}

std::string NameText(const X509_NAME* name) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  if (!bio || !name) return {};
  // RFC 2253 form, with bytes above 127 passed through raw instead of escaped.
  X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  return size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string();
}

// Keeps OpenSSL's verdict; only notes which certificate the server showed
// and, on a refusal, why, so the failure can name them.
int OnVerify(int ok, X509_STORE_CTX* store) {
  auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  if (ssl == nullptr) return ok;
  auto* p = static_cast<Progress*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), g_progressIndex));
  if (p == nullptr) return ok;
  X509* cert = X509_STORE_CTX_get_current_cert(store);
  // Depth 0 is the server's own certificate; it is noted once, on the first call that sees it.
  if (cert != nullptr && X509_STORE_CTX_get_error_depth(store) == 0 && p->serverSubject.empty()) {
    p->serverSubject = NameText(X509_get_subject_name(cert));
    p->serverIssuer = NameText(X509_get_issuer_name(cert));
  }
  // Only the first refusal is kept, and the names then switch to the certificate that failed,
  // which may be an issuer higher in the chain.
  if (!ok && p->refusal.empty()) {
    p->refusal = X509_verify_cert_error_string(X509_STORE_CTX_get_error(store));
    if (cert != nullptr) {
      p->serverSubject = NameText(X509_get_subject_name(cert));
      p->serverIssuer = NameText(X509_get_issuer_name(cert));
    }
  }
  return ok;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* p = static_cast<Progress*>(user);
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // A second status line (after "100 Continue") starts the real response.
  if (line.compare(0, 5, "HTTP/") == 0) p->headerLines.clear();
  if (!line.empty()) p->headerLines.push_back(line);
  p->headersReceived = true;
  p->lastActivity = Clock::now();
  return size * count;
}

int OnProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* p = static_cast<Progress*>(user);
  if (dlnow != p->lastDown || ulnow != p->lastUp) {
    p->lastDown = dlnow;
    p->lastUp = ulnow;
    p->lastActivity = Clock::now();
  }
  // Non-zero makes libcurl stop with CURLE_ABORTED_BY_CALLBACK; Perform always sets abort before
  // the transfer starts.
  return p->abort->load() ? 1 : 0;
}

// Adds the certificates of every extra authority file to the handshake's store.
void AddCertificatesOf(X509_STORE* store, const std::string& file) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(file.c_str(), "rb"), BIO_free);
  if (!bio) return;
  int added = 0;
  // The loop ends on the first read failure, end of file included.
  while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    X509_STORE_add_cert(store, cert);
    X509_free(cert);
    ++added;
  }
  // Clears the error left by the expected end of file so it isn't picked up by a later error
  // check.
  ERR_clear_error();
  if (added > 0) return;
  // No PEM certificate found: rewinds and reads the file as one DER certificate.
  BIO_reset(bio.get());
  if (X509* cert = d2i_X509_bio(bio.get(), nullptr)) {
    X509_STORE_add_cert(store, cert);
    X509_free(cert);
  }
  ERR_clear_error();
}

// libcurl calls this while preparing the TLS context, before the handshake, so the store, ex-data
// and verify callback can still be changed.
CURLcode OnSslContext(CURL*, void* sslContext, void* user) {
  auto* p = static_cast<Progress*>(user);
  auto* ctx = static_cast<SSL_CTX*>(sslContext);
  X509_STORE* store = SSL_CTX_get_cert_store(ctx);
  for (const auto& file : p->caFiles) AddCertificatesOf(store, file);
  SSL_CTX_set_ex_data(ctx, g_progressIndex, p);
  // Keeps the verify mode libcurl already set and only hooks OnVerify in.
  SSL_CTX_set_verify(ctx, SSL_CTX_get_verify_mode(ctx), OnVerify);
  if (p->certificate && !p->certificate->Empty()) {
    if (SSL_CTX_use_certificate(ctx, p->certificate->certificate) != 1) return CURLE_SSL_CERTPROBLEM;
    if (p->certificate->privateKey &&
        SSL_CTX_use_PrivateKey(ctx, p->certificate->privateKey) != 1)
      return CURLE_SSL_CERTPROBLEM;
    for (X509* issuer : p->certificate->chain) SSL_CTX_add1_chain_cert(ctx, issuer);
  }
  return CURLE_OK;
}

// Perform ORs this minimum with CurlTlsMax's maximum into one CURLOPT_SSLVERSION value; any other
// version leaves that end at libcurl's default.
long CurlTlsVersion(TlsVersion v) {
  switch (v) {
    case TlsVersion::Tls1_0: return CURL_SSLVERSION_TLSv1_0;
    case TlsVersion::Tls1_1: return CURL_SSLVERSION_TLSv1_1;
    case TlsVersion::Tls1_2: return CURL_SSLVERSION_TLSv1_2;
    case TlsVersion::Tls1_3: return CURL_SSLVERSION_TLSv1_3;
    default: return CURL_SSLVERSION_DEFAULT;
  }
}

long CurlTlsMax(TlsVersion v) {
  switch (v) {
    case TlsVersion::Tls1_0: return CURL_SSLVERSION_MAX_TLSv1_0;
    case TlsVersion::Tls1_1: return CURL_SSLVERSION_MAX_TLSv1_1;
    case TlsVersion::Tls1_2: return CURL_SSLVERSION_MAX_TLSv1_2;
    case TlsVersion::Tls1_3: return CURL_SSLVERSION_MAX_TLSv1_3;
    default: return CURL_SSLVERSION_MAX_DEFAULT;
  }
}

// Certificate verdicts go to ServerCertificate so the message can name the certificate; other TLS
// setup problems to TlsFailure; broken or truncated transfers to ConnectionReset.
FailureKind KindOf(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return FailureKind::Timeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return FailureKind::NameNotResolved;
    case CURLE_COULDNT_CONNECT: return FailureKind::CannotConnect;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return FailureKind::ServerCertificate;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED: return FailureKind::TlsFailure;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return FailureKind::ConnectionReset;
    case CURLE_FILESIZE_EXCEEDED: return FailureKind::TooLarge;
    case CURLE_ABORTED_BY_CALLBACK: return FailureKind::Aborted;
    default: return FailureKind::Other;
  }
}

struct EasyDeleter {
  void operator()(CURL* e) const { curl_easy_cleanup(e); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

bool HasHeader(const std::vector<std::string>& lines, std::string_view name) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    // A colon must follow the name directly, so "Accept-Encoding: x" doesn't count as Accept.
    return line.size() > name.size() && line[name.size()] == ':' &&
           EqualsIgnoreCase(std::string_view(line).substr(0, name.size()), name);
  });
}

std::string MegabytesText(std::int64_t bytes) {
  const std::int64_t mib = std::int64_t{1024} * 1024;
  // 10485760 gives "10 MB"; 1000000 gives "1000000 bytes".
  return bytes % mib == 0 ? std::to_string(bytes / mib) + " MB" : std::to_string(bytes) + " bytes";
}

// Names the certificate the server showed, so an installer knows which
// authority to add to the trusted folder.
std::string ServerCertificateText(const Progress& p, const std::string& caFolder) {
  // With no subject noted, neither the names nor the folder hint appear.
  std::string text;
  if (!p.serverSubject.empty())
    text += "; certificado do servidor: \"" + p.serverSubject + "\", emitido por \"" + p.serverIssuer + "\"";
  if (!p.refusal.empty()) text += "; motivo: " + p.refusal;
  if (!p.serverSubject.empty())
    text += ". Se o emissor for confiável, coloque o certificado dele (PEM ou DER) na pasta \"" + caFolder + "\"";
  return text;
}

}  // namespace

std::vector<std::string> CaFilesOf(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  // The error_code constructor doesn't throw, so a missing folder gives an empty list; sorting
  // adds certificates in a stable order.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.is_regular_file(ec)) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

ExchangeResult Exchange::Perform(const ExchangeRequest& request, std::string& body) {
  GlobalInit();
  ExchangeResult result;
  // An abort requested before the call fails at once, without touching the network.
  if (abort_) {
    result.failure = FailureKind::Aborted;
    result.stage = FailureStage::Send;
    result.detail = "aborted";
    return result;
  }
  if (request.tlsMin == TlsVersion::Unavailable || request.tlsMax == TlsVersion::Unavailable) {
    result.failure = FailureKind::TlsFailure;
    result.stage = FailureStage::Send;
    result.detail = "protocol not available (SSL 2 and SSL 3 are not supported)";
    return result;
  }

  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  Progress progress;
  progress.body = &body;
  progress.abort = &abort_;
  progress.certificate = &request.certificate;
  if (request.bodySink) progress.sink = &request.bodySink;
  if (request.maxBodyBytes > 0) progress.maxBody = request.maxBodyBytes;
  const std::string caFolder =
      request.extraCaFolder.empty() ? JoinPath(ProgramFolder(), "ca") : request.extraCaFolder;
  progress.caFiles = CaFilesOf(caFolder);
  char errorBuffer[CURL_ERROR_SIZE] = {};
  CURL* e = easy.get();

  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  // Redirects aren't followed and connections aren't reused, so the caller sees each 3xx status
  // and every call opens its own connection.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, request.userAgent.c_str());

  std::unique_ptr<curl_slist, ListDeleter> headers;
  auto addHeader = [&](const std::string& line) {
    // The list head can change with each append, so it is released into the call and the returned
    // head taken back.
    headers.reset(curl_slist_append(headers.release(), line.c_str()));
  };
  for (const auto& line : request.headerLines) addHeader(line);
  // Only what the caller asked for: no automatic Accept or Expect lines.
  if (!HasHeader(request.headerLines, "Accept")) addHeader("Accept:");
  if (!HasHeader(request.headerLines, "Expect")) addHeader("Expect:");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());

  const std::string method = UpperAscii(request.method);
  if (method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (method != "GET" || !request.body.empty()) {
    // Every method but GET states its body length, "Content-Length: 0" included.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
    // libcurl doesn't copy POSTFIELDS, so request.body must stay unchanged until Perform returns;
    // any method but POST keeps the body and replaces the verb.
    if (method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  if (!request.proxy.empty()) {
    curl_easy_setopt(e, CURLOPT_PROXY, request.proxy.c_str());
    if (!request.proxyUser.empty())
      curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, request.proxyUser.c_str());
    if (!request.proxyPassword.empty())
      curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, request.proxyPassword.c_str());
    if (!request.noProxy.empty()) curl_easy_setopt(e, CURLOPT_NOPROXY, request.noProxy.c_str());
  } else if (!request.useEnvironmentProxy) {
    // An empty proxy string stops libcurl from reading proxy environment variables, unless the
    // request asks for them.
    curl_easy_setopt(e, CURLOPT_PROXY, "");
  }

  curl_easy_setopt(e, CURLOPT_SSLVERSION, CurlTlsVersion(request.tlsMin) | CurlTlsMax(request.tlsMax));
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, OnSslContext);
  curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, &progress);

  const std::int64_t connectMs =
      request.connectTimeoutMs > 0 ? request.connectTimeoutMs : kDefaultConnectTimeoutMs;
  const std::int64_t idleMs = request.idleTimeoutMs > 0 ? request.idleTimeoutMs : kDefaultIdleTimeoutMs;
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectMs));
  if (request.totalTimeoutMs > 0)
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeoutMs));
  // A declared length beyond the limit fails before any byte is read.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(progress.maxBody));

  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &progress);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &progress);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &progress);

  // A multi handle lets the loop check abort_, the idle time and onPoll between polls, and lets
  // Abort wake it.
  CURLM* multi = curl_multi_init();
  curl_multi_add_handle(multi, e);
  {
    std::lock_guard lock(multiMutex_);
    // Published under the mutex so Abort only wakes a live handle; it is cleared under the same
    // mutex before cleanup.
    multi_ = multi;
  }

  bool aborted = false;
  bool idleTimedOut = false;
  bool connected = false;
  int running = 1;
  while (true) {
    curl_multi_perform(multi, &running);
    if (running == 0) break;
    if (abort_) {
      aborted = true;
      break;
    }
    // The idle clock starts only once pretransfer time is non-zero, that is after connection and
    // TLS setup; before that the connect timeout governs.
    if (!connected) {
      curl_off_t pretransfer = 0;
      curl_easy_getinfo(e, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
      if (pretransfer > 0) {
        connected = true;
        progress.lastActivity = Clock::now();
      }
    } else if (Clock::now() - progress.lastActivity > std::chrono::milliseconds(idleMs)) {
      idleTimedOut = true;
      break;
    }
    curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    if (request.onPoll) request.onPoll();
  }

  CURLcode code = CURLE_OK;
  if (running == 0) {
    int left = 0;
    // If the loop broke early, code stays CURLE_OK and the flags decide the result.
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg == CURLMSG_DONE) code = msg->data.result;
    }
  }
  {
    std::lock_guard lock(multiMutex_);
    multi_ = nullptr;
  }
  curl_multi_remove_handle(multi, e);
  curl_multi_cleanup(multi);

  long status = 0;
  // Status and headers are reported even on failure, as far as they arrived.
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  result.status = static_cast<int>(status);
  result.headerLines = std::move(progress.headerLines);

  // Precedence: the caller's abort, the idle timeout, the size cap (own check or libcurl's
  // declared-length check), a sink refusal, then libcurl's code; a callback abort counts only
  // while abort_ is set.
  if (aborted || (code == CURLE_ABORTED_BY_CALLBACK && abort_)) {
    result.failure = FailureKind::Aborted;
    result.detail = "aborted";
  } else if (idleTimedOut) {
    result.failure = FailureKind::Timeout;
    result.detail = "no data for " + std::to_string(idleMs) + " ms";
  } else if (progress.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    result.failure = FailureKind::TooLarge;
    result.detail = "A resposta excede o limite de " + MegabytesText(progress.maxBody);
  } else if (progress.sinkRefused) {
    result.failure = FailureKind::Other;
    result.detail = "a resposta não pôde ser gravada";
  } else if (code != CURLE_OK) {
    result.failure = KindOf(code);
    result.detail = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    if (result.failure == FailureKind::ServerCertificate) result.detail += ServerCertificateText(progress, caFolder);
  }
  if (!result.Ok()) {
    long requestSize = 0;
    curl_easy_getinfo(e, CURLINFO_REQUEST_SIZE, &requestSize);
    // With headers seen the stage is Read, with only request bytes sent Receive, otherwise Send;
    // WinHttpErrorCode uses Send to pick the reset code.
    result.stage = progress.headersReceived ? FailureStage::Read
                   : requestSize > 0        ? FailureStage::Receive
                                            : FailureStage::Send;
  }
  return result;
}

void Exchange::Abort() {
  // With no exchange running only the flag is set, so the next Perform on this object fails at
  // once; otherwise the wakeup cuts short a poll of up to 50 ms.
  abort_ = true;
  std::lock_guard lock(multiMutex_);
  if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

}  // namespace quenlo::platform::http
