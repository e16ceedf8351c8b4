/*
 * Tests TPortoSeguroIndy directly against the fake portal over TLS, trusting the test CA written
 * under the program folder that QUENLO_PROGRAM_DIR points to. UpLoad validates user, password and
 * path, logs in with a "login" form, then posts the file as multipart with the session cookie the
 * login set. Consulta does the same but also sends the document key. Each failure surfaces as a
 * platform::Exception whose text the tests compare exactly, and the count of requests the portal
 * received shows how far the client got before failing.
 */
#include "app/ane/porto_seguro_indy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "tests/app/ane/portal_fake.h"
#include "tests/services/ane/ane_provider_fixture.h"
#include "tests/support/temp_dir.h"

namespace quenlo::testing {
namespace {

// Forty characters, matching the fake's default document reply, so the first test needs no
// scripting.
const std::string kProtocolo = "0123456789012345678901234567890123456789";

class PortoSeguroIndyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(programa / "ca/ca.pem", ReadFileBytes(Pki().caCertPem));
    WriteFileBytes(arquivo, "<CTe>conteúdo</CTe>");
  }

  // Points at the fake with the credentials it accepts; the default empty key is one that Consulta
  // rejects.
  std::unique_ptr<TPortoSeguroIndy> Cliente(const std::string& chave = "") {
    auto cliente = std::make_unique<TPortoSeguroIndy>();
    cliente->SetURL(portal.Url());
    cliente->SetUserName("demo.seguro");
    cliente->SetPassword("seg123");
    cliente->SetChave(chave);
    return cliente;
  }

  // Only platform::Exception is caught; any other exception escapes and fails the test.
  static std::string Falha(const std::function<void()>& acao) {
    try {
      acao();
    } catch (const platform::Exception& e) {
      return e.what();
    }
    return "<no exception>";
  }

  TempDir programa;
  VariavelDeAmbiente envPrograma{"QUENLO_PROGRAM_DIR", programa.Path()};
  TempDir pasta;
  std::string arquivo = pasta / "35261211222333000181570010000000421000000421-cte.XML";
  PortalFake portal;
};

TEST_F(PortoSeguroIndyTest, UploadLogsInAndSendsTheFileWithTheSessionCookie) {
  auto cliente = Cliente();
  ASSERT_TRUE(cliente->UpLoad(arquivo));

  EXPECT_EQ(cliente->Protocolo(), kProtocolo);
  EXPECT_EQ(cliente->MensagemRetorno(), "Arquivo XML processado e guardado com sucesso.");
  EXPECT_EQ(cliente->CookieName(), "portal[ses]");
  EXPECT_EQ(cliente->CookieText(), std::string(PortalFake::kSessao) + "; path=/; HttpOnly");
  EXPECT_EQ(cliente->Cookie(), PortalFake::kSessao);
  // The login reply body is kept alongside the cookie.
  EXPECT_EQ(cliente->ResponseCookieStr(), "{\"success\":1}");

  const std::vector<ReceivedRequest> pedidos = portal.Servidor().Received();
  ASSERT_EQ(pedidos.size(), 2u);
  const ReceivedRequest& login = pedidos[0];
  EXPECT_EQ(login.method, "POST");
  // The login goes out before any session exists, so it carries no cookie.
  EXPECT_EQ(login.Header("Cookie"), "");
  for (const auto& [campo, valor] : std::vector<std::pair<std::string, std::string>>{
           {"mod", "login"}, {"comp", "5"}, {"user", "demo.seguro"}, {"pass", "seg123"}})
    EXPECT_EQ(CampoDoFormulario(login.body, campo), valor) << campo;

  const ReceivedRequest& documento = pedidos[1];
  EXPECT_EQ(documento.Header("Cookie"), PortalFake::kSessao);
  // The document form carries no credentials, which travel only in the login, and an upload sends
  // no key.
  for (const auto& [campo, valor] : std::vector<std::pair<std::string, std::string>>{
           {"comp", "5"}, {"mod", "Upload"}, {"path", "eguarda/php/"}, {"recipient", ""},
           {"file", "<CTe>conteúdo</CTe>"}, {"user", "<absent>"}, {"chave", "<absent>"}})
    EXPECT_EQ(CampoDoFormulario(documento.body, campo), valor) << campo;
  // The part's filename is the base name of the uploaded path.
  EXPECT_NE(documento.body.find("filename=\"35261211222333000181570010000000421000000421-cte.XML\""),
            std::string::npos);
  // The body is cut by the boundary its content type names.
  const std::string tipo = documento.Header("Content-Type");
  const std::string prefixo = "multipart/form-data; boundary=";
  // A rfind anchored at 0 is a starts-with test.
  ASSERT_EQ(tipo.rfind(prefixo, 0), 0u) << tipo;
  const std::string boundary = tipo.substr(prefixo.size());
  // The body opens with the boundary and, further on, holds its closing delimiter, so the boundary
  // in the header matches the one in the body.
  EXPECT_EQ(documento.body.rfind("--" + boundary + "\r\n", 0), 0u);
  EXPECT_NE(documento.body.find("\r\n--" + boundary + "--\r\n"), std::string::npos);
}

TEST_F(PortoSeguroIndyTest, UploadFailuresRaiseThePortalTexts) {
  struct Caso {
    std::string nome;
    std::string usuario, senha, caminho;
    // An empty login reply lets the fake answer by credentials, so a wrong password gets the
    // refusal.
    std::string respostaLogin;  // "" = the fake's own
    std::string respostaDocumento;
    std::string mensagem;
    std::size_t pedidos;
  };
  const std::string valido = "valid";
  // Counts show where each case fails: 0 requests means validation failed before any network use,
  // 1 means the login failed, 2 means the portal's reply to the document was judged.
  const std::vector<Caso> casos = {
      {"no user", "", "seg123", valido, "", "", "Nome do Usuário Porto Seguro não pode estar em branco.", 0},
      {"no password", "demo.seguro", "", valido, "", "", "Senha do Usuário Porto Seguro não pode estar em branco.", 0},
      {"no file", "demo.seguro", "seg123", "", "", "", "Arquivo:  não pode estar em branco.", 0},
      {"wrong password", "demo.seguro", "errada", valido, "", "", "Falha no Login: ;Usuário ou Senha Inválidos", 1},
      {"success and logout", "demo.seguro", "seg123", valido, "{\"success\":1,\"logout\":1}", "",
       "Falha no Login: ;Usuário ou Senha Inválidos", 1},
      {"already endorsed, no P", "demo.seguro", "seg123", valido, "", "{\"success\":1,\"D\":1}",
       "Arquivo rejeitado: ;Motivo: Arquivo já averbado.", 2},
      {"not XML", "demo.seguro", "seg123", valido, "", "{\"success\":0,\"R\":1}",
       "Arquivo rejeitado: ;Motivo: Arquivo não é um XML válido.", 2},
      {"wrong format", "demo.seguro", "seg123", valido, "", "{\"N\":1}",
       "Arquivo rejeitado: ;Motivo: Arquivo fora do formato espeado (XML ou Zip).", 2},
      {"marks with blanks are no marks", "demo.seguro", "seg123", valido, "", "{\"success\": 1, \"P\": 1}",
       "Erro inesperado: {\"success\": 1, \"P\": 1} entre em contato com a seguradora.", 2},
      {"anything else", "demo.seguro", "seg123", valido, "", "<html>erro</html>",
       "Erro inesperado: <html>erro</html> entre em contato com a seguradora.", 2},
  };
  // The portal fields persist between cases, so every case resets both replies and the received
  // list.
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    portal.Servidor().ClearReceived();
    portal.respostaLogin = caso.respostaLogin;
    portal.respostaDocumento = caso.respostaDocumento;
    auto cliente = Cliente();
    cliente->SetUserName(caso.usuario);
    cliente->SetPassword(caso.senha);
    // The "valid" marker stands for the real file; an empty path yields the message with a double
    // blank where the name would be.
    EXPECT_EQ(Falha([&] { cliente->UpLoad(caso.caminho == valido ? arquivo : caso.caminho); }), caso.mensagem);
    EXPECT_EQ(portal.Servidor().ReceivedCount(), caso.pedidos);
  }
}

TEST_F(PortoSeguroIndyTest, ConsultReadsTheProtocolOfAnEndorsedDocument) {
  struct Caso {
    std::string nome;
    std::string resposta;
    bool resultado;
    std::string protocolo;
    std::string mensagem;
  };
  // The protocol is read after "prot":" up to the closing quote, or at most 40 characters. D
  // without success returns false but still fills the protocol, and N clears it.
  const std::vector<Caso> casos = {
      {"endorsed", "{\"success\":1,\"D\":1,\"prot\":\"" + kProtocolo + "\"}", true, kProtocolo,
       "Resultado da Consulta: ;Protocolo: [" + kProtocolo + "]"},
      {"longer protocol is cut at 40", "{\"success\":1,\"D\":1,\"prot\":\"" + kProtocolo + "XYZ\"}", true, kProtocolo,
       "Resultado da Consulta: ;Protocolo: [" + kProtocolo + "]"},
      {"shorter protocol stops at its quote", "{\"success\":1,\"D\":1,\"prot\":\"PS123\"}", true, "PS123",
       "Resultado da Consulta: ;Protocolo: [PS123]"},
      {"empty protocol", "{\"success\":1,\"D\":1,\"prot\":\"\",\"x\":\"y\"}", true, "",
       "Resultado da Consulta: ;Protocolo: []"},
      {"D without success", "{\"D\":1,\"prot\":\"" + kProtocolo + "\"}", false, kProtocolo,
       "Resultado da Consulta: ;Protocolo: [" + kProtocolo + "]"},
      {"not found", "{\"success\":1,\"N\":1}", false, "",
       "Resultado da Consulta: ;Motivo: Chave do arquivo XML não encontrada."},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    portal.Servidor().ClearReceived();
    portal.respostaDocumento = caso.resposta;
    auto cliente = Cliente("35261211222333000181570010000000421000000421");
    EXPECT_EQ(cliente->Consulta(arquivo), caso.resultado);
    EXPECT_EQ(cliente->Protocolo(), caso.protocolo);
    EXPECT_EQ(cliente->MensagemRetorno(), caso.mensagem);
    // The last request is the consult form, which must carry both the key and the file.
    const ReceivedRequest documento = portal.Servidor().Last();
    EXPECT_EQ(CampoDoFormulario(documento.body, "chave"), "35261211222333000181570010000000421000000421");
    EXPECT_EQ(CampoDoFormulario(documento.body, "file"), "<CTe>conteúdo</CTe>");
  }
}

TEST_F(PortoSeguroIndyTest, ConsultNeedsCredentialsKeyAndLogin) {
  struct Caso {
    std::string nome, usuario, senha, chave, mensagem;
  };
  // Any non-empty key passes validation. A refused login here is reported with the consult prefix
  // and a different layout from UpLoad's.
  const std::vector<Caso> casos = {
      {"no user", "", "seg123", "K", "Nome do Usuário Porto Seguro não pode estar em branco."},
      {"no key", "demo.seguro", "seg123", "", "A Chave informada esta inválida."},
      {"login refused", "demo.seguro", "errada", "K",
       "Resultado da Consulta: ; Falha no Login: Usuário ou Senha Inválidos"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto cliente = Cliente(caso.chave);
    cliente->SetUserName(caso.usuario);
    cliente->SetPassword(caso.senha);
    EXPECT_EQ(Falha([&] { cliente->Consulta(arquivo); }), caso.mensagem);
  }
}

TEST_F(PortoSeguroIndyTest, LoginWithoutCookieAndNetworkFailuresAreReportedNotCrashed) {
  // The login succeeds but sets no cookie, so the document form goes out without a session and the
  // fake answers {"logout":1}.
  portal.loginSemCookie = true;
  auto cliente = Cliente();
  // The portal refuses the document without the session: an unexpected reply.
  EXPECT_EQ(Falha([&] { cliente->UpLoad(arquivo); }),
            "Erro inesperado: {\"logout\":1} entre em contato com a seguradora.");
  EXPECT_EQ(cliente->CookieName(), "");
  EXPECT_EQ(portal.Servidor().Last().Header("Cookie"), "");

  auto semServidor = Cliente();
  // Nothing listens on port 1, so the connection fails; only the prefix is checked because the
  // rest comes from the network layer.
  semServidor->SetURL("https://127.0.0.1:1/php/conn.php");
  EXPECT_NE(Falha([&] { semServidor->UpLoad(arquivo); }).find("Falha na comunicação"), std::string::npos);

  auto semArquivo = Cliente();
  // A path that does not exist raises the message naming that path.
  EXPECT_EQ(Falha([&] { semArquivo->UpLoad(pasta / "nenhum.xml"); }),
            "Arquivo não encontrado: " + (pasta / "nenhum.xml"));
}

}  // namespace
}  // namespace quenlo::testing
