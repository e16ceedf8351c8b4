#include "dfe/ssl/fisc_win_req_resp.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/fakes/fake_server.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/fakes/test_tls.h"
#include "tests/support/temp_dir.h"
#include "platform/path/path.h"

namespace quenlo {
namespace {

using testing::ClientCertificateDemand;
using testing::FakeServer;
using testing::FakeServerOptions;
using testing::ScriptedReply;

class FiscWinReqRespTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::TrustTestAuthority(); }
};

// Runs an exchange and returns the failure text ("" when it succeeded).
std::string ExecuteForText(TFiscWinReqResp& r, std::string& resp) {
  try {
    r.Execute(resp);
    return "";
  } catch (const EFiscWinReqResp& e) {
    return e.what();
  }
}

TEST(HeaderBlock, HostRuleCharsetsAndSoapAction) {
  struct Case {
    const char* url;
    const char* mime;
    const char* charsets;
    const char* action;
    const char* block;
  } cases[] = {
      {"https://ws.example/a", "application/soap+xml; charset=utf-8", "utf-8", "urn:op",
       "Host: ws.example\r\nContent-Type: application/soap+xml; charset=utf-8; charset=utf-8\r\n"
       "Accept-Charset: utf-8\r\nSOAPAction: \"urn:op\"\r\n"},
      {"https://ws.example:8443/a?wsdl", "text/xml", "", "", "Host: ws.example:8443\r\nContent-Type: text/xml\r\n"},
      {"http://ws.example:80/a", "", "", "", "Host: ws.example\r\n"},
      {"https://ws.example:80/a", "", "", "", "Host: ws.example:80\r\n"},
      {"http://ws.example:443/a", "", "", "", "Host: ws.example:443\r\n"},
      {"https://ws.example/a", "", "", "say \"hi\"", "Host: ws.example\r\nSOAPAction: \"say \"\"hi\"\"\"\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    TFiscWinHTTPReqResp r;
    r.SetURL(c.url);
    r.SetMimeType(c.mime);
    r.SetCharsets(c.charsets);
    r.SetSOAPAction(c.action);
    EXPECT_EQ(r.HeaderBlock(), c.block);
  }
}

TEST(HeaderBlock, CallerLinesKeepTheirPlaceAfterHost) {
  TFiscWinHTTPReqResp r;
  r.SetURL("https://ws.example/a");
  r.HeaderReq().Add("Authorization", "Basic x");
  r.HeaderReq().Add("Content-Type", "old");
  r.SetMimeType("text/xml");
  r.SetCharsets("");
  EXPECT_EQ(r.HeaderBlock(), "Host: ws.example\r\nAuthorization: Basic x\r\nContent-Type: text/xml\r\n");
}

TEST(ReqRespSettings, ClearKeepsProxyUrlAndTraceFile) {
  TFiscWinHTTPReqResp r;
  r.SetProxyHost("proxy");
  r.SetProxyPort("3128");
  r.SetURL("https://h/x");
  r.SetLogFile("/tmp/t.log");
  r.SetMethod("post");
  r.SetTimeOut(1);
  r.SetSSLType(LT_TLSv1_2);
  r.Clear();
  EXPECT_EQ(r.ProxyHostAndPort(), "proxy:3128");
  EXPECT_EQ(r.URL(), "https://h/x");
  EXPECT_EQ(r.LogFile(), "/tmp/t.log");
  EXPECT_EQ(r.Method(), "GET");
  EXPECT_EQ(r.MimeType(), "text/html");
  EXPECT_EQ(r.Charsets(), "utf-8");
  EXPECT_EQ(r.TimeOut(), 10000);
  EXPECT_EQ(r.SSLType(), LT_all);
  r.SetProxyPort("0");
  EXPECT_EQ(r.ProxyHostAndPort(), "proxy");
}

TEST_F(FiscWinReqRespTest, SoapPostSendsTheHeaderBlockInOrder) {
  FakeServer server(testing::TrustedServerOptions());
  server.Script("/ws", ScriptedReply::With(200, "<ok/>"));
  TFiscWinHTTPReqResp r;
  r.SetURL(server.Url("/ws"));
  r.HeaderReq().Add("Authorization", "Bearer abc");
  r.SetMimeType("application/soap+xml; charset=utf-8");
  r.SetSOAPAction("http://www.gnre.pe.gov.br/webservice/GnreLoteRecepcao");
  std::string resp;
  r.Execute("<env>\xC3\xA7</env>", resp);

  EXPECT_EQ(resp, "<ok/>");
  EXPECT_EQ(r.HttpResultCode(), 200);
  EXPECT_EQ(r.InternalErrorCode(), 0);
  EXPECT_TRUE(r.HeaderReq().Empty());  // emptied by the send
  const auto got = server.Last();
  EXPECT_EQ(got.requestLine, "POST /ws HTTP/1.1");
  EXPECT_EQ(got.body, "<env>\xC3\xA7</env>");
  std::vector<std::string> ours;
  for (const auto& name : got.HeaderNames())
    if (name != "User-Agent" && name != "Content-Length") ours.push_back(name);
  EXPECT_EQ(ours, (std::vector<std::string>{"Host", "Authorization", "Content-Type", "Accept-Charset",
                                            "SOAPAction"}));
  EXPECT_EQ(got.Header("Host"), "127.0.0.1:" + std::to_string(server.Port()));
  EXPECT_EQ(got.Header("Content-Type"), "application/soap+xml; charset=utf-8; charset=utf-8");
  EXPECT_EQ(got.Header("SOAPAction"), "\"http://www.gnre.pe.gov.br/webservice/GnreLoteRecepcao\"");
  EXPECT_EQ(got.Header("User-Agent"), "WinHTTP Fisc/1.0");
}

TEST_F(FiscWinReqRespTest, EncodeDataToUtf8ConvertsTheBody) {
  FakeServer server(testing::TrustedServerOptions());
  server.Script("/", ScriptedReply::With(200, ""));
  TFiscWinINetReqResp r;
  r.SetURL(server.Url("/"));
  r.SetEncodeDataToUTF8(true);
  std::string resp;
  r.Execute(std::string("a\xE7\xE3o"), resp);  // Windows-1252 "ação"
  EXPECT_EQ(server.Last().body, "a\xC3\xA7\xC3\xA3o");
  EXPECT_EQ(server.Last().Header("User-Agent"), "WinINet Fisc/1.0");
}

TEST_F(FiscWinReqRespTest, ClientCertificateGoesOnlyOverHttps) {
  FakeServerOptions o = testing::TrustedServerOptions();
  o.clientCertificate = ClientCertificateDemand::Request;
  o.clientCaFile = testing::Pki().caCertPem;
  FakeServer secure(o);
  secure.Script("/", ScriptedReply::With(200, "s"));
  FakeServerOptions plainOptions;
  plainOptions.tls = false;
  FakeServer plain(plainOptions);
  plain.Script("/", ScriptedReply::With(200, "p"));

  TFiscWinHTTPReqResp r;
  r.SetCertContext(testing::EmpresaClientContext());
  r.SetURL(secure.Url("/"));
  EXPECT_TRUE(r.UseCertificate());
  std::string resp;
  r.Execute(resp);
  EXPECT_NE(secure.Last().clientCertificateSubject.find("EMPRESA TESTE LTDA:11222333000181"),
            std::string::npos);

  r.SetURL(plain.Url("/"));
  EXPECT_FALSE(r.UseCertificate());
  r.Execute(resp);
  EXPECT_EQ(resp, "p");

  // Without a certificate the secure server sees none.
  r.SetCertContext({});
  r.SetURL(secure.Url("/"));
  r.Execute(resp);
  EXPECT_EQ(secure.Last().clientCertificateSubject, "");
}

TEST_F(FiscWinReqRespTest, RedirectionsFollowTheMethodAndLocationRules) {
  struct Case {
    const char* name;
    const char* method;
    int status;
    std::string location;  // relative to /dir/start
    const char* finalPath;
    const char* finalMethod;
    bool bodyKept;
  } cases[] = {
      {"POST 301", "POST", 301, "next", "/dir/next", "GET", false},
      {"POST 302 host-relative", "POST", 302, "/other/end", "/other/end", "GET", false},
      {"PUT 302 keeps its method", "PUT", 302, "next", "/dir/next", "PUT", false},
      {"PUT 303 becomes GET", "PUT", 303, "next", "/dir/next", "GET", false},
      {"POST 307 keeps POST", "POST", 307, "next", "/dir/next", "POST", false},
      {"absolute with parameters", "GET", 302, "", "/abs/target", "GET", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeServer server(testing::TrustedServerOptions());
    std::string location = c.location.empty() ? server.Url("/abs/target") + ";jsessionid=1 " : c.location;
    ScriptedReply moved = ScriptedReply::Redirect(c.status, location);
    moved.body = "moved";
    server.Script("/dir/start", moved);
    server.Script(c.finalPath, ScriptedReply::With(200, "final"));

    TFiscWinHTTPReqResp r;
    r.SetURL(server.Url("/dir/start"));
    r.SetMethod(c.method);
    r.SetData("<body/>");
    r.SetMimeType("text/xml");
    std::string resp;
    ASSERT_EQ(ExecuteForText(r, resp), "");
    EXPECT_EQ(resp, "final");  // the redirection's own body is not kept
    EXPECT_EQ(r.HttpResultCode(), 200);
    ASSERT_EQ(server.ReceivedCount(), 2u);
    const auto second = server.Last();
    EXPECT_EQ(second.path, c.finalPath);
    EXPECT_EQ(second.method, c.finalMethod);
    EXPECT_EQ(second.body, "");  // the body is dropped on every redirection
    EXPECT_EQ(second.Header("Content-Type"), "text/html; charset=utf-8");
  }
}

TEST_F(FiscWinReqRespTest, TheEleventhRedirectionIsReturnedUnchanged) {
  FakeServer server(testing::TrustedServerOptions());
  server.Script("/loop", ScriptedReply::Redirect(302, "loop"));
  TFiscWinHTTPReqResp r;
  r.SetURL(server.Url("/loop"));
  std::string resp;
  ASSERT_EQ(ExecuteForText(r, resp), "");
  EXPECT_EQ(r.HttpResultCode(), 302);
  EXPECT_EQ(server.ReceivedCount(), 11u);
  EXPECT_NE(r.HeaderResp().Value("Location"), "");
}

TEST_F(FiscWinReqRespTest, FailuresGiveTheStepTextWithTheErrorText) {
  FakeServer silent(testing::TrustedServerOptions());
  silent.Script("/", [] { ScriptedReply r; r.delayMs = 30000; return r; }());
  FakeServer dropping(testing::TrustedServerOptions());
  dropping.Script("/", ScriptedReply::Drop());
  FakeServer untrusted(testing::UntrustedServerOptions());
  FakeServerOptions only13 = testing::TrustedServerOptions();
  only13.minTlsVersion = TLS1_3_VERSION;
  FakeServer tls13(only13);
  tls13.Script("/", ScriptedReply::With(200, "1.3"));
  std::string refused;
  {
    FakeServer gone(testing::TrustedServerOptions());
    refused = gone.Url("/");
  }

  FakeServer huge(testing::TrustedServerOptions());
  huge.Script("/", ScriptedReply::With(200, std::string(33 * 1024 * 1024, 'x')));

  struct Case {
    const char* name;
    std::string url;
    TSSLType sslType;
    std::string text;
    int code;
    std::string detail;  // what the HTTP library adds, in parentheses
  } cases[] = {
      {"time-out", silent.Url("/"), LT_all,
       "Falha ao Receber Resposta. Erro: 12002 - TimeOut de Requisição", 12002, ""},
      {"refused port", refused, LT_all,
       "Falha Enviando a Requisição. Erro: 12029 - Conexão com o Servidor falhou", 12029, ""},
      {"untrusted server certificate", untrusted.Url("/"), LT_all,
       "Falha Enviando a Requisição. Erro: 12175 - Um ou mais erros foram encontrados no "
       "certificado Secure Sockets Layer (SSL) enviado pelo servidor",
       12175,
       " (SSL certificate problem: self-signed certificate; certificado do servidor: "
       "\"CN=127.0.0.1\", emitido por \"CN=127.0.0.1\"; motivo: self-signed certificate. Se o "
       "emissor for confiável, coloque o certificado dele (PEM ou DER) na pasta \"" +
           platform::JoinPath(platform::ProgramFolder(), "ca") + "\")"},
      {"TLS 1.3-only server with LT_all", tls13.Url("/"), LT_all,
       "Falha Enviando a Requisição. Erro: 12157 - Erro relacionado ao Canal Seguro", 12157, ""},
      {"TLS 1.3-only server with LT_TLSv1_3", tls13.Url("/"), LT_TLSv1_3, "", 0, ""},
      {"SSL 3 is not available", tls13.Url("/"), LT_SSLv3,
       "Falha Enviando a Requisição. Erro: 12157 - Erro relacionado ao Canal Seguro", 12157, ""},
      {"empty reply", dropping.Url("/"), LT_all,
       "Falha ao Receber Resposta. Erro: 12030 - A conexão com o servidor foi redefinida ou "
       "encerrada, ou um protocolo SSL incompatível foi encontrado",
       12030, ""},
      {"reply above the size limit", huge.Url("/"), LT_all, "Falha ao Ler Dados da Resposta. Erro: 12004 - ",
       12004, "A resposta excede o limite de 32 MB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFiscWinHTTPReqResp r;
    r.SetURL(c.url);
    r.SetSSLType(c.sslType);
    // Only the time-out case is short; elsewhere a slow handshake on a loaded
    // machine must not become a time-out.
    r.SetTimeOut(c.code == 12002 ? 1500 : 10000);
    std::string resp;
    const std::string text = ExecuteForText(r, resp);
    // The fixed texts as they stand; the library's own words only where
    // they name what the fixed text can't.
    EXPECT_EQ(text, c.text + c.detail);
    EXPECT_EQ(r.InternalErrorCode(), c.code);
  }
}

TEST_F(FiscWinReqRespTest, AbortFromAnotherThreadFailsTheExecution) {
  FakeServer server(testing::TrustedServerOptions());
  server.Script("/", [] { ScriptedReply r; r.delayMs = 5000; return r; }());
  TFiscWinHTTPReqResp r;
  r.SetURL(server.Url("/"));
  r.SetTimeOut(20000);
  std::thread aborter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    r.Abortar();
  });
  std::string resp;
  const auto started = std::chrono::steady_clock::now();
  const std::string text = ExecuteForText(r, resp);
  aborter.join();
  EXPECT_EQ(text, "Conexão foi abortada");
  EXPECT_NE(r.InternalErrorCode(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(4000));

  // The object is reusable afterwards.
  server.Script("/", ScriptedReply::With(200, "ok"));
  EXPECT_EQ(ExecuteForText(r, resp), "");
  EXPECT_EQ(resp, "ok");
  EXPECT_EQ(r.InternalErrorCode(), 0);  // no stale code after a success
}

TEST_F(FiscWinReqRespTest, ProxyCredentialsGoToTheProxyOnly) {
  // A plain fake server stands for the proxy: it records the forwarded request.
  FakeServerOptions plain;
  plain.tls = false;
  FakeServer proxy(plain);
  for (bool winINet : {false, true}) {
    SCOPED_TRACE(winINet ? "WinINet" : "WinHTTP");
    std::unique_ptr<TFiscWinReqResp> r;
    if (winINet) r = std::make_unique<TFiscWinINetReqResp>();
    else r = std::make_unique<TFiscWinHTTPReqResp>();
    r->SetProxyHost("127.0.0.1");
    r->SetProxyPort(std::to_string(proxy.Port()));
    r->SetProxyUser("proxyuser");
    r->SetProxyPass("proxypass");
    r->SetURL("http://target.example/ws");
    std::string resp;
    ExecuteForText(*r, resp);
    const auto got = proxy.Last();
    EXPECT_EQ(got.requestLine, "GET http://target.example/ws HTTP/1.1");
    EXPECT_EQ(got.Header("Proxy-Authorization"), "Basic cHJveHl1c2VyOnByb3h5cGFzcw==");
    EXPECT_EQ(got.Header("Authorization"), "");
  }
}

TEST_F(FiscWinReqRespTest, TraceFileRecordsTheSteps) {
  testing::TempDir dir;
  FakeServer server(testing::TrustedServerOptions());
  server.Script("/ws", ScriptedReply::With(200, "<ok/>"));
  TFiscWinHTTPReqResp r;
  r.SetLogFile(dir / "sub/trace.log");
  r.SetURL(server.Url("/ws"));
  std::string resp;
  r.Execute("<a/>", resp);

  const std::string trace = testing::ReadFileBytes(dir / "sub/trace.log");
  const std::string port = std::to_string(server.Port());
  for (const std::string& expected :
       {"OpenSession, URL: " + server.Url("/ws") + ", Proxy: ",
        "OpenConnection, Port: " + port + ", Host: 127.0.0.1",
        std::string("OpenRequest, Method: POST, URI: /ws, UseSSL: True"),
        "  SetHeaderReq:\r\nHost: 127.0.0.1:" + port + "\r\n",
        std::string("  SendData: 4 bytes\r\n<a/>"), std::string("  BytesRead: 5"),
        std::string("  Response Data: 5 bytes\r\n<ok/>")}) {
    EXPECT_NE(trace.find(expected), std::string::npos) << expected;
  }
  const auto hostLine = trace.find("\r\nHost: ");
  EXPECT_EQ(trace.find("\r\nHost: ", hostLine + 1), std::string::npos);  // one Host line
  std::istringstream lines(trace);
  std::string first;
  std::getline(lines, first);
  EXPECT_TRUE(std::regex_search(first, std::regex("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d - OpenSession")))
      << first;
}

}  // namespace
}  // namespace quenlo
