// The ANTT CIOT client's exchanges with a fake ANTT service that asks for a
// client certificate, the certificate choice and how replies are stored.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "app/rest/antt_ciot_api.h"
#include "app/rest/envio_rest.h"
#include "platform/clock/clock.h"
#include "platform/db/connection.h"
#include "platform/error.h"
#include "platform/path/path.h"
#include "tests/app/rest/ciot_tabelas_teste.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/fakes/test_tls.h"
#include "tests/support/message_of.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using testing::FakeServer;
using testing::Pki;
using testing::ReadFileBytes;
using testing::ScriptedReply;
using testing::TempDir;
using testing::WriteFileBytes;

// Three bytes that prefix every log file the client writes, ahead of the request or reply text.
constexpr const char* kBom = "\xEF\xBB\xBF";

// Asks the client for a certificate checked against the test authority without requiring one, so
// calls made without a certificate still get through and show an empty subject.
testing::FakeServerOptions PedeCertificado() {
  testing::FakeServerOptions opcoes = testing::TrustedServerOptions();
  opcoes.clientCertificate = testing::ClientCertificateDemand::Request;
  opcoes.clientCaFile = Pki().caCertPem;
  return opcoes;
}

class AnttCiotApi : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so the client accepts the fake server's certificate.
  static void SetUpTestSuite() { testing::TrustTestAuthority(); }

  void SetUp() override {
    // Points the production and homologation base URLs at the fake server, so the environment
    // argument decides whether a call reaches a /prod or /hml path.
    WriteFileBytes(platform::JoinPath(platform::ProgramFolder(), "QuenloREST.ini"),
                   "[REST]\nAnttProducao=" + servidor_.Url("/prod/pefServices/api") +
                       "\nAnttHomologacao=" + servidor_.Url("/hml/pefServices/api") + "\n");
    // Gives the client the test certificate store in which to look up certificates by serial. The
    // third argument overwrites any existing value.
    setenv("QUENLO_CERTSTORE", Pki().storeRoot.c_str(), 1);
    testing::CriaTabelasCiot(pasta_.Path(), {.operacao = {{"COD_CIOT", "123456789012"}}});
    conexao_.SetPath(pasta_.Path());
    conexao_.Connect();
    ASSERT_EQ(TAnttCiotApi::ExecutaSQLEmitirCIOTANTT(operacao_, "1001"), "");
    ASSERT_EQ(TAnttCiotApi::ExecutaSQLFormasPagamentoCIOTANTT(pagamentos_, "1001"), "");
    ASSERT_EQ(TAnttCiotApi::ExecutaSQLTransportador(transportador_, "000001"), "");
    // The log paths and the last-sent text are globals, so they are reset for each test to keep
    // earlier calls out of the checks.
    AnttArquivoEnvioJson = pasta_ / "envio.json";
    AnttArquivoRetornoJson = pasta_ / "retorno.json";
    AnttUltimoJsonEnvio.clear();
  }
  void TearDown() override {
    unsetenv("QUENLO_CERTSTORE");
    std::filesystem::remove(platform::JoinPath(platform::ProgramFolder(), "QuenloREST.ini"));
  }

  // Declared first so its URL is available in SetUp. The queries bind to conexao_ here and only
  // work once SetUp has set its path and connected.
  FakeServer servidor_{PedeCertificado()};
  TempDir pasta_;
  platform::db::Connection conexao_;
  platform::db::Query operacao_{conexao_};
  platform::db::Query pagamentos_{conexao_};
  platform::db::Query transportador_{conexao_};
};

TEST_F(AnttCiotApi, DeclarationPostsWithTheCertificateAndLogsBothSides) {
  servidor_.Script("/hml/pefServices/api/DeclaracaoOperacaoTransporte",
                   ScriptedReply::With(200, R"({"Codigo":"110","Protocolo":"P1"})"));
  // An empty request argument makes the client build the request from the operation and payment
  // queries. The PFX file and password supply the client certificate.
  const std::string resposta = TAnttCiotApi::DeclaracaoOperacaoTransporte(
      TAnttAmbiente::aaHomologacao, operacao_, pagamentos_, "", Pki().empresa.pfxModern, testing::kPfxPassword, "");

  // The reply is returned re-indented with two blanks and LF line breaks, while the built request
  // uses CRLF line breaks.
  const std::string formatada = "{\n  \"Codigo\": \"110\",\n  \"Protocolo\": \"P1\"\n}";
  EXPECT_EQ(resposta, formatada);
  const auto recebido = servidor_.Last();
  EXPECT_NE(recebido.clientCertificateSubject.find("EMPRESA TESTE LTDA"), std::string::npos);
  EXPECT_EQ(recebido.Header("Content-Type"), "application/json");
  EXPECT_EQ(recebido.Header("Accept"), "application/json");
  EXPECT_EQ(recebido.body, AnttUltimoJsonEnvio);
  EXPECT_EQ(recebido.body.substr(0, 3), "{\r\n");
  // Both log files hold exactly what crossed the wire, each behind kBom.
  EXPECT_EQ(ReadFileBytes(AnttArquivoEnvioJson), kBom + recebido.body);
  EXPECT_EQ(ReadFileBytes(AnttArquivoRetornoJson), kBom + formatada);
}

TEST_F(AnttCiotApi, StoreCertificateIsChosenBySerial) {
  struct Caso {
    const char* serial;
    const char* sujeito;  // what the server saw ("" for none)
  };
  const Caso casos[] = {
      // Separators and case don't matter; of two with the same serial the first is shown.
      {" 1a:2b 3c-4d5e6f ", "EMPRESA TESTE LTDA"},
      {"008899aabbccdd", "OUTRA EMPRESA SA"},
      {"FFFF", ""},
      {"", ""},
  };
  servidor_.Script("/prod/pefServices/api/ConsultarCIOTGerado", ScriptedReply::With(200, "{}"));
  for (const Caso& caso : casos) {
    // With no PFX, the serial argument selects a certificate from the store.
    TAnttCiotApi::ConsultarCIOTGerado(TAnttAmbiente::aaProducao, operacao_, "", "", "", caso.serial);
    const std::string sujeito = servidor_.Last().clientCertificateSubject;
    if (*caso.sujeito == '\0') {
      EXPECT_EQ(sujeito, "") << caso.serial;
    } else {
      EXPECT_NE(sujeito.find(caso.sujeito), std::string::npos) << caso.serial << ": " << sujeito;
    }
    // The global serial is empty again after every call, so one call's choice never carries into
    // the next.
    EXPECT_EQ(AnttCertSerialThread, "");
  }
}

TEST_F(AnttCiotApi, RequestThatIsNoJsonIsNotSent) {
  // Each invalid text is still written to the send log as given, but it is not sent. The call
  // returns a fixed message that ends in a carriage return.
  for (const std::string requisicao : {"{\"a\": ABC}", "texto"}) {
    EXPECT_EQ(TAnttCiotApi::CancelamentoOperacaoTransporte(TAnttAmbiente::aaHomologacao, operacao_, requisicao,
                                                           "", "", ""),
              "Json Inválido\r");
    EXPECT_EQ(ReadFileBytes(AnttArquivoEnvioJson), kBom + requisicao);
  }
  EXPECT_EQ(servidor_.ReceivedCount(), 0u);
  EXPECT_EQ(AnttUltimoJsonEnvio, "");
  // Because nothing was sent, no reply log is ever created.
  EXPECT_FALSE(std::filesystem::exists(AnttArquivoRetornoJson));
}

// A CIOT number is written bare; leading zeros are part of it and the
// request goes out exactly as built.
TEST_F(AnttCiotApi, CiotNumberWithLeadingZerosIsSentUnchanged) {
  servidor_.Script("/hml/pefServices/api/ConsultarCIOTGerado", ScriptedReply::With(200, "{}"));
  for (const std::string requisicao :
       {"{\r\n  \"CodigoIdentificacaoOperacao\": 000111222333,\r\n  \"AnoDeclaracao\": 2026\r\n}\r\n",
        "{\"IdOperacaoTransporte\": 0, \"Valor\": -007.50, \"Texto\": \"00[{\"}"}) {
    SCOPED_TRACE(requisicao);
    // These texts pass the client's validity check, and the body sent is the request byte for byte
    // rather than a re-serialized copy.
    EXPECT_EQ(TAnttCiotApi::ConsultarCIOTGerado(TAnttAmbiente::aaHomologacao, operacao_, requisicao, "", "", ""),
              "{}");
    EXPECT_EQ(servidor_.Last().body, requisicao);
  }
}

// The formatter must not recurse without bound on a hostile reply: beyond
// the nesting limit the reply is shown, logged and refused as received.
TEST_F(AnttCiotApi, DeeplyNestedReplyIsShownAsReceived) {
  // One hundred thousand levels of nested arrays.
  const std::string aninhada = std::string(100000, '[') + std::string(100000, ']');
  servidor_.Script("/hml/pefServices/api/CancelamentoOperacaoTransporte", ScriptedReply::With(200, aninhada));
  EXPECT_EQ(TAnttCiotApi::CancelamentoOperacaoTransporte(TAnttAmbiente::aaHomologacao, operacao_, "{}", "", "", ""),
            aninhada);
  EXPECT_EQ(ReadFileBytes(AnttArquivoRetornoJson), kBom + aninhada);
}

TEST_F(AnttCiotApi, TransporterConsultsAreNotLoggedToFiles) {
  struct Caso {
    const char* caminho;
    std::function<std::string()> chamada;
  };
  const Caso casos[] = {
      {"/hml/pefServices/api/ConsultarSituacaoTransportador",
       [&] { return TAnttCiotApi::ConsultarSituacaoTransportador(TAnttAmbiente::aaHomologacao, transportador_, "",
                                                                 "", "", ""); }},
      {"/hml/pefServices/api/ConsultarFrotaTransportador",
       [&] { return TAnttCiotApi::ConsultarFrotaTransportador(TAnttAmbiente::aaHomologacao, transportador_, "",
                                                              "", "", ""); }},
  };
  for (const Caso& caso : casos) {
    servidor_.Script(caso.caminho, ScriptedReply::With(403, "Forbidden"));
    // A 403 reply body is returned as the result rather than thrown, and the last-sent text is
    // still recorded.
    EXPECT_EQ(caso.chamada(), "Forbidden") << caso.caminho;
    EXPECT_EQ(AnttUltimoJsonEnvio, servidor_.Last().body);
  }
  // Neither consult writes a send or reply log, and the temporary folder starts empty.
  EXPECT_FALSE(std::filesystem::exists(AnttArquivoEnvioJson));
  EXPECT_FALSE(std::filesystem::exists(AnttArquivoRetornoJson));
}

TEST_F(AnttCiotApi, FailuresReachTheCallerAndClearTheSerial) {
  // The server drops the connection, which reaches the caller as ERestTransporte.
  servidor_.Script("/hml/pefServices/api/EncerramentoOperacaoTransporte", ScriptedReply::Drop());
  EXPECT_THROW(TAnttCiotApi::EncerramentoOperacaoTransporte(TAnttAmbiente::aaHomologacao, operacao_, "", "", "",
                                                            "1A2B3C4D5E6F"),
               ERestTransporte);
  // The serial is cleared even when the call ends in an exception.
  EXPECT_EQ(AnttCertSerialThread, "");
  // A PFX that can't be opened stops the call before anything is sent.
  servidor_.ClearReceived();
  // The wrong password makes opening the PFX throw platform::Exception. ClearReceived above
  // ensures the count reflects this call only.
  EXPECT_THROW(TAnttCiotApi::EncerramentoOperacaoTransporte(TAnttAmbiente::aaHomologacao, operacao_, "",
                                                            Pki().empresa.pfxModern, "errada", ""),
               platform::Exception);
  EXPECT_EQ(servidor_.ReceivedCount(), 0u);
}

TEST(AnttSelecionaCertificado, FirstMatchingSerialWins) {
  struct Caso {
    const char* procurado;
    std::vector<std::string> oferecidos;
    int indice;
  };
  // Blanks, colons and hyphens are ignored and case does not matter, so "01:a3 ff" matches indexes
  // 1 and 2, and the first, 1, is returned. A leading zero is significant, so 01A3FF does not
  // match 1A3FF. A serial that is empty or made only of separators matches nothing, not even an
  // empty offer.
  const Caso casos[] = {
      {"01:a3 ff", {"00FF", "01A3FF", "01a3ff"}, 1},
      {"01-A3-FF", {"01 a3 ff"}, 0},
      {"01A3FF", {"1A3FF"}, -1},
      {"", {""}, -1},
      {" :- ", {""}, -1},
  };
  for (const Caso& caso : casos) {
    AnttCertSerialThread = caso.procurado;
    EXPECT_EQ(TAnttCiotApi::SelecionaCertificado(caso.oferecidos), caso.indice) << caso.procurado;
  }
  // Cleared so later tests start with no serial.
  AnttCertSerialThread.clear();
}

// Opens SOPTRANS and lets the client store the reply. It then closes and reopens the table so the
// seven columns are read back as stored, each as text.
std::map<std::string, std::string> Grava(const std::string& pasta, const std::string& resposta,
                                         const std::string& situac) {
  platform::db::Connection conexao(pasta);
  conexao.Connect();
  platform::db::Table tabela(conexao);
  tabela.SetTableName("SOPTRANS");
  tabela.Open();
  TAnttCiotApi::GravarRetornoCIOT(resposta, tabela, situac);
  tabela.Close();
  tabela.Open();
  std::map<std::string, std::string> colunas;
  for (const char* c : {"COD_CIOT", "PROTOCOLO", "PROT_ENC", "PROT_CAN", "SITUAC", "DT_EMISSAO", "STATUS"})
    colunas[c] = tabela.FieldByName(c).AsString();
  return colunas;
}

TEST(AnttGravarRetorno, RepliesFillTheirColumns) {
  // Fixes the current date that DT_EMISSAO falls back to when the reply carries no date of its
  // own.
  platform::ManualClock relogio(platform::DateTime::Encode(2027, 1, 5, 10, 0, 0));
  platform::SetDefaultClock(&relogio);
  struct Caso {
    const char* resposta;
    const char* situac;
    std::map<std::string, std::string> esperado;
  };
  // Situation A fills COD_CIOT from IdOperacaoTransporte, PROTOCOLO from Protocolo and STATUS from
  // Mensagem. E puts the protocol in PROT_ENC and C puts it in PROT_CAN. Codigo is accepted as a
  // string or a number, and SITUAC is written only for 110 or 111. With lowercase member names
  // nothing is written, not even the date.
  const Caso casos[] = {
      {R"({"IdOperacaoTransporte":"777","Codigo":"110","Mensagem":"Autorizado","Protocolo":"P1"})", "A",
       {{"COD_CIOT", "777"}, {"PROTOCOLO", "P1"}, {"PROT_ENC", ""}, {"PROT_CAN", ""}, {"SITUAC", "A"},
        {"DT_EMISSAO", "05/01/2027"}, {"STATUS", "Autorizado"}}},
      // A code other than 110/111 keeps the situation; the reply's own date wins.
      {R"({"Codigo":"200","Protocolo":"P2","dataHoraEmissao":"2026-12-14T08:00:00"})", "E",
       {{"COD_CIOT", ""}, {"PROTOCOLO", ""}, {"PROT_ENC", "P2"}, {"PROT_CAN", ""}, {"SITUAC", ""},
        {"DT_EMISSAO", "2026-12-14"}, {"STATUS", ""}}},
      {R"({"Codigo":111,"Protocolo":"P3"})", "C",
       {{"COD_CIOT", ""}, {"PROTOCOLO", ""}, {"PROT_ENC", ""}, {"PROT_CAN", "P3"}, {"SITUAC", "C"},
        {"DT_EMISSAO", "05/01/2027"}, {"STATUS", ""}}},
      // Member names are matched exactly.
      {R"({"protocolo":"x","mensagem":"y","codigo":"110"})", "A",
       {{"COD_CIOT", ""}, {"PROTOCOLO", ""}, {"PROT_ENC", ""}, {"PROT_CAN", ""}, {"SITUAC", ""},
        {"DT_EMISSAO", ""}, {"STATUS", ""}}},
  };
  for (const Caso& caso : casos) {
    TempDir pasta;
    testing::CriaTabelasCiot(pasta.Path());
    EXPECT_EQ(Grava(pasta.Path(), caso.resposta, caso.situac), caso.esperado) << caso.resposta;
  }
  // Reset before the last check, which does not read the date.
  platform::SetDefaultClock(nullptr);

  TempDir pasta;
  testing::CriaTabelasCiot(pasta.Path());
  // The fixed text returned for an invalid request is refused as a reply, and the exception
  // escapes Grava.
  EXPECT_EQ(testing::MessageOf<platform::Exception>([&] { Grava(pasta.Path(), "Json Inválido\r", "A"); }),
            "JSON inválido");
}

TEST(AnttFormataValor, TwoPlacesWithAPoint) {
  struct Caso {
    double valor;
    const char* texto;
  };
  // Values are formatted with a point, no grouping and two places. After Money::FromDouble, 0.005
  // comes out as 0.01 and 1234567.891 as 1234567.89.
  for (const Caso& c : {Caso{1234.5, "1234.50"}, Caso{0, "0.00"}, Caso{1234567.891, "1234567.89"},
                        Caso{0.005, "0.01"}})
    EXPECT_EQ(TAnttCiotApi::FormataValor(platform::Money::FromDouble(c.valor)), c.texto);
}

}  // namespace
}  // namespace quenlo
