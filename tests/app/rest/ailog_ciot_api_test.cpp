// The Ailog CIOT client's exchanges with a fake Ailog service over HTTPS, and
// how replies are stored in the operation row and prepared for display.
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "app/rest/ailog_ciot_api.h"
#include "app/rest/json_limitado.h"
#include "app/rest/envio_rest.h"
#include "platform/db/connection.h"
#include "platform/error.h"
#include "platform/path/path.h"
#include "tests/app/rest/ciot_tabelas_teste.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/test_tls.h"
#include "tests/support/message_of.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using testing::FakeServer;
using testing::ReadFileBytes;
using testing::ScriptedReply;
using testing::TempDir;
using testing::WriteFileBytes;

// Covers the CIOT client against a scripted HTTPS server. SetUp writes QuenloREST.ini so that
// production and homologation use the server under different prefixes. It builds the CIOT tables,
// loads the operation and payment queries for operation 1001, and resets the globals the client
// reads and writes: token, log file paths and last sent JSON. Each call writes the request log
// file, then posts to its action path, then writes the reply log file, and both files start with
// kBom. The reply is returned pretty-printed when it is JSON and as received otherwise. Further
// tests cover storing replies into SOPTRANS and display formatting.
constexpr const char* kBom = "\xEF\xBB\xBF";

class AilogCiotApi : public ::testing::Test {
 protected:
  // The test authority is trusted once per suite, so the handshake with the server succeeds.
  static void SetUpTestSuite() { testing::TrustTestAuthority(); }

  void SetUp() override {
    // Both environments point at the fake service, under different prefixes.
    WriteFileBytes(platform::JoinPath(platform::ProgramFolder(), "QuenloREST.ini"),
                   "[REST]\nAilogProducao=" + servidor_.Url("/prod/AilogBankService") +
                       "\nAilogHomologacao=" + servidor_.Url("/hml/AilogBankService") + "\n");
    testing::CriaTabelasCiot(pasta_.Path());
    conexao_.SetPath(pasta_.Path());
    conexao_.Connect();
    // An empty return means the query opened. ASSERT stops the test before any call runs on a
    // missing row.
    ASSERT_EQ(TAilogCiotApiV3::ExecutaSQLEmitirCIOTAiLog(operacao_, "1001"), "");
    ASSERT_EQ(TAilogCiotApiV3::ExecutaSQLFormasPagamentoCIOT(pagamentos_, "1001"), "");
    TokenCIOT = "TOKEN-123";
    ArquivoEnvioJson = pasta_ / "envio.json";
    ArquivoRetornoJson = pasta_ / "retorno.json";
    // Cleared so that a value from an earlier test cannot satisfy the checks.
    UltimoJsonEnvio.clear();
  }
  void TearDown() override {
    // The ini is removed because it sits in the shared program folder, not in the temporary one.
    std::filesystem::remove(platform::JoinPath(platform::ProgramFolder(), "QuenloREST.ini"));
  }

  FakeServer servidor_{testing::TrustedServerOptions()};
  TempDir pasta_;
  platform::db::Connection conexao_;
  // The queries are bound to conexao_, which is declared and built before them.
  platform::db::Query operacao_{conexao_};
  platform::db::Query pagamentos_{conexao_};
};

TEST_F(AilogCiotApi, EmitPostsTheRequestWithTheTokenAndLogsBothSides) {
  servidor_.Script("/hml/AilogBankService/api/ciot/v3/emitir",
                   ScriptedReply::With(200, R"({"idOperacaoTransporte":"1234","protocolo":"P1"})"));
  // The same builder and the same rows give the exact body the call must send.
  const std::string requisicao = TAilogCiotApiV3::JsonExemploEmitirCiot(operacao_, pagamentos_);

  const std::string resposta =
      TAilogCiotApiV3::EmitirCiot(TAilogAmbiente::aaHomologacao, operacao_, pagamentos_, "");

  // Reply JSON is rewritten with two-space indentation. The return value and the reply log file
  // both hold this form.
  const std::string formatada = "{\n  \"idOperacaoTransporte\": \"1234\",\n  \"protocolo\": \"P1\"\n}";
  EXPECT_EQ(resposta, formatada);
  const auto recebido = servidor_.Last();
  EXPECT_EQ(recebido.method, "POST");
  EXPECT_EQ(recebido.body, requisicao);
  EXPECT_EQ(recebido.Header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(recebido.Header("Accept"), "application/json");
  EXPECT_EQ(recebido.Header("chaveAcesso"), "TOKEN-123");
  EXPECT_EQ(ReadFileBytes(ArquivoEnvioJson), kBom + requisicao);
  EXPECT_EQ(ReadFileBytes(ArquivoRetornoJson), kBom + formatada);
  EXPECT_EQ(UltimoJsonEnvio, requisicao);
}

TEST_F(AilogCiotApi, TokenCantAddHeaderLines) {
  servidor_.Script("/hml/AilogBankService/api/ciot/v3/consultar", ScriptedReply::With(200, "{}"));
  TokenCIOT = "TOKEN-1\r\nX-Injetado: 1";
  TAilogCiotApiV3::ConsultarCiot(TAilogAmbiente::aaHomologacao, operacao_, "");
  // CR and LF are dropped from the token: "TOKEN-1\r\nX-Injetado: 1" becomes one header value,
  // "TOKEN-1X-Injetado: 1".
  EXPECT_EQ(servidor_.Last().Header("chaveAcesso"), "TOKEN-1X-Injetado: 1");
  EXPECT_EQ(servidor_.Last().Header("X-Injetado"), "");
}

TEST_F(AilogCiotApi, EachActionGoesToItsPathInTheChosenEnvironment) {
  struct Caso {
    const char* caminho;
    std::function<std::string()> chamada;
    // False when the call leaves UltimoJsonEnvio alone. The "antes" value shows whether it was
    // written.
    bool registraEnvio;
  };
  const std::string dado = R"({"dado":"x"})";
  const auto P = TAilogAmbiente::aaProducao;
  const Caso casos[] = {
      {"/prod/AilogBankService/api/ciot/v3/retificar",
       [&] { return TAilogCiotApiV3::RetificarCiot(P, operacao_, dado); }, true},
      {"/prod/AilogBankService/api/ciot/v3/encerrar",
       [&] { return TAilogCiotApiV3::EncerrarCiot(P, operacao_, dado); }, true},
      {"/prod/AilogBankService/api/ciot/v3/cancelar",
       [&] { return TAilogCiotApiV3::CancelarCiot(P, operacao_, dado); }, true},
      {"/prod/AilogBankService/api/ciot/v3/consultar",
       [&] { return TAilogCiotApiV3::ConsultarCiot(P, operacao_, dado); }, true},
      {"/prod/AilogBankService/api/ciot/v3/transportador/consultar",
       [&] { return TAilogCiotApiV3::ConsultarSituacaoTransportador(P, operacao_, dado); }, true},
      {"/prod/AilogBankService/api/ciot/v3/transportador/frota/consultar",
       [&] { return TAilogCiotApiV3::ConsultarFrotaTransportador(P, operacao_, dado); }, false},
  };
  for (const Caso& caso : casos) {
    servidor_.Script(caso.caminho, ScriptedReply::With(200, R"({"ok":true})"));
    UltimoJsonEnvio = "antes";
    EXPECT_EQ(caso.chamada(), "{\n  \"ok\": true\n}") << caso.caminho;
    EXPECT_EQ(servidor_.Last().body, dado) << caso.caminho;  // a given text is sent as it is
    EXPECT_EQ(UltimoJsonEnvio, caso.registraEnvio ? dado : "antes") << caso.caminho;
  }
}

TEST_F(AilogCiotApi, ErrorStatusesAndNonJsonRepliesComeBackAsTheyAre) {
  const std::string pagina = "<html><body>Erro interno</body></html>";
  servidor_.Script("/hml/AilogBankService/api/ciot/v3/consultar", ScriptedReply::With(500, pagina));
  // An error status does not raise. The HTML page is returned and logged unchanged.
  EXPECT_EQ(TAilogCiotApiV3::ConsultarCiot(TAilogAmbiente::aaHomologacao, operacao_, ""), pagina);
  EXPECT_EQ(ReadFileBytes(ArquivoRetornoJson), kBom + pagina);
}

TEST_F(AilogCiotApi, TransportFailuresRaiseAfterTheRequestWasLogged) {
  // The dropped connection raises ERestTransporte after the request file is written and before any
  // reply file exists.
  servidor_.Script("/hml/AilogBankService/api/ciot/v3/cancelar", ScriptedReply::Drop());
  EXPECT_THROW(TAilogCiotApiV3::CancelarCiot(TAilogAmbiente::aaHomologacao, operacao_, ""),
               ERestTransporte);
  EXPECT_EQ(ReadFileBytes(ArquivoEnvioJson), kBom + TAilogCiotApiV3::JsonExemploCancelarCiot(operacao_));
  EXPECT_FALSE(std::filesystem::exists(ArquivoRetornoJson));

  // A log file that can't be written stops the call before anything is sent.
  ArquivoEnvioJson = pasta_ / "no_such_folder/envio.json";
  servidor_.ClearReceived();
  EXPECT_THROW(TAilogCiotApiV3::CancelarCiot(TAilogAmbiente::aaHomologacao, operacao_, ""),
               platform::Exception);
  // Zero requests shows that the log write comes before sending.
  EXPECT_EQ(servidor_.ReceivedCount(), 0u);
}

// Stores `resposta` in the operation row and reads the columns back.
std::map<std::string, std::string> Grava(const std::string& pasta, const std::string& resposta,
                                         const std::string& situac) {
  platform::db::Connection conexao(pasta);
  conexao.Connect();
  platform::db::Table tabela(conexao);
  tabela.SetTableName("SOPTRANS");
  tabela.Open();
  TAilogCiotApiV3::GravarRetornoCIOT(resposta, tabela, situac);
  // Closing and reopening makes the columns be read from the stored row and not from the open
  // buffer.
  tabela.Close();
  tabela.Open();
  std::map<std::string, std::string> colunas;
  for (const char* c : {"COD_CIOT", "PROTOCOLO", "PROT_ENC", "PROT_CAN", "SITUAC", "DT_EMISSAO", "STATUS"})
    colunas[c] = tabela.FieldByName(c).AsString();
  return colunas;
}

TEST(AilogGravarRetorno, RepliesFillTheirColumns) {
  struct Caso {
    const char* resposta;
    const char* situac;
    std::map<std::string, std::string> esperado;
  };
  // A protocol goes to PROTOCOLO, PROT_ENC or PROT_CAN by situac A, E or C, and a numeric 12345 is
  // stored as text. DT_EMISSAO keeps only the date part of dataHoraEmissao. STATUS takes "status",
  // else "mensagem", else the first item of "mensagens".
  const Caso casos[] = {
      {R"({"idOperacaoTransporte":"CIOT1","protocolo":"P1","dataHoraEmissao":"2026-12-14T10:11:12","status":"EMITIDO"})",
       "A",
       {{"COD_CIOT", "CIOT1"}, {"PROTOCOLO", "P1"}, {"PROT_ENC", ""}, {"PROT_CAN", ""}, {"SITUAC", "A"},
        {"DT_EMISSAO", "2026-12-14"}, {"STATUS", "EMITIDO"}}},
      {R"({"protocolo":12345})", "E",
       {{"COD_CIOT", ""}, {"PROTOCOLO", ""}, {"PROT_ENC", "12345"}, {"PROT_CAN", ""}, {"SITUAC", "E"},
        {"DT_EMISSAO", ""}, {"STATUS", ""}}},
      {R"({"protocolo":"PC","mensagem":"Cancelado"})", "C",
       {{"COD_CIOT", ""}, {"PROTOCOLO", ""}, {"PROT_ENC", ""}, {"PROT_CAN", "PC"}, {"SITUAC", "C"},
        {"DT_EMISSAO", ""}, {"STATUS", "Cancelado"}}},
      // Without a protocol the situation stays; the first of the messages is the status.
      {R"({"mensagens":["Rejeitado: RNTRC","Outro"]})", "A",
       {{"COD_CIOT", ""}, {"PROTOCOLO", ""}, {"PROT_ENC", ""}, {"PROT_CAN", ""}, {"SITUAC", ""},
        {"DT_EMISSAO", ""}, {"STATUS", "Rejeitado: RNTRC"}}},
      // A message longer than the column is cut to fit, the protocol is still kept.
      {R"({"protocolo":"P9","mensagem":"Operação recebida e processada com sucesso pela Ailog"})", "A",
       {{"COD_CIOT", ""}, {"PROTOCOLO", "P9"}, {"PROT_ENC", ""}, {"PROT_CAN", ""}, {"SITUAC", "A"},
        {"DT_EMISSAO", ""}, {"STATUS", "Operação recebida e processada"}}},
  };
  for (const Caso& caso : casos) {
    // A new folder per case so that no row carries over from the case before.
    TempDir pasta;
    // STATUS as an older ERP has it, narrower than the longest message.
    testing::CriaTabelasCiot(pasta.Path(), {.largurasOperacao = {{"STATUS", 30}}});
    EXPECT_EQ(Grava(pasta.Path(), caso.resposta, caso.situac), caso.esperado) << caso.resposta;
  }
}

TEST(AilogGravarRetorno, ReplyThatIsNoJsonObjectLeavesTheRowAlone) {
  TempDir pasta;
  testing::CriaTabelasCiot(pasta.Path(), {.operacao = {{"STATUS", "ANTES"}}});
  // HTML, a JSON array and empty text each raise "JSON invalido" before the row is touched.
  for (const char* resposta : {"<html>erro</html>", "[1,2]", ""}) {
    EXPECT_EQ(testing::MessageOf<platform::Exception>([&] { Grava(pasta.Path(), resposta, "A"); }),
              "JSON invalido")
        << resposta;
  }
  // An empty object is accepted but fills nothing, so the earlier STATUS stays.
  EXPECT_EQ(Grava(pasta.Path(), "{}", "A")["STATUS"], "ANTES");
}

TEST(AilogFormatacao, MessagesForDisplayAndPrettyPrinting) {
  // Messages are split before each "Rejeição" with "\r\n", the list comes out in reverse order,
  // and the indentation is four spaces.
  EXPECT_EQ(TAilogCiotApiV3::FormatarMensagensJson(
                R"({"sucesso":false,"mensagem":["Falha.Rejeição: 1.Rejeição: 2","segunda"]})"),
            "{\n    \"sucesso\": false,\n    \"mensagem\": [\n        \"segunda\",\n"
            "        \"Falha.\\r\\nRejeição: 1.\\r\\nRejeição: 2\"\n    ]\n}");
  EXPECT_EQ(TAilogCiotApiV3::FormatarMensagensJson("texto puro"), "texto puro");
  EXPECT_EQ(TAilogCiotApiV3::FormatarMensagensJson(R"({"mensagem":[]})"), "{\n    \"mensagem\": []\n}");
  EXPECT_EQ(TAilogCiotApiV3::FormatarJSON(R"({"a":[1,{"b":"ç"}]})"),
            "{\n  \"a\": [\n    1,\n    {\n      \"b\": \"ç\"\n    }\n  ]\n}");
  EXPECT_EQ(TAilogCiotApiV3::FormatarJSON("{quebrado"), "{quebrado");
  // Nesting beyond the limit is shown as received instead of exhausting the stack.
  for (const std::string aninhada : {std::string(100000, '[') + std::string(100000, ']'),
                                     "{\"mensagem\":" + std::string(5000, '[') + std::string(5000, ']') + "}"}) {
    EXPECT_EQ(TAilogCiotApiV3::FormatarJSON(aninhada), aninhada);
    EXPECT_EQ(TAilogCiotApiV3::FormatarMensagensJson(aninhada), aninhada);
  }
  // kProfundidadeMaximaJson levels are still formatted, so only deeper nesting is returned as
  // received.
  const std::string noLimite = std::string(kProfundidadeMaximaJson, '[') + std::string(kProfundidadeMaximaJson, ']');
  EXPECT_NE(TAilogCiotApiV3::FormatarJSON(noLimite), noLimite);  // still formatted

  struct Valor {
    std::int64_t unidades;
    const char* texto;
  };
  // One unit is a ten-thousandth, so 12345000 gives "1234.50" and 125 gives "0.01", always with
  // two decimals and a dot.
  for (const Valor& v : {Valor{12345000, "1234.50"}, Valor{0, "0.00"}, Valor{12345678901, "1234567.89"},
                         Valor{125, "0.01"}})
    EXPECT_EQ(TAilogCiotApiV3::FormataValor(platform::Money::FromUnits(v.unidades)), v.texto);
}

}  // namespace
}  // namespace quenlo
