/*
 * Tests Exchange::Perform against local FakeServer instances. Each test scripts a reply for a
 * path, builds a request with Request(), performs it, and checks the result's failure kind, stage,
 * status, body and numeric code, along with what the server recorded through Last(). A temporary
 * folder holding the test PKI's root certificate is built once per suite, and every request names
 * it as extraCaFolder. The cases cover header order, failure classification, TLS version bounds,
 * abort from another thread, client certificates, and the body limit with streaming.
 */
#include "platform/http/exchange.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/http/error_codes.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/fakes/test_tls.h"
#include "tests/support/temp_dir.h"

namespace quenlo::platform::http {
namespace {

using testing::ClientCertificateDemand;
using testing::FakeServer;
using testing::FakeServerOptions;
using testing::ScriptedReply;

class ExchangeTest : public ::testing::Test {
 protected:
  // dir_ is created once for the suite and deleted in TearDownTestSuite. Request reads it, so
  // Request works only while the suite is set up.
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir();
    std::filesystem::create_directories(*dir_ / "ca");
    std::filesystem::copy_file(testing::Pki().caCertPem, *dir_ / "ca/root.pem");
  }
  static void TearDownTestSuite() { delete dir_; }

  static FakeServerOptions Trusted() { return testing::TrustedServerOptions(); }

  // Every test gets the same user agent and CA folder; each then changes only the fields it
  // exercises.
  static ExchangeRequest Request(const std::string& url) {
    ExchangeRequest r;
    r.url = url;
    r.userAgent = "Test/1.0";
    r.extraCaFolder = *dir_ / "ca";
    // Generous: a loaded machine must not turn a slow handshake into a failure.
    r.connectTimeoutMs = 10000;
    r.idleTimeoutMs = 10000;
    return r;
  }

  static testing::TempDir* dir_;
};
testing::TempDir* ExchangeTest::dir_ = nullptr;

TEST_F(ExchangeTest, PostsTheBodyWithTheHeaderLinesInOrder) {
  FakeServer server(Trusted());
  ScriptedReply reply;
  reply.status = 500;
  reply.body = "<erro/>";
  reply.headers = {{"X-Reply", "1"}};
  server.Script("/ws", reply);

  ExchangeRequest r = Request(server.Url("/ws?wsdl"));
  r.method = "POST";
  // The length-5 constructor keeps the embedded NUL and the bytes after it, which a C-string
  // literal would cut off.
  r.body = std::string("a\0b\xC3\xA7", 5);
  r.headerLines = {"Host: example.test", "Authorization: Bearer t", "Content-Type: text/xml",
                   "SOAPAction: \"urn:x\""};
  std::string body;
  const ExchangeResult result = Exchange().Perform(r, body);

  ASSERT_TRUE(result.Ok()) << result.detail;
  EXPECT_EQ(result.status, 500);  // a status is a result, never a failure
  EXPECT_EQ(body, "<erro/>");
  ASSERT_FALSE(result.headerLines.empty());
  // rfind with position 0 is a starts-with test: the first header line is the status line.
  EXPECT_EQ(result.headerLines.front().rfind("HTTP/1.1 500", 0), 0u);
  EXPECT_NE(std::find(result.headerLines.begin(), result.headerLines.end(), "X-Reply: 1"),
            result.headerLines.end());

  const auto got = server.Last();
  EXPECT_EQ(got.requestLine, "POST /ws?wsdl HTTP/1.1");
  EXPECT_EQ(got.body, std::string("a\0b\xC3\xA7", 5));
  // Only the four caller headers are picked from what the server received, so other headers may
  // sit between them. Their relative order must match headerLines.
  std::vector<std::string> ours;
  for (const auto& name : got.HeaderNames())
    if (name == "Host" || name == "Authorization" || name == "Content-Type" || name == "SOAPAction")
      ours.push_back(name);
  EXPECT_EQ(ours, (std::vector<std::string>{"Host", "Authorization", "Content-Type", "SOAPAction"}));
  EXPECT_EQ(got.Header("Host"), "example.test");
  EXPECT_EQ(got.Header("User-Agent"), "Test/1.0");
  EXPECT_EQ(got.Header("Accept"), "");  // nothing the caller didn't ask for
  EXPECT_EQ(got.Header("Expect"), "");
}

TEST_F(ExchangeTest, FailuresAreClassifiedWithTheirStage) {
  FakeServer untrustedServer(testing::UntrustedServerOptions());
  FakeServer tls13(Trusted());
  FakeServer slow(Trusted());
  // An immediately invoked lambda builds a reply that waits 30 s before answering.
  slow.Script("/", [] { ScriptedReply r; r.delayMs = 30000; return r; }());
  FakeServer dropping(Trusted());
  dropping.Script("/", ScriptedReply::Drop());
  int closedPort = 0;
  {
    // gone is destroyed at the end of this block; the refused-port case then connects to the port
    // it held.
    FakeServer gone(Trusted());
    closedPort = gone.Port();
  }
  FakeServerOptions only13 = Trusted();
  only13.minTlsVersion = TLS1_3_VERSION;
  FakeServer tls13Only(only13);

  struct Case {
    const char* name;
    std::string url;
    TlsVersion max;
    FailureKind kind;
    FailureStage stage;
    int winCode;
  } cases[] = {
      {"untrusted certificate", untrustedServer.Url("/"), TlsVersion::Default,
       FailureKind::ServerCertificate, FailureStage::Send, 12175},
      {"refused port", "https://127.0.0.1:" + std::to_string(closedPort) + "/", TlsVersion::Default,
       FailureKind::CannotConnect, FailureStage::Send, 12029},
      {"name not resolved", "https://no-such-host.invalid/", TlsVersion::Default,
       FailureKind::NameNotResolved, FailureStage::Send, 12007},
      {"silent server", slow.Url("/"), TlsVersion::Default, FailureKind::Timeout,
       FailureStage::Receive, 12002},
      {"empty reply", dropping.Url("/"), TlsVersion::Default, FailureKind::ConnectionReset,
       FailureStage::Receive, 12030},
      {"TLS 1.3 server, client up to 1.2", tls13Only.Url("/"), TlsVersion::Tls1_2,
       FailureKind::TlsFailure, FailureStage::Send, 12157},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExchangeRequest r = Request(c.url);
    r.tlsMax = c.max;
    // Only the time-out case shortens the idle wait, to 1.5 s; the 15 s bound below checks it was
    // not the 30 s reply that ended the wait.
    if (c.kind == FailureKind::Timeout) r.idleTimeoutMs = 1500;
    std::string body;
    const auto started = std::chrono::steady_clock::now();
    const ExchangeResult result = Exchange().Perform(r, body);
    EXPECT_EQ(result.failure, c.kind) << result.detail;
    EXPECT_EQ(result.stage, c.stage);
    EXPECT_EQ(WinHttpErrorCode(result), c.winCode);
    // Well before the silent server's 30 s: the time-out, not the reply, ended it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(15000));
  }
}

TEST_F(ExchangeTest, Tls13OnlyServerAnswersWhenTls13IsAllowed) {
  FakeServerOptions only13 = Trusted();
  only13.minTlsVersion = TLS1_3_VERSION;
  FakeServer server(only13);
  server.Script("/", ScriptedReply::With(200, "ok"));
  ExchangeRequest r = Request(server.Url("/"));
  // With both bounds at Tls1_3 the handshake succeeds, unlike the failing case capped at Tls1_2.
  r.tlsMin = TlsVersion::Tls1_3;
  r.tlsMax = TlsVersion::Tls1_3;
  std::string body;
  const ExchangeResult result = Exchange().Perform(r, body);
  ASSERT_TRUE(result.Ok()) << result.detail;
  EXPECT_EQ(body, "ok");
}

TEST_F(ExchangeTest, AbortFromAnotherThreadEndsTheWaitAtOnce) {
  FakeServer server(Trusted());
  server.Script("/", [] { ScriptedReply r; r.delayMs = 5000; return r; }());
  ExchangeRequest r = Request(server.Url("/"));
  r.idleTimeoutMs = 10000;
  Exchange exchange;
  // Abort comes about 300 ms in, while the server holds its reply for 5 s; Perform must return
  // Aborted well under 4 s.
  std::thread aborter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    exchange.Abort();
  });
  std::string body;
  const auto started = std::chrono::steady_clock::now();
  const ExchangeResult result = exchange.Perform(r, body);
  aborter.join();
  EXPECT_EQ(result.failure, FailureKind::Aborted);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(4000));

  // Still aborted until rearmed; then the same object serves the next request.
  body.clear();
  EXPECT_EQ(exchange.Perform(r, body).failure, FailureKind::Aborted);
  // Rescripting "/" replaces the delayed reply, so the rearmed Perform gets "again" at once.
  server.Script("/", ScriptedReply::With(200, "again"));
  exchange.Rearm();
  EXPECT_TRUE(exchange.Perform(r, body).Ok());
  EXPECT_EQ(body, "again");
}

TEST_F(ExchangeTest, ClientCertificateIsPresentedWhenGiven) {
  FakeServerOptions o = Trusted();
  // The server requires a client certificate and checks it against the test CA; it records the
  // presented subject for Last().
  o.clientCertificate = ClientCertificateDemand::Require;
  o.clientCaFile = testing::Pki().caCertPem;
  FakeServer server(o);
  server.Script("/", ScriptedReply::With(200, "ok"));

  const platform::certstore::CertContext context = testing::EmpresaClientContext();
  ExchangeRequest with = Request(server.Url("/"));
  with.certificate.certificate = context.Certificate();
  with.certificate.privateKey = context.PrivateKey();
  with.certificate.chain = context.Chain();
  std::string body;
  const ExchangeResult ok = Exchange().Perform(with, body);
  EXPECT_TRUE(ok.Ok()) << ok.detail;
  EXPECT_NE(server.Last().clientCertificateSubject.find("EMPRESA TESTE LTDA"), std::string::npos);

  body.clear();
  // A request with no certificate must fail against the same server; the failure kind is not
  // checked.
  const ExchangeResult refused = Exchange().Perform(Request(server.Url("/")), body);
  EXPECT_FALSE(refused.Ok());
}

// Every reply is bounded: beyond the limit the exchange fails with a clear
// text instead of holding the whole body; a streamed body arrives in blocks.
TEST_F(ExchangeTest, RepliesBeyondTheLimitFailAndStreamedBodiesArriveInBlocks) {
  FakeServer server(Trusted());
  server.Script("/big", ScriptedReply::With(200, std::string(300000, 'x')));
  ExchangeRequest r = Request(server.Url("/big"));
  // The reply is 300000 bytes against a 100000 limit: Perform reports TooLarge and the body holds
  // no more than the limit.
  r.maxBodyBytes = 100000;
  std::string body;
  const ExchangeResult large = Exchange().Perform(r, body);
  EXPECT_EQ(large.failure, FailureKind::TooLarge);
  EXPECT_LE(body.size(), 100000u);
  EXPECT_EQ(WinInetFailureText(large), "Erro: 12004 - A resposta excede o limite de 100000 bytes");
  // The default limit is 32 MiB, that is 33554432 bytes.
  EXPECT_EQ(kDefaultMaxBodyBytes, 32 * 1024 * 1024);

  r.maxBodyBytes = 300000;
  std::string streamed;
  int blocks = 0;
  // With a sink, the blocks go to it and body stays empty; 300000 bytes must come in more than one
  // block.
  r.bodySink = [&](std::string_view block) {
    streamed.append(block);
    ++blocks;
    return true;
  };
  body.clear();
  EXPECT_TRUE(Exchange().Perform(r, body).Ok());
  EXPECT_EQ(streamed, std::string(300000, 'x'));
  EXPECT_GT(blocks, 1);
  EXPECT_TRUE(body.empty());

  // A sink returning false stops the transfer, reported as FailureKind::Other.
  r.bodySink = [](std::string_view) { return false; };
  EXPECT_EQ(Exchange().Perform(r, body).failure, FailureKind::Other);
}

// An installer must learn which certificate was refused, to know what to
// put in the trusted folder.
TEST_F(ExchangeTest, RefusedServerCertificateIsNamed) {
  FakeServer untrusted(testing::UntrustedServerOptions());
  std::string body;
  const ExchangeResult result = Exchange().Perform(Request(untrusted.Url("/")), body);
  ASSERT_EQ(result.failure, FailureKind::ServerCertificate);
  // The text starts with the code and message, then names the refused certificate, its issuer, a
  // reason and a CN= part.
  const std::string text = WinInetFailureText(result);
  EXPECT_EQ(text.rfind("Erro: 12175 - Um ou mais erros", 0), 0u) << text;
  for (const char* part : {"certificado do servidor: \"", "emitido por \"", "motivo: ", "CN="})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
}

}  // namespace
}  // namespace quenlo::platform::http
