/*
 * Sends requests through each HTTP transport that TDFeSSL can select, to a local FakeServer whose
 * test authority is trusted once for the suite. It checks the request each transport sends, client
 * certificates over HTTPS, how statuses outside 200–202 and time-outs become EFiscDFeException
 * texts, and TLS version choice and redirects on the OpenSSL transport. It also checks that a
 * gateway stays usable after a per-thread time-out abandons its worker. Gateway builds a fresh
 * TDFeSSL for each case. SendForText turns a raised exception into text, so every outcome compares
 * as one string.
 */
#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <openssl/ssl.h>

#include <chrono>

#include "dfe/exceptions.h"
#include "dfe/ssl/dfe_http_win_http.h"
#include "dfe/ssl/dfe_ssl.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/fakes/test_tls.h"

namespace quenlo {
namespace {

using testing::FakeServer;
using testing::FakeServerOptions;
using testing::ScriptedReply;

class TransportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Runs once before the suite's tests, so every fake server's certificate verifies.
    testing::TrustTestAuthority();
  }

  // A gateway on `lib` without a client certificate and with 1 s time-outs.
  static std::unique_ptr<TDFeSSL> Gateway(TSSLHttpLib lib) {
    auto ssl = std::make_unique<TDFeSSL>();
    ssl->SetSSLHttpLib(lib);
    ssl->SetUseCertificateHTTP(false);
    // Generous: a loaded machine must not turn a slow handshake into a failure.
    ssl->SetTimeOut(10000);
    return ssl;
  }

  // Returns the reply body, or "raised: " followed by the message. The validate flag goes straight
  // to Enviar.
  static std::string SendForText(TDFeSSL& ssl, const std::string& url, bool validate = true) {
    std::string xml = "<env/>";
    try {
      return ssl.Enviar(xml, url, "urn:op", {}, "Bearer tok", validate);
    } catch (const EFiscDFeException& e) {
      return std::string("raised: ") + e.what();
    }
  }
};

TEST_F(TransportTest, EachTransportShowsItsOwnRequest) {
  struct Case {
    TSSLHttpLib lib;
    const char* userAgent;
    bool hostWithPort;
    const char* contentType;
    // Only names in this list are compared, since the loop below filters out any other header a
    // transport adds. For httpIndy the Host header is not in the list, so its position goes
    // unchecked, but its value is still compared.
    std::vector<std::string> order;  // our header lines, in the order received
  } cases[] = {
      {httpWinHttp, "WinHTTP Fisc/1.0", true, "application/soap+xml; charset=utf-8; charset=utf-8",
       {"Host", "Authorization", "Content-Type", "Accept-Charset", "SOAPAction"}},
      {httpWinINet, "WinINet Fisc/1.0", true, "application/soap+xml; charset=utf-8; charset=utf-8",
       {"Host", "Authorization", "Content-Type", "Accept-Charset", "SOAPAction"}},
      {httpOpenSSL, "Synapse OpenSSL Fisc/1.0", false, "application/soap+xml; charset=utf-8",
       {"Host", "Content-Type", "SOAPAction", "Authorization"}},
      {httpIndy, "SOAP HTTP Fisc/1.0", true, "application/soap+xml; charset=utf-8",
       {"SOAPAction", "Content-Type", "Authorization"}},
  };
  // One server and script serve every case. Last returns the most recent request it received.
  FakeServer server(testing::TrustedServerOptions());
  server.Script("/ws", ScriptedReply::With(200, "<resposta/>"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userAgent);
    auto ssl = Gateway(c.lib);
    EXPECT_EQ(SendForText(*ssl, server.Url("/ws")), "<resposta/>");
    EXPECT_EQ(ssl->HTTPResultCode(), 200);
    EXPECT_EQ(ssl->InternalErrorCode(), 0);
    const auto got = server.Last();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.body, "<env/>");
    EXPECT_EQ(got.Header("User-Agent"), c.userAgent);
    EXPECT_EQ(got.Header("Host"),
              c.hostWithPort ? "127.0.0.1:" + std::to_string(server.Port()) : "127.0.0.1");
    EXPECT_EQ(got.Header("Content-Type"), c.contentType);
    EXPECT_EQ(got.Header("SOAPAction"), "\"urn:op\"");
    EXPECT_EQ(got.Header("Authorization"), "Bearer tok");
    std::vector<std::string> ours;
    for (const auto& name : got.HeaderNames())
      if (std::find(c.order.begin(), c.order.end(), name) != c.order.end()) ours.push_back(name);
    EXPECT_EQ(ours, c.order);
  }
}

TEST_F(TransportTest, TheGatewaysCertificateIsPresentedOverHttpsOnly) {
  FakeServerOptions o = testing::TrustedServerOptions();
  o.clientCertificate = testing::ClientCertificateDemand::Require;
  // The server demands a client certificate issued by the test authority.
  o.clientCaFile = testing::Pki().caCertPem;
  FakeServer secure(o);
  secure.Script("/ws", ScriptedReply::With(200, "<s/>"));
  FakeServerOptions plainOptions;
  plainOptions.tls = false;
  FakeServer plain(plainOptions);
  plain.Script("/ws", ScriptedReply::With(200, "<p/>"));

  for (TSSLHttpLib lib : {httpWinHttp, httpWinINet, httpOpenSSL, httpIndy}) {
    SCOPED_TRACE(static_cast<int>(lib));
    auto ssl = Gateway(lib);
    ssl->SetSSLCryptLib(cryOpenSSL);
    ssl->SetArquivoPFX(testing::Pki().empresa.pfxModern);
    ssl->SetSenha(testing::kPfxPassword);
    ssl->SetUseCertificateHTTP(true);
    EXPECT_EQ(SendForText(*ssl, secure.Url("/ws")), "<s/>");
    EXPECT_NE(secure.Last().clientCertificateSubject.find("EMPRESA TESTE LTDA:11222333000181"),
              std::string::npos);
    // The plain server gets the same gateway with its certificate still set, and the exchange
    // still succeeds.
    EXPECT_EQ(SendForText(*ssl, plain.Url("/ws")), "<p/>");

    // Switched off, the server that demands a certificate refuses the exchange.
    ssl->SetUseCertificateHTTP(false);
    // The refused handshake is reported with the "Erro Interno: " prefix, whatever code follows.
    EXPECT_EQ(SendForText(*ssl, secure.Url("/ws")).rfind("raised: Erro Interno: ", 0), 0u);
  }
}

TEST_F(TransportTest, StatusesAreResultsAndTheGatewayComposesTheFailure) {
  FakeServer server(testing::TrustedServerOptions());
  server.Script("/fault", ScriptedReply::With(500, "<fault/>"));
  for (TSSLHttpLib lib : {httpWinHttp, httpOpenSSL, httpIndy}) {
    SCOPED_TRACE(static_cast<int>(lib));
    auto ssl = Gateway(lib);
    const std::string url = server.Url("/fault");
    // With validation on, the raised text holds the internal code 0, the HTTP status, the URL, a
    // blank line and the reply body.
    EXPECT_EQ(SendForText(*ssl, url), "raised: Erro Interno: 0\r\nErro HTTP: 500\r\nURL: " + url +
                                          "\r\n\r\n<fault/>");
    // Without validation the body comes back and the real status shows.
    EXPECT_EQ(SendForText(*ssl, url, false), "<fault/>");
    EXPECT_EQ(ssl->HTTPResultCode(), 500);
  }
}

TEST_F(TransportTest, OnlyStatuses200To202PassTheCheck) {
  FakeServer server(testing::TrustedServerOptions());
  struct Case {
    int status;
    bool passes;
  };
  const Case cases[] = {{200, true}, {201, true}, {202, true}, {203, false}, {299, false},
                        {404, false}};
  for (TSSLHttpLib lib : {httpWinHttp, httpOpenSSL, httpIndy}) {
    auto ssl = Gateway(lib);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(static_cast<int>(lib)) + " " + std::to_string(c.status));
      const std::string path = "/s" + std::to_string(c.status);
      // Each status gets its own path, so one gateway and server serve the whole table.
      server.Script(path, ScriptedReply::With(c.status, "<r/>"));
      const std::string url = server.Url(path);
      EXPECT_EQ(SendForText(*ssl, url),
                c.passes ? std::string("<r/>")
                         : "raised: Erro Interno: 0\r\nErro HTTP: " + std::to_string(c.status) +
                               "\r\nURL: " + url + "\r\n\r\n<r/>");
    }
  }
}

TEST_F(TransportTest, TimeOutsCarryEachTransportsCode) {
  FakeServer server(testing::TrustedServerOptions());
  // The reply is delayed 30 s, far beyond the 1.5 s time-out set below.
  server.Script("/slow", [] { ScriptedReply r; r.delayMs = 30000; return r; }());
  const std::string url = server.Url("/slow");
  struct Case {
    TSSLHttpLib lib;
    std::string text;
  } cases[] = {
      {httpWinHttp, "raised: Erro Interno: 12002\r\nErro HTTP: 0\r\nURL: " + url +
                        "\r\nErro: 12002 - TimeOut de Requisição\r\n"},
      {httpOpenSSL, "raised: Erro Interno: 10060\r\nErro HTTP: 0\r\nURL: " + url +
                        "\r\nConnection timed out\r\n"},
      {httpIndy, "raised: Erro Interno: 12002\r\nErro HTTP: 0\r\nURL: " + url + "\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.lib));
    auto ssl = Gateway(c.lib);
    ssl->SetTimeOut(1500);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(SendForText(*ssl, url), c.text);
    // Well before the server's 30 s: the time-out, not the reply, ended it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(15000));
  }
}

TEST_F(TransportTest, OpenSslTransportTlsChoiceAndRedirections) {
  FakeServerOptions only13 = testing::TrustedServerOptions();
  // The server refuses anything below TLS 1.3. LT_all and LT_TLSv1_3 connect, and LT_TLSv1_2 is
  // refused.
  only13.minTlsVersion = TLS1_3_VERSION;
  FakeServer tls13(only13);
  tls13.Script("/", ScriptedReply::With(200, "ok"));
  tls13.Script("/moved", ScriptedReply::Redirect(302, "/"));

  auto ssl = Gateway(httpOpenSSL);
  for (TSSLType type : {LT_all, LT_TLSv1_3}) {
    ssl->SetSSLType(type);
    EXPECT_EQ(ssl->HTTPGet(tls13.Url("/")), "ok");
  }
  ssl->SetSSLType(LT_TLSv1_2);
  EXPECT_THROW(ssl->HTTPGet(tls13.Url("/")), EFiscDFeException);

  ssl->SetSSLType(LT_SSLv3);
  try {
    ssl->HTTPGet(tls13.Url("/"));
    ADD_FAILURE() << "SSL 3 accepted";
  } catch (const EFiscDFeException& e) {
    // Asking for SSL 3 raises a message naming the linked OpenSSL version.
    EXPECT_EQ(std::string(e.what()), std::string(OpenSSL_version(OPENSSL_VERSION)) + ", não suporta LT_SSLv3");
  }

  // Redirections are returned as they came.
  ssl->SetSSLType(LT_all);
  ssl->HTTPGet(tls13.Url("/moved"));
  EXPECT_EQ(ssl->HTTPResultCode(), 302);
  // The 302 is not followed: its status and Location header come back to the caller.
  EXPECT_EQ(ssl->SSLHttpClass().HeaderResp().Value("Location"), "/");
}

TEST_F(TransportTest, AnAbandonedWorkerLeavesTheGatewayUsable) {
  FakeServer server(testing::TrustedServerOptions());
  server.Script("/slow", [] { ScriptedReply r; r.delayMs = 5000; return r; }());
  server.Script("/fast", ScriptedReply::With(200, "<ok/>"));
  auto ssl = Gateway(httpWinHttp);
  // With per-thread time-outs the send runs on a worker and the caller waits for it, up to the
  // deadline, and then gives up.
  ssl->SetTimeOutPorThread(true);
  // The deadline is 1 s (whole seconds); the transport itself would wait 2 s.
  ssl->SetTimeOut(1999);
  EXPECT_EQ(SendForText(*ssl, server.Url("/slow")),
            "raised: Timeout - Não foi possível obter a resposta do servidor");
  // The next send waits for the abandoned worker to leave the lock, then
  // goes through. (How fast the abort is depends on the machine's load, so
  // no time is asserted and the second send gets a generous deadline.)
  ssl->SetTimeOut(10000);
  EXPECT_EQ(SendForText(*ssl, server.Url("/fast")), "<ok/>");
}

}  // namespace
}  // namespace quenlo
