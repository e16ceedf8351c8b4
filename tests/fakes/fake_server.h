#pragma once
// A fake remote service for tests: an HTTP or HTTPS server on 127.0.0.1, on a
// free port chosen at start, answering each path with a scripted reply and
// recording every request it receives (header lines in the order they arrived,
// body bytes, client certificate).
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quenlo::testing {

struct ScriptedReply {
  int status = 200;
  std::string body;
  std::string contentType = "text/xml; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;  // extra headers, in order
  int delayMs = 0;              // wait before answering
  bool dropConnection = false;  // close the connection without any reply

  static ScriptedReply With(int status, std::string body);
  static ScriptedReply Redirect(int status, std::string location);
  static ScriptedReply Drop();
};

struct ReceivedRequest {
  std::string method;
  std::string target;  // path and query as in the request line
  std::string path;    // without the query
  std::string requestLine;
  // Header lines as received, in their order (name and value split at the first ':').
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool secure = false;
  std::string clientCertificateSubject;  // empty when none was presented

  // Value of the first header with this name (any case); empty when absent.
  std::string Header(const std::string& name) const;
  // Header names in the order they arrived.
  std::vector<std::string> HeaderNames() const;
};

enum class ClientCertificateDemand { None, Request, Require };

struct FakeServerOptions {
  bool tls = true;
  // PEM files of the server's identity (TLS only).
  std::string certificateFile;
  std::string keyFile;
  ClientCertificateDemand clientCertificate = ClientCertificateDemand::None;
  // Authorities a client certificate must come from; empty accepts any certificate.
  std::string clientCaFile;
  // Protocol bounds as OpenSSL versions (TLS1_2_VERSION, TLS1_3_VERSION...); 0: library default.
  int minTlsVersion = 0;
  int maxTlsVersion = 0;
};

class FakeServer {
 public:
  using Handler = std::function<ScriptedReply(const ReceivedRequest&)>;

  // Starts listening at once; throws std::runtime_error when it can't.
  explicit FakeServer(FakeServerOptions options);
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  int Port() const;
  // "https://127.0.0.1:<port>" (or http), plus the path when given.
  std::string Url(const std::string& path = "") const;

  // Every request to `path` (any method) gets this reply until scripted again.
  void Script(const std::string& path, ScriptedReply reply);
  // Requests to `path` get these replies in turn; the last one repeats.
  void ScriptSequence(const std::string& path, std::vector<ScriptedReply> replies);
  // A reply computed from the request.
  void Handle(const std::string& path, Handler handler);
  // Paths nobody scripted answer 404 with the body "not scripted".

  std::vector<ReceivedRequest> Received() const;
  std::size_t ReceivedCount() const;
  // The last request; fails the test (throws) when none arrived.
  ReceivedRequest Last() const;
  void ClearReceived();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace quenlo::testing
