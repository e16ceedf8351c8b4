#pragma once
// One HTTP(S) request and its response on libcurl: the single core behind every
// transport of the program. Each transport decides the user agent, the header
// block, the TLS bounds and the time-outs, and turns a failure into its own codes
// and texts. Redirections are not followed here; the transports decide.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <openssl/types.h>

namespace quenlo::platform::http {

// The most a reply body may hold unless the request says otherwise: 32 MiB.
// The largest real replies (a tax-classification table, a SOAP reply with an
// embedded PDF) stay under a few megabytes; a body beyond the limit is cut
// off and the exchange fails with FailureKind::TooLarge, so a runaway or
// hostile server cannot exhaust the program's memory.
inline constexpr std::int64_t kDefaultMaxBodyBytes = std::int64_t{32} * 1024 * 1024;

// Unavailable marks a protocol this build cannot speak (SSL 2 and 3): the
// exchange then fails as a TLS failure without connecting.
enum class TlsVersion { Default, Tls1_0, Tls1_1, Tls1_2, Tls1_3, Unavailable };

// The client identity presented in the TLS handshake. The key may live on a
// hardware token: it is used through OpenSSL, never read out.
struct ClientCertificate {
  X509* certificate = nullptr;
  EVP_PKEY* privateKey = nullptr;
  std::vector<X509*> chain;  // issuers sent with the certificate
  // Keeps the objects above alive for as long as the request holds this record.
  std::shared_ptr<const void> owner;
  bool Empty() const { return certificate == nullptr; }
};

struct ExchangeRequest {
  std::string url;
  std::string method = "GET";
  // Sent in this order after the few lines libcurl writes itself; a "Host" line
  // replaces libcurl's.
  std::vector<std::string> headerLines;
  std::string body;
  std::string userAgent;
  // Empty proxy: the environment's proxy settings (http_proxy, https_proxy,
  // no_proxy) when useEnvironmentProxy is set, else a direct connection.
  std::string proxy;  // host[:port]
  bool useEnvironmentProxy = true;
  std::string proxyUser;
  std::string proxyPassword;
  std::string noProxy;  // hosts that bypass the proxy
  TlsVersion tlsMin = TlsVersion::Default;
  TlsVersion tlsMax = TlsVersion::Default;
  ClientCertificate certificate;
  // Waiting limits; 0 or less leaves the defaults below.
  std::int64_t connectTimeoutMs = 0;  // name lookup, connection and TLS handshake
  std::int64_t idleTimeoutMs = 0;     // silence while sending or waiting for data
  // Limit of the whole exchange, redirections not included; 0: none.
  std::int64_t totalTimeoutMs = 0;
  // Largest body accepted; 0 or less: kDefaultMaxBodyBytes.
  std::int64_t maxBodyBytes = 0;
  // When set, the body goes here block by block as it arrives instead of
  // into Perform's `body`; returning false stops the exchange
  // (FailureKind::Other).
  std::function<bool(std::string_view block)> bodySink;
  // Called about every 50 ms while the exchange runs (on Perform's thread),
  // so a window can stay responsive.
  std::function<void()> onPoll;
  // Extra folder of trusted authorities beside the system's bundle; every file
  // in it (PEM or DER) is trusted. Empty: the program folder's "ca".
  std::string extraCaFolder;
};

enum class FailureKind {
  None,
  Timeout,
  NameNotResolved,
  CannotConnect,
  TlsFailure,         // handshake, protocol version, client certificate
  ServerCertificate,  // the server's certificate is not trusted or doesn't match
  ConnectionReset,
  Aborted,
  Other,
  TooLarge,  // the body passed the request's limit
};

// Where a failure happened, seen from the caller: before the request left,
// while waiting for the reply, or while reading its body.
enum class FailureStage { None, Send, Receive, Read };

struct ExchangeResult {
  FailureKind failure = FailureKind::None;
  FailureStage stage = FailureStage::None;
  // What went wrong, in words: libcurl's description of the failure; for a
  // refused server certificate also its subject, issuer and the reason.
  std::string detail;
  int status = 0;
  // Raw response header lines, the status line first, without the blank line.
  std::vector<std::string> headerLines;
  bool Ok() const { return failure == FailureKind::None; }
};

class Exchange {
 public:
  Exchange() = default;
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  // Runs the request; the response body is appended to `body` (or handed to
  // the request's bodySink). Never throws for network failures: they come
  // back in the result.
  ExchangeResult Perform(const ExchangeRequest& request, std::string& body);

  // Stops a running Perform from any thread; it ends with FailureKind::Aborted.
  // The request stays aborted (a Perform that starts later ends at once) until
  // Rearm, so an abort that arrives just before Perform is never lost.
  void Abort();
  void Rearm() { abort_ = false; }

 private:
  std::atomic<bool> abort_{false};
  std::mutex multiMutex_;
  void* multi_ = nullptr;  // CURLM of the running Perform, for waking it up
};

// Trusted-authority files of a folder (every regular file), in name order.
std::vector<std::string> CaFilesOf(const std::string& folder);

}  // namespace quenlo::platform::http
