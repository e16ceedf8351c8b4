/*
 * Runs a loopback HTTP or HTTPS server whose httplib connection handling is replaced, so it can
 * record each request's raw bytes, its header order and its client certificate. The constructor
 * sets up the TLS context, routes every method to Impl::Dispatch, binds a free port and starts the
 * listener thread. httplib hands each accepted socket to Impl::Serve, which does the handshake and
 * loops over keep-alive requests through a ConnectionStream. Dispatch reaches that stream through
 * a thread-local pointer, logs the request and picks the reply. Routes, the log and the
 * open-socket set share Impl's mutex, and the destructor's stopping flag ends every wait before
 * the threads are joined.
 */
#include "tests/fakes/fake_server.h"

#include <httplib.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>

namespace quenlo::testing {

ScriptedReply ScriptedReply::With(int status, std::string body) {
  ScriptedReply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

ScriptedReply ScriptedReply::Redirect(int status, std::string location) {
  ScriptedReply reply;
  reply.status = status;
  reply.contentType = "text/html";
  reply.headers.emplace_back("Location", std::move(location));
  return reply;
}

ScriptedReply ScriptedReply::Drop() {
  ScriptedReply reply;
  reply.dropConnection = true;
  return reply;
}

namespace {

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

constexpr int kReadTimeoutMs = 5000;
constexpr int kKeepAliveMs = 2000;
// WaitReadable polls in slices of this length and checks stopping between them. A stopping server
// is therefore noticed within about 20 ms, even during a 5000 ms read wait.
constexpr int kPollSliceMs = 20;

// One accepted connection, plain or TLS. It keeps every byte it reads so the
// request's header lines can be recorded in their order of arrival.
class ConnectionStream final : public httplib::Stream {
 public:
  ConnectionStream(int sock, SSL* ssl, const std::atomic<bool>& stopping)
      : sock_(sock), ssl_(ssl), stopping_(stopping) {}

  bool is_readable() const override { return WaitReadable(kReadTimeoutMs); }
  bool is_writable() const override { return !dropped; }

  // Every byte read, head and body alike, is appended to raw, which Serve clears before each
  // request. An orderly TLS close maps to 0, like recv's end of stream, and any other TLS failure
  // maps to -1.
  ssize_t read(char* ptr, size_t size) override {
    if (!WaitReadable(kReadTimeoutMs)) return -1;
    ssize_t n = 0;
    if (ssl_) {
      const int r = SSL_read(ssl_, ptr, static_cast<int>(size));
      n = r > 0 ? r : (SSL_get_error(ssl_, r) == SSL_ERROR_ZERO_RETURN ? 0 : -1);
    } else {
      n = ::recv(sock_, ptr, size, 0);
    }
    if (n > 0) raw.append(ptr, static_cast<size_t>(n));
    return n;
  }

  // Loops because send and SSL_write may take only part of the buffer. MSG_NOSIGNAL turns a write
  // to a closed peer into an error instead of SIGPIPE, and any failure returns -1 for the whole
  // call.
  ssize_t write(const char* ptr, size_t size) override {
    if (dropped) return static_cast<ssize_t>(size);  // swallowed: the client gets no reply
    size_t done = 0;
    while (done < size) {
      ssize_t n = ssl_ ? SSL_write(ssl_, ptr + done, static_cast<int>(size - done))
                       : ::send(sock_, ptr + done, size - done, MSG_NOSIGNAL);
      if (n <= 0) return -1;
      done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 0;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 0;
  }
  int socket() const override { return sock_; }

  // Bytes already decrypted inside the SSL object do not show on the socket, so SSL_pending is
  // checked first. With timeoutMs 2000 there are about 100 polls of 20 ms. The wait returns false
  // at the deadline, on a poll error other than EINTR, or once stopping is set.
  bool WaitReadable(int timeoutMs) const {
    if (ssl_ && SSL_pending(ssl_) > 0) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!stopping_) {
      pollfd p{sock_, POLLIN, 0};
      const int r = ::poll(&p, 1, kPollSliceMs);
      if (r > 0) return true;
      if (r < 0 && errno != EINTR) return false;
      if (std::chrono::steady_clock::now() >= deadline) return false;
    }
    return false;
  }

  SSL* Ssl() const { return ssl_; }

  std::string raw;
  bool dropped = false;

 private:
  int sock_;
  SSL* ssl_;
  const std::atomic<bool>& stopping_;
};

// Serve sets this only around ProcessRequest on the thread serving the connection. Dispatch runs
// inside that call, so it sees its own request's stream; outside that window the pointer is null.
thread_local ConnectionStream* tCurrentConnection = nullptr;

// The head ends at the first blank line, and with no blank line the whole buffer is the head.
// Example: "GET /a HTTP/1.1\r\nX-A:  v\r\n\r\n" gives the requestLine "GET /a HTTP/1.1" and the
// header (X-A, v). Leading spaces and tabs of a value are dropped, while trailing ones are kept.
void ParseRawHead(const std::string& raw, ReceivedRequest& request) {
  const auto end = raw.find("\r\n\r\n");
  const std::string head = raw.substr(0, end);
  std::size_t pos = 0;
  bool first = true;
  while (pos <= head.size()) {
    auto eol = head.find("\r\n", pos);
    if (eol == std::string::npos) eol = head.size();
    const std::string line = head.substr(pos, eol - pos);
    pos = eol + 2;
    if (first) {
      request.requestLine = line;
      first = false;
      continue;
    }
    if (line.empty()) continue;
    const auto colon = line.find(':');
    std::string name = line.substr(0, colon);
    std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
    request.headers.emplace_back(std::move(name), std::move(value));
  }
}

std::string SubjectOf(X509* cert) {
  char buffer[512] = {};
  X509_NAME_oneline(X509_get_subject_name(cert), buffer, sizeof buffer);
  return buffer;
}

int AcceptAnyClientCertificate(int, X509_STORE_CTX*) { return 1; }

}  // namespace

std::string ReceivedRequest::Header(const std::string& name) const {
  for (const auto& [n, v] : headers)
    if (SameNameIgnoringCase(n, name)) return v;
  return {};
}

std::vector<std::string> ReceivedRequest::HeaderNames() const {
  std::vector<std::string> names;
  for (const auto& header : headers) names.push_back(header.first);
  return names;
}

class RecordingHttpServer;

// routes, received and openSockets are touched only under mutex. options, ctx and port are set in
// the constructor before the listener thread starts.
struct FakeServer::Impl {
  struct Route {
    std::vector<ScriptedReply> replies;
    std::size_t next = 0;
    Handler handler;
  };

  FakeServerOptions options;
  SSL_CTX* ctx = nullptr;
  std::unique_ptr<RecordingHttpServer> server;
  std::thread listener;
  int port = 0;
  std::atomic<bool> stopping{false};
  mutable std::mutex mutex;
  std::condition_variable stopSignal;
  std::map<std::string, Route> routes;
  std::vector<ReceivedRequest> received;
  std::set<int> openSockets;

  void Dispatch(const httplib::Request& req, httplib::Response& res);
  bool Serve(RecordingHttpServer& server, int sock);
};

// The library's server with the connection handling replaced by ours: TLS with
// an optional client-certificate demand, and the raw bytes kept for recording.
class RecordingHttpServer final : public httplib::Server {
 public:
  explicit RecordingHttpServer(FakeServer::Impl& owner) : owner_(owner) {}
  bool ProcessRequest(httplib::Stream& stream, bool& closed) {
    return process_request(stream, false, closed, [](httplib::Request&) {});
  }

 private:
  // httplib calls this for each accepted socket. Serve replaces the library's connection loop and
  // closes the socket itself.
  bool process_and_close_socket(int sock) override { return owner_.Serve(*this, sock); }
  FakeServer::Impl& owner_;
};

// Applies 5-second kernel timeouts and, for TLS, the handshake; a failed handshake skips straight
// to cleanup. The connection is kept for another request only if httplib did not close it, no drop
// was scripted and more bytes arrive within 2000 ms.
bool FakeServer::Impl::Serve(RecordingHttpServer& srv, int sock) {
  {
    std::lock_guard lock(mutex);
    openSockets.insert(sock);
  }
  timeval tv{kReadTimeoutMs / 1000, 0};
  setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  SSL* ssl = nullptr;
  bool ready = true;
  if (options.tls) {
    ssl = SSL_new(ctx);
    SSL_set_fd(ssl, sock);
    ready = SSL_accept(ssl) == 1;
    // Empties this thread's OpenSSL error queue, so handshake errors do not surface in later
    // calls.
    ERR_clear_error();
  }
  if (ready) {
    ConnectionStream stream(sock, ssl, stopping);
    while (!stopping) {
      stream.raw.clear();
      tCurrentConnection = &stream;
      bool closed = false;
      const bool ok = srv.ProcessRequest(stream, closed);
      tCurrentConnection = nullptr;
      if (!ok || closed || stream.dropped) break;
      if (!stream.WaitReadable(kKeepAliveMs)) break;
    }
    if (ssl) SSL_shutdown(ssl);
  }
  if (ssl) SSL_free(ssl);
  ERR_clear_error();
  {
    std::lock_guard lock(mutex);
    openSockets.erase(sock);
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return true;
}

void FakeServer::Impl::Dispatch(const httplib::Request& req, httplib::Response& res) {
  ReceivedRequest request;
  request.method = req.method;
  request.target = req.target;
  request.path = req.path;
  request.body = req.body;
  request.secure = options.tls;
  ConnectionStream* connection = tCurrentConnection;
  if (connection) {
    ParseRawHead(connection->raw, request);
    // The HTTP library takes multipart forms apart and leaves the body
    // empty: record the bytes as they came.
    if (request.body.empty()) {
      const auto end = connection->raw.find("\r\n\r\n");
      if (end != std::string::npos) request.body = connection->raw.substr(end + 4);
    }
    if (connection->Ssl()) {
      if (X509* peer = SSL_get1_peer_certificate(connection->Ssl())) {
        request.clientCertificateSubject = SubjectOf(peer);
        X509_free(peer);
      }
    }
  }

  ScriptedReply reply;
  Handler handler;
  {
    std::lock_guard lock(mutex);
    received.push_back(request);
    auto route = routes.find(request.path);
    if (route == routes.end()) {
      reply.status = 404;
      reply.body = "not scripted";
      reply.contentType = "text/plain";
    } else if (route->second.handler) {
      handler = route->second.handler;
    } else {
      auto& r = route->second;
      // Example with replies [A, B]: next 0 gives A and becomes 1, then next 1 gives B and becomes
      // 2. From then on min(2, 1) keeps giving B, and next stays 2.
      reply = r.replies[std::min(r.next, r.replies.size() - 1)];
      if (r.next < r.replies.size()) ++r.next;
    }
  }
  // The handler is copied out and called after the lock is released, so a slow handler blocks
  // neither other requests nor the test's calls.
  if (handler) reply = handler(request);

  // The predicate lets the destructor's notify_all end a long delay at once instead of holding
  // shutdown for delayMs.
  if (reply.delayMs > 0) {
    std::unique_lock lock(mutex);
    stopSignal.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [&] { return stopping.load(); });
  }
  if (reply.dropConnection) {
    // No response is set. The flag makes write() swallow what httplib sends and makes Serve close
    // the connection.
    if (connection) connection->dropped = true;
    return;
  }
  res.status = reply.status;
  for (const auto& [name, value] : reply.headers) res.set_header(name, value);
  res.set_content(reply.body, reply.contentType.c_str());
}

FakeServer::FakeServer(FakeServerOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  const auto& o = impl_->options;
  if (o.tls) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, o.certificateFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, o.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
      if (ctx) SSL_CTX_free(ctx);
      throw std::runtime_error("fake server: cannot load " + o.certificateFile + " / " + o.keyFile);
    }
    if (o.minTlsVersion) SSL_CTX_set_min_proto_version(ctx, o.minTlsVersion);
    if (o.maxTlsVersion) SSL_CTX_set_max_proto_version(ctx, o.maxTlsVersion);
    if (o.clientCertificate != ClientCertificateDemand::None) {
      int mode = SSL_VERIFY_PEER;
      if (o.clientCertificate == ClientCertificateDemand::Require) mode |= SSL_VERIFY_FAIL_IF_NO_PEER_CERT;
      // With a CA file, OpenSSL's own chain check decides, and the CA names are sent to the
      // client. Without one, AcceptAnyClientCertificate lets any presented certificate pass.
      // Require also fails the handshake when the client sends none.
      if (!o.clientCaFile.empty()) {
        SSL_CTX_load_verify_locations(ctx, o.clientCaFile.c_str(), nullptr);
        SSL_CTX_set_client_CA_list(ctx, SSL_load_client_CA_file(o.clientCaFile.c_str()));
        SSL_CTX_set_verify(ctx, mode, nullptr);
      } else {
        SSL_CTX_set_verify(ctx, mode, AcceptAnyClientCertificate);
      }
    }
    impl_->ctx = ctx;
  }

  impl_->server = std::make_unique<RecordingHttpServer>(*impl_);
  auto dispatch = [impl = impl_.get()](const httplib::Request& req, httplib::Response& res) {
    impl->Dispatch(req, res);
  };
  auto& s = *impl_->server;
  s.Get(".*", dispatch);
  s.Post(".*", dispatch);
  s.Put(".*", dispatch);
  s.Patch(".*", dispatch);
  s.Delete(".*", dispatch);
  s.Options(".*", dispatch);
  impl_->port = s.bind_to_any_port("127.0.0.1");
  if (impl_->port <= 0) {
    if (impl_->ctx) SSL_CTX_free(impl_->ctx);
    throw std::runtime_error("fake server: cannot bind 127.0.0.1");
  }
  impl_->listener = std::thread([&s] { s.listen_after_bind(); });
  while (!s.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The order matters. stopping ends delays and poll loops, shutting the open sockets wakes reads
// blocked in the kernel, and stop() ends accepting. Only after the listener is joined are the
// server and then the TLS context freed.
FakeServer::~FakeServer() {
  impl_->stopping = true;
  impl_->stopSignal.notify_all();
  {
    std::lock_guard lock(impl_->mutex);
    for (int sock : impl_->openSockets) ::shutdown(sock, SHUT_RDWR);
  }
  impl_->server->stop();
  if (impl_->listener.joinable()) impl_->listener.join();
  impl_->server.reset();
  if (impl_->ctx) SSL_CTX_free(impl_->ctx);
}

int FakeServer::Port() const { return impl_->port; }

std::string FakeServer::Url(const std::string& path) const {
  return std::string(impl_->options.tls ? "https" : "http") + "://127.0.0.1:" +
         std::to_string(impl_->port) + path;
}

void FakeServer::Script(const std::string& path, ScriptedReply reply) {
  ScriptSequence(path, {std::move(reply)});
}

void FakeServer::ScriptSequence(const std::string& path, std::vector<ScriptedReply> replies) {
  if (replies.empty()) throw std::invalid_argument("fake server: empty reply sequence");
  std::lock_guard lock(impl_->mutex);
  impl_->routes[path] = Impl::Route{std::move(replies), 0, {}};
}

void FakeServer::Handle(const std::string& path, Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes[path] = Impl::Route{{}, 0, std::move(handler)};
}

std::vector<ReceivedRequest> FakeServer::Received() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received;
}

std::size_t FakeServer::ReceivedCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received.size();
}

ReceivedRequest FakeServer::Last() const {
  std::lock_guard lock(impl_->mutex);
  if (impl_->received.empty()) throw std::runtime_error("fake server: no request received");
  return impl_->received.back();
}

void FakeServer::ClearReceived() {
  std::lock_guard lock(impl_->mutex);
  impl_->received.clear();
}

}  // namespace quenlo::testing
