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

constexpr std::int64_t kDefaultConnectTimeoutMs = 60000;
constexpr std::int64_t kDefaultIdleTimeoutMs = 30000;
constexpr long kPollMs = 50;

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using Clock = std::chrono::steady_clock;

// What the callbacks of one exchange share with its loop.
struct Progress {
  std::string* body = nullptr;
  std::vector<std::string> headerLines;
  bool headersReceived = false;
  Clock::time_point lastActivity = Clock::now();
  curl_off_t lastDown = 0;
  curl_off_t lastUp = 0;
  const std::atomic<bool>* abort = nullptr;
  std::vector<std::string> caFiles;
  const ClientCertificate* certificate = nullptr;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* p = static_cast<Progress*>(user);
  p->body->append(data, size * count);
  p->lastActivity = Clock::now();
  return size * count;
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
  return p->abort->load() ? 1 : 0;
}

// Adds the certificates of every extra authority file to the handshake's store.
void AddCertificatesOf(X509_STORE* store, const std::string& file) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(file.c_str(), "rb"), BIO_free);
  if (!bio) return;
  int added = 0;
  while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
    X509_STORE_add_cert(store, cert);
    X509_free(cert);
    ++added;
  }
  ERR_clear_error();
  if (added > 0) return;
  BIO_reset(bio.get());
  if (X509* cert = d2i_X509_bio(bio.get(), nullptr)) {
    X509_STORE_add_cert(store, cert);
    X509_free(cert);
  }
  ERR_clear_error();
}

CURLcode OnSslContext(CURL*, void* sslContext, void* user) {
  auto* p = static_cast<Progress*>(user);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
  for (const auto& file : p->caFiles) AddCertificatesOf(store, file);
  if (p->certificate && !p->certificate->Empty()) {
    auto* ctx = static_cast<SSL_CTX*>(sslContext);
    if (SSL_CTX_use_certificate(ctx, p->certificate->certificate) != 1) return CURLE_SSL_CERTPROBLEM;
    if (p->certificate->privateKey &&
        SSL_CTX_use_PrivateKey(ctx, p->certificate->privateKey) != 1)
      return CURLE_SSL_CERTPROBLEM;
    for (X509* issuer : p->certificate->chain) SSL_CTX_add1_chain_cert(ctx, issuer);
  }
  return CURLE_OK;
}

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
    return line.size() > name.size() && line[name.size()] == ':' &&
           EqualsIgnoreCase(std::string_view(line).substr(0, name.size()), name);
  });
}

}  // namespace

std::vector<std::string> CaFilesOf(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.is_regular_file(ec)) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

ExchangeResult Exchange::Perform(const ExchangeRequest& request, std::string& body) {
  GlobalInit();
  ExchangeResult result;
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
  progress.caFiles = CaFilesOf(request.extraCaFolder.empty() ? JoinPath(ProgramFolder(), "ca")
                                                             : request.extraCaFolder);
  char errorBuffer[CURL_ERROR_SIZE] = {};
  CURL* e = easy.get();

  curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, request.userAgent.c_str());

  std::unique_ptr<curl_slist, ListDeleter> headers;
  auto addHeader = [&](const std::string& line) {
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

  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &progress);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &progress);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &progress);

  CURLM* multi = curl_multi_init();
  curl_multi_add_handle(multi, e);
  {
    std::lock_guard lock(multiMutex_);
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
  }

  CURLcode code = CURLE_OK;
  if (running == 0) {
    int left = 0;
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
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  result.status = static_cast<int>(status);
  result.headerLines = std::move(progress.headerLines);

  if (aborted || (code == CURLE_ABORTED_BY_CALLBACK && abort_)) {
    result.failure = FailureKind::Aborted;
    result.detail = "aborted";
  } else if (idleTimedOut) {
    result.failure = FailureKind::Timeout;
    result.detail = "no data for " + std::to_string(idleMs) + " ms";
  } else if (code != CURLE_OK) {
    result.failure = KindOf(code);
    result.detail = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
  }
  if (!result.Ok()) {
    long requestSize = 0;
    curl_easy_getinfo(e, CURLINFO_REQUEST_SIZE, &requestSize);
    result.stage = progress.headersReceived ? FailureStage::Read
                   : requestSize > 0        ? FailureStage::Receive
                                            : FailureStage::Send;
  }
  return result;
}

void Exchange::Abort() {
  abort_ = true;
  std::lock_guard lock(multiMutex_);
  if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

}  // namespace quenlo::platform::http
