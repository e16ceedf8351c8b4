// Sends through the gateway with the real transports against the fake
// server: the client certificate from the store, the worker-thread mode and
// the PFX download with its cache.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "dfe/exceptions.h"
#include "dfe/ssl/dfe_send_thread.h"
#include "dfe/ssl/dfe_ssl.h"
#include "platform/clock/clock.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/support/message_of.h"
#include "tests/fakes/test_tls.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using testing::FakeServer;
using testing::Pki;
using testing::ScriptedReply;

class GatewaySendTest : public ::testing::Test {
 protected:
  // Trusting the test authority once for the whole suite lets every transport accept the fake
  // server's certificate.
  static void SetUpTestSuite() {
    testing::TrustTestAuthority();
  }
  // The store back end finds its certificates under the folder named by QUENLO_CERTSTORE, so each
  // test points it at the test PKI's store and TearDown removes it again.
  void SetUp() override { setenv("QUENLO_CERTSTORE", Pki().storeRoot.c_str(), 1); }
  void TearDown() override { unsetenv("QUENLO_CERTSTORE"); }

  // Each call builds a separate gateway on the store back end, selecting the client certificate by
  // its serial with the leading 00, on the transport under test.
  static std::unique_ptr<TDFeSSL> Gateway(TSSLHttpLib lib) {
    auto ssl = std::make_unique<TDFeSSL>();
    ssl->SetSSLCryptLib(cryWinCrypt);
    ssl->SetSSLHttpLib(lib);
    ssl->SetNumeroSerie("008899AABBCCDD");
    ssl->SetTimeOut(10000);  // generous: tests that need a time-out set their own
    return ssl;
  }
};

TEST_F(GatewaySendTest, StoreCertificateIsTheClientCertificate) {
  auto options = testing::TrustedServerOptions();
  // The server refuses any client without a certificate issued by the test CA, so a successful
  // send proves that the store certificate was presented.
  options.clientCertificate = testing::ClientCertificateDemand::Require;
  options.clientCaFile = Pki().caCertPem;
  FakeServer server(options);
  server.Script("/ws", ScriptedReply::With(200, "<ret/>"));
  // The same send is repeated on all three transports, each with a fresh gateway.
  for (const TSSLHttpLib lib : {httpWinHttp, httpOpenSSL, httpIndy}) {
    SCOPED_TRACE(static_cast<int>(lib));
    auto ssl = Gateway(lib);
    std::string xml = "<env/>";
    EXPECT_EQ(ssl->Enviar(xml, server.Url("/ws"), "urn:op"), "<ret/>");
    EXPECT_TRUE(ssl->CertificadoLido());  // loaded by the send
    EXPECT_NE(server.Last().clientCertificateSubject.find("OUTRA EMPRESA SA"), std::string::npos)
        << server.Last().clientCertificateSubject;
  }
}

TEST_F(GatewaySendTest, WorkerResultsAndFailures) {
  FakeServer server(testing::TrustedServerOptions());
  server.Script("/ok", ScriptedReply::With(200, "<ok/>"));
  server.Script("/erro", ScriptedReply::With(500, "<falha/>"));
  server.Script("/vazio", ScriptedReply::With(200, ""));
  auto ssl = Gateway(httpWinHttp);
  // The server here does not ask for a client certificate, and SetTimeOutPorThread(true) makes
  // Enviar run the request on a worker thread.
  ssl->SetUseCertificateHTTP(false);
  ssl->SetTimeOutPorThread(true);
  // The lambda turns a raised exception into text beginning with "raised: ", so successes and
  // failures can be compared alike; the Bearer value passed here must not reach the server.
  auto send = [&](const std::string& path) {
    std::string xml = "<env/>";
    try {
      return ssl->Enviar(xml, server.Url(path), "urn:op", {}, "Bearer t", false);
    } catch (const EFiscDFeException& e) {
      return std::string("raised: ") + e.what();
    }
  };
  EXPECT_EQ(send("/ok"), "<ok/>");
  // The worker sends without Authorization and always checks the status.
  EXPECT_EQ(server.Last().Header("Authorization"), "");
  const std::string failure = send("/erro");
  // A 500 reply raises a message that starts with the worker prefix, then the internal code, the
  // HTTP status and the URL; the reply body appears further on.
  EXPECT_EQ(failure.rfind("raised: Erro na thread de envio: Erro Interno: 0\r\nErro HTTP: 500\r\n"
                          "URL: " + server.Url("/erro"),
                          0),
            0u)
      << failure;
  EXPECT_NE(failure.find("<falha/>"), std::string::npos);
  // An empty body with status 200 is reported as a time-out, not as an empty answer.
  EXPECT_EQ(send("/vazio"), "raised: Timeout - Não foi possível obter a resposta do servidor");
  std::string empty;
  // Empty XML is refused with a parameter error before any request is made.
  EXPECT_EQ(testing::MessageOf<EFiscDFeException>([&] { ssl->Enviar(empty, server.Url("/ok"), "urn:op"); }),
            "TDFeSendThread, parâmetros inválidos");
}

TEST_F(GatewaySendTest, SubSecondTimeOutGivesUpAtOnceAndDestructionStopsTheWorker) {
  FakeServer server(testing::TrustedServerOptions());
  server.Script("/lento", [] {
    ScriptedReply r = ScriptedReply::With(200, "<tarde/>");
    // The reply is held back for 3000 ms of real time, far beyond the gateway's time-out.
    r.delayMs = 3000;
    return r;
  }());
  platform::ManualClock clock(platform::DateTime::Encode(2026, 1, 2, 10, 0, 0));
  auto ssl = Gateway(httpWinHttp);
  ssl->SetUseCertificateHTTP(false);
  ssl->SetTimeOutPorThread(true);
  ssl->SetTimeOut(999);  // whole seconds: the deadline is the moment of the call
  // Both the clock and the sleeper are manual, so any waiting inside Enviar advances the fake
  // clock instead of real time; 999 ms counts as 0 whole seconds.
  ssl->SetClock(&clock);
  ssl->SetSleeper(&clock);
  std::string xml = "<env/>";
  EXPECT_EQ(testing::MessageOf<EFiscDFeException>([&] { ssl->Enviar(xml, server.Url("/lento"), "urn:op"); }),
            "Timeout - Não foi possível obter a resposta do servidor");
  // No more than 50 ms slept on the manual clock shows that Enviar gave up without a polling loop.
  EXPECT_LE(clock.SleptMs(), 50);
  // The abandoned worker still waits for the server; destroying the gateway
  // aborts and joins it instead of leaving it with a freed gateway.
  const auto started = std::chrono::steady_clock::now();
  // The server still holds the reply for about 3000 ms, so finishing the reset in under 2500 ms
  // shows the destructor aborted the worker instead of waiting for the reply.
  ssl.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
}

// Polls `condition` for up to 10 s of real time.
bool WaitUntil(const std::function<bool()>& condition) {
  // The limit uses the real steady clock, independent of any manual clock a gateway uses, and the
  // condition is checked again every 5 ms.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A worker started directly holds the gateway's send lock for as long as its
// request waits on the server, so the next send of the gateway queues behind it.
std::shared_ptr<TDFeSendThread> HoldTheLock(TDFeSSL& ssl, TSSLHttpLib lib, FakeServer& server,
                                            const std::string& path) {
  // The count is taken first, so the wait sees this worker's request arrive rather than one left
  // from an earlier round.
  const std::size_t before = server.ReceivedCount();
  auto holder = TDFeSendThread::Start(&ssl, lib, "<env/>", server.Url(path), "urn:op", "text/xml");
  // Only once the server has received the request is the worker known to be inside its send,
  // holding the lock.
  EXPECT_TRUE(WaitUntil([&] { return server.ReceivedCount() > before; }));
  return holder;
}

TEST_F(GatewaySendTest, AWorkerGivenUpWhileQueuedOnTheLockNeverSends) {
  FakeServer server(testing::TrustedServerOptions());
  server.Script("/lento", [] {
    ScriptedReply r = ScriptedReply::With(200, "<tarde/>");
    r.delayMs = 5000;
    return r;
  }());
  server.Script("/depois", ScriptedReply::With(200, "<nao/>"));
  for (const TSSLHttpLib lib : {httpWinHttp, httpOpenSSL, httpIndy}) {
    SCOPED_TRACE(static_cast<int>(lib));
    // Clearing per transport limits the final check to this round's requests.
    server.ClearReceived();
    platform::ManualClock clock(platform::DateTime::Encode(2026, 1, 2, 10, 0, 0));
    auto ssl = Gateway(lib);
    ssl->SetUseCertificateHTTP(false);
    ssl->SetTimeOutPorThread(true);
    ssl->SetTimeOut(999);
    ssl->SetClock(&clock);
    ssl->SetSleeper(&clock);
    // The holder keeps the lock for the 5000 ms the server delays /lento.
    auto holder = HoldTheLock(*ssl, lib, server, "/lento");
    std::string xml = "<env/>";
    // The send queues its worker behind the lock, and with a time-out of 0 whole seconds it gives
    // up while that worker is still waiting.
    EXPECT_EQ(testing::MessageOf<EFiscDFeException>(
                  [&] { ssl->Enviar(xml, server.Url("/depois"), "urn:op"); }),
              "Timeout - Não foi possível obter a resposta do servidor");
    // The lock is freed, then the gateway joins the worker that was given up.
    holder.reset();
    ssl.reset();
    // Had the abandoned worker sent once it got the lock, a request for /depois would appear among
    // the received ones.
    for (const auto& request : server.Received()) EXPECT_NE(request.path, "/depois");
  }
}

TEST_F(GatewaySendTest, AWorkerSendsWithTheSettingsTakenWhenItWasCreated) {
  auto options = testing::TrustedServerOptions();
  options.clientCertificate = testing::ClientCertificateDemand::Require;
  options.clientCaFile = Pki().caCertPem;
  FakeServer server(options);
  server.Script("/lento", [] {
    ScriptedReply r = ScriptedReply::With(200, "<primeiro/>");
    r.delayMs = 1000;
    return r;
  }());
  server.Script("/ws", ScriptedReply::With(200, "<ok/>"));
  for (const TSSLHttpLib lib : {httpWinHttp, httpOpenSSL, httpIndy}) {
    SCOPED_TRACE(static_cast<int>(lib));
    server.ClearReceived();
    auto ssl = Gateway(lib);
    // The first worker holds the lock for the 1000 ms the server delays /lento.
    auto first = HoldTheLock(*ssl, lib, server, "/lento");
    auto queued =
        TDFeSendThread::Start(ssl.get(), lib, "<env/>", server.Url("/ws"), "urn:op", "text/xml");
    // While the worker waits for the lock, the window thread changes every
    // setting a transport reads and replaces the back end that holds the
    // certificate.
    ssl->SetProxyHost("127.0.0.1");
    ssl->SetProxyPort("9");
    ssl->SetProxyUser("ninguem");
    ssl->SetTimeOut(1);
    ssl->SetSSLType(LT_SSLv3);
    ssl->SetUseCertificateHTTP(false);
    // Replacing the crypt back end drops the loaded certificate, and every other change would
    // break a send that read the live gateway: a proxy on port 9, a 1 ms time-out, SSLv3, no
    // client certificate.
    ssl->SetSSLCryptLib(cryOpenSSL);
    // Both workers are joined before their results are read.
    first->Join();
    queued->Join();
    EXPECT_EQ(first->Response(), "<primeiro/>") << first->ExceptMessage();
    EXPECT_EQ(queued->Response(), "<ok/>") << queued->ExceptMessage();
    // The last request is the queued one's, and it still presented the store certificate to a
    // server that demands one.
    EXPECT_NE(server.Last().clientCertificateSubject.find("OUTRA EMPRESA SA"), std::string::npos)
        << server.Last().clientCertificateSubject;
  }
}

// The PFX download and its cache file.
class PfxDownloadTest : public GatewaySendTest {
 protected:
  // The gateway gets the URL as its source and the cache path as ArquivoPFX; the file is set after
  // the URL because setting the file keeps the URL, and the cache's folders do not exist until the
  // first write.
  void SetUp() override {
    GatewaySendTest::SetUp();
    server = std::make_unique<FakeServer>(testing::TrustedServerOptions());
    Serve(Pki().empresa.pfxModern);
    ssl = std::make_unique<TDFeSSL>();
    ssl->SetSSLCryptLib(cryWinCrypt);
    ssl->SetSSLHttpLib(httpWinHttp);
    ssl->SetSenha(testing::kPfxPassword);
    ssl->SetURLPFX(Url());
    ssl->SetArquivoPFX(cache);
  }
  void Serve(const std::string& pfxFile) {
    server->Script("/cert.pfx", ScriptedReply::With(200, testing::ReadFileBytes(pfxFile)));
  }
  std::string Url() const { return server->Url("/cert.pfx"); }
  // A PFX not written today gets its modification time set far back, so the gateway cannot take
  // the cache file as written on its current day.
  void Cache(const std::string& pfxFile, bool writtenToday) {
    testing::WriteFileBytes(cache, testing::ReadFileBytes(pfxFile));
    if (!writtenToday) {
      utimbuf old{1000000000, 1000000000};  // 2001
      utime(cache.c_str(), &old);
    }
  }
  std::unique_ptr<FakeServer> server;
  testing::TempDir dir;
  // The path is built from dir, so dir must stay declared above cache; members are initialised in
  // declaration order.
  std::string cache = dir / "certs/sub/empresa.pfx";
  std::unique_ptr<TDFeSSL> ssl;
};

TEST_F(PfxDownloadTest, DownloadsIntoTheCacheAndKeepsTheUrlAsSource) {
  // The first load finds no cache file, downloads once and writes the bytes there.
  ssl->CarregarCertificado();
  EXPECT_EQ(server->ReceivedCount(), 1u);
  EXPECT_EQ(ssl->CertNumeroSerie(), "1A2B3C4D5E6F");
  EXPECT_EQ(testing::ReadFileBytes(cache), testing::ReadFileBytes(Pki().empresa.pfxModern));
  EXPECT_EQ(ssl->URLPFX(), Url());
  EXPECT_EQ(ssl->ArquivoPFX(), cache);
  EXPECT_TRUE(ssl->UseCertificateHTTP());  // switched off only for the download
  // The next load is served by the cache.
  ssl->CarregarCertificado();
  // The count stays at one: the second load read the cache.
  EXPECT_EQ(server->ReceivedCount(), 1u);
  EXPECT_TRUE(ssl->CertificadoLido());
}

TEST_F(PfxDownloadTest, CacheRuleByDaysLeftAndFileDate) {
  struct Case {
    const char* name;
    int daysBeforeExpiry;  // of the cached certificate (31/12/2049)
    bool writtenToday;
    bool downloads;
  };
  const Case cases[] = {
      {"16 days left", 16, false, false},
      {"15 days left", 15, false, true},
      {"15 days left, cache written today", 15, true, true},  // "today" is the gateway's 2049
      {"years left", 9000, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->ClearReceived();
    // The cache holds the legacy form of the same company's PFX, which has the same serial as the
    // download, so only the request count shows which one was used.
    Cache(Pki().empresa.pfxLegacy, c.writtenToday);
    // The clock value counts days, so subtracting daysBeforeExpiry puts the gateway that many days
    // before the cached certificate's expiry, at noon; with 15 or fewer days left a download is
    // made unless the cache file is dated on the gateway's current day.
    platform::ManualClock clock(platform::DateTime(
        platform::DateTime::Encode(2049, 12, 31, 12, 0, 0).value - c.daysBeforeExpiry));
    ssl->SetClock(&clock);
    ssl->CarregarCertificado();
    EXPECT_EQ(server->ReceivedCount(), c.downloads ? 1u : 0u);
    EXPECT_EQ(ssl->CertNumeroSerie(), "1A2B3C4D5E6F");
    // Resetting to nullptr returns the gateway to the real clock for the rounds and checks that
    // follow.
    ssl->SetClock(nullptr);
  }
  // An expired cached certificate written today still serves (real clock).
  server->ClearReceived();
  // The file's date is the real current day and the real clock is used, so the expired cached PFX
  // is loaded without a download.
  Cache(Pki().expirado.pfxLegacy, true);
  ssl->CarregarCertificado();
  EXPECT_EQ(server->ReceivedCount(), 0u);
  EXPECT_EQ(ssl->CertNumeroSerie(), "0BAD");
}

TEST_F(PfxDownloadTest, DownloadFailures) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    std::string cachedPfx;  // empty: no cache file
    std::string message;    // %s: the URL
  };
  const Case cases[] = {
      {"not found", ScriptedReply::With(404, "nada"), "", "Http erro 404, baixando Certificado de %s"},
      {"empty", ScriptedReply::With(200, ""), "", "Certificado obtido de %s é inválido"},
      {"not a PFX", ScriptedReply::With(200, "lixo"), "", "Certificado obtido de %s é inválido"},
      {"another company",
       ScriptedReply::With(200, testing::ReadFileBytes(Pki().altoSerial.pfxModern)),
       Pki().expirado.pfxModern, "CNPJ do Certificado obtido de %s é diferente do CNPJ atual"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from no cache file, or from a fresh copy of its own cached PFX.
    std::filesystem::remove(cache);
    if (!c.cachedPfx.empty()) Cache(c.cachedPfx, false);
    server->Script("/cert.pfx", c.reply);
    std::string expected = c.message;
    // The %s in the expected text is swapped for the real URL of the fake server.
    expected.replace(expected.find("%s"), 2, Url());
    EXPECT_EQ(testing::MessageOf<EFiscDFeException>([&] { ssl->CarregarCertificado(); }), expected);
    EXPECT_FALSE(ssl->CertificadoLido());
    EXPECT_EQ(ssl->URLPFX(), Url());  // a failure does not lose the source
    if (!c.cachedPfx.empty()) {
      // A refused download leaves the existing cache file untouched.
      EXPECT_EQ(testing::ReadFileBytes(cache), testing::ReadFileBytes(c.cachedPfx));
    }
  }
  // A cache file that cannot be read is replaced by a new download.
  testing::WriteFileBytes(cache, "estragado");
  Serve(Pki().empresa.pfxModern);
  ssl->CarregarCertificado();
  EXPECT_EQ(ssl->CertNumeroSerie(), "1A2B3C4D5E6F");
  EXPECT_EQ(testing::ReadFileBytes(cache), testing::ReadFileBytes(Pki().empresa.pfxModern));
}

}  // namespace
}  // namespace quenlo
