// The CIOT APIs of the demo program answering the program's own Ailog and
// ANTT clients, from the ERP rows of one transport operation to what the
// replies write back into its SOPTRANS row.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "app/rest/ailog_ciot_api.h"
#include "app/rest/antt_ciot_api.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/error.h"
#include "tests/app/rest/ciot_tabelas_teste.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/support/message_of.h"
#include "tests/tools/demo_services/programa_demo.h"
#include "tools/demo_services/demo_catalog.h"

namespace quenlo::testing {
namespace {

using Colunas = std::map<std::string, std::string>;

// The operation row already carries the CIOT number the ANTT generator would
// make, so no external generator runs.
const std::string kCiotAntt = "987654321012";

// Every test starts from CIOT tables whose operation row already holds kCiotAntt in COD_CIOT, and
// the settings of both clients point at this test's folder.
class CiotDemoTest : public DemoServicesFixture {
 protected:
  void SetUp() override {
    DemoServicesFixture::SetUp();
    TabelasCiot tabelas;
    tabelas.operacao = {{"COD_CIOT", kCiotAntt}};
    // The tables are built inside the per-test folder, so each test writes its own SOPTRANS row
    // and no state carries over between tests.
    CriaTabelasCiot(pasta.Path(), tabelas);
    // The connection has to be open on the folder that holds the tables before Consultas runs,
    // because all three queries share it.
    conexao.SetPath(pasta.Path());
    conexao.Connect();
    Consultas();
    // This is the token the demo catalogue accepts; the refusal test overwrites it to reach the
    // other branch.
    TokenCIOT = std::string(demo::kAilogToken);
    // Both clients write their request and read their reply through the same two files in the test
    // folder.
    ArquivoEnvioJson = AnttArquivoEnvioJson = pasta / "envio.json";
    ArquivoRetornoJson = AnttArquivoRetornoJson = pasta / "retorno.json";
    AnttCnpjInteressado = "11222333000181";
  }
  // Only one test sets QUENLO_CERTSTORE, but it is cleared after every test so that no later test
  // finds a store it did not set.
  void TearDown() override {
    ::unsetenv("QUENLO_CERTSTORE");
    DemoServicesFixture::TearDown();
  }

  // Reads the operation row again, as the operation does before each action.
  void Consultas() {
    // operacao and pagamentos load operation 1001 and transportador loads key 000001; each loader
    // returns a message, and that message must be empty.
    ASSERT_EQ(TAilogCiotApiV3::ExecutaSQLEmitirCIOTAiLog(operacao, "1001"), "");
    ASSERT_EQ(TAilogCiotApiV3::ExecutaSQLFormasPagamentoCIOT(pagamentos, "1001"), "");
    ASSERT_EQ(TAnttCiotApi::ExecutaSQLTransportador(transportador, "000001"), "");
  }

  // Stores a reply with the client's own writer and reads the row back.
  template <typename Cliente>
  Colunas Grava(const std::string& resposta, const std::string& situac) {
    {
      // The write goes through its own table object, which is destroyed at the end of this block.
      // The check then reads through a second object, so the columns come from a fresh open of
      // SOPTRANS and not from the writer's object.
      platform::db::Table tabela(conexao);
      tabela.SetTableName("SOPTRANS");
      tabela.Open();
      Cliente::GravarRetornoCIOT(resposta, tabela, situac);
    }
    platform::db::Table tabela(conexao);
    tabela.SetTableName("SOPTRANS");
    tabela.Open();
    Colunas colunas;
    // These seven columns are all that the expectations compare, so a writer that changes any
    // other column goes unnoticed.
    for (const char* c : {"COD_CIOT", "PROTOCOLO", "PROT_ENC", "PROT_CAN", "SITUAC", "DT_EMISSAO", "STATUS"})
      colunas[c] = tabela.FieldByName(c).AsString();
    // The queries are reloaded so the next client call builds its request from the row just
    // written; for example, the consult after emission sends the id that the emission stored.
    Consultas();
    return colunas;
  }

  // conexao is declared before the three queries, so it is constructed first and each query can
  // take it in its initializer.
  platform::db::Connection conexao;
  platform::db::Query operacao{conexao};
  platform::db::Query pagamentos{conexao};
  platform::db::Query transportador{conexao};
};

// Each step changes only the columns it reassigns and carries everything else in esperado over
// from the step before, so a writer that clears any other column fails here.
TEST_F(CiotDemoTest, AilogEmitsClosesAndCancelsWithTheCatalogueValues) {
  const auto H = TAilogAmbiente::aaHomologacao;
  Colunas esperado = {{"COD_CIOT", std::string(demo::kAilogCiot)},
                      {"PROTOCOLO", std::string(demo::kAilogProtocolo)},
                      {"PROT_ENC", ""},
                      {"PROT_CAN", ""},
                      {"SITUAC", "A"},
                      {"DT_EMISSAO", "02/06/2025"},
                      {"STATUS", "EMITIDO"}};
  // After emission COD_CIOT holds the catalogue's kAilogCiot instead of the kCiotAntt preloaded in
  // SetUp.
  EXPECT_EQ(Grava<TAilogCiotApiV3>(TAilogCiotApiV3::EmitirCiot(H, operacao, pagamentos, ""), "A"), esperado);

  // The consult echoes the operation id the program sends: the one just stored.
  EXPECT_EQ(Grava<TAilogCiotApiV3>(TAilogCiotApiV3::ConsultarCiot(H, operacao, ""), "A"), esperado);

  // Closing adds its own protocol next to the emission protocol and switches SITUAC to E.
  esperado["PROT_ENC"] = demo::kAilogProtocoloEncerramento;
  esperado["SITUAC"] = "E";
  esperado["STATUS"] = "ENCERRADO";
  EXPECT_EQ(Grava<TAilogCiotApiV3>(TAilogCiotApiV3::EncerrarCiot(H, operacao, ""), "E"), esperado);

  // Cancelling keeps the PROT_ENC from the close and adds PROT_CAN.
  esperado["PROT_CAN"] = demo::kAilogProtocoloCancelamento;
  esperado["SITUAC"] = "C";
  esperado["STATUS"] = "CANCELADO";
  EXPECT_EQ(Grava<TAilogCiotApiV3>(TAilogCiotApiV3::CancelarCiot(H, operacao, ""), "C"), esperado);
}

// These replies are only parsed, never stored: the document comes back formatted with punctuation,
// and the fleet comes back as a list with one plate.
TEST_F(CiotDemoTest, AilogTransporterConsultsEchoTheRequest) {
  const auto P = TAilogAmbiente::aaProducao;
  const auto situacao =
      nlohmann::json::parse(TAilogCiotApiV3::ConsultarSituacaoTransportador(P, operacao, ""));
  EXPECT_EQ(situacao["documento"], "123.456.789-09");
  EXPECT_EQ(situacao["rntrcAtivo"], true);
  const auto frota = nlohmann::json::parse(TAilogCiotApiV3::ConsultarFrotaTransportador(P, operacao, ""));
  ASSERT_EQ(frota["placas"].size(), 1u);
  EXPECT_EQ(frota["placas"][0]["placa"], "ABC1D23");
  EXPECT_EQ(frota["placas"][0]["situacao"], "REGULAR");
}

// With a token the demo does not know, the refusal text goes into STATUS, SITUAC and PROTOCOLO
// stay empty, and COD_CIOT keeps the value preloaded in SetUp.
TEST_F(CiotDemoTest, AilogRefusesAnotherTokenAndTheRowKeepsItsSituation) {
  TokenCIOT = "OUTRO-TOKEN";
  const std::string resposta =
      TAilogCiotApiV3::EmitirCiot(TAilogAmbiente::aaHomologacao, operacao, pagamentos, "");
  const Colunas gravado = Grava<TAilogCiotApiV3>(resposta, "A");
  EXPECT_EQ(gravado.at("STATUS"), "Chave de acesso invalida");
  EXPECT_EQ(gravado.at("SITUAC"), "");
  EXPECT_EQ(gravado.at("PROTOCOLO"), "");
  EXPECT_EQ(gravado.at("COD_CIOT"), kCiotAntt);
}

// The ANTT flow signs with the company PFX and its password, and COD_CIOT stays the preloaded
// kCiotAntt through every step.
TEST_F(CiotDemoTest, AnttDeclaresClosesAndCancelsWithTheCompanyCertificate) {
  const auto H = TAnttAmbiente::aaHomologacao;
  const std::string pfx = Pki().empresa.pfxModern;
  const std::string senha = kPfxPassword;
  Colunas esperado = {{"COD_CIOT", kCiotAntt},
                      {"PROTOCOLO", std::string(demo::kAnttProtocolo)},
                      {"PROT_ENC", ""},
                      {"PROT_CAN", ""},
                      {"SITUAC", "A"},
                      {"DT_EMISSAO", "02/06/2025"},
                      {"STATUS", "Operacao de transporte declarada com sucesso"}};
  EXPECT_EQ(Grava<TAnttCiotApi>(
                TAnttCiotApi::DeclaracaoOperacaoTransporte(H, operacao, pagamentos, "", pfx, senha, ""), "A"),
            esperado);

  // The consult is checked as parsed JSON and not stored, so esperado carries over unchanged to
  // the close.
  const auto consulta = nlohmann::json::parse(TAnttCiotApi::ConsultarCIOTGerado(H, operacao, "", pfx, senha, ""));
  EXPECT_EQ(consulta["Codigo"], "200");
  EXPECT_EQ(consulta["IdOperacaoTransporte"], kCiotAntt);

  esperado["PROT_ENC"] = demo::kAnttProtocoloEncerramento;
  esperado["SITUAC"] = "E";
  esperado["STATUS"] = "Operacao de transporte encerrada";
  EXPECT_EQ(Grava<TAnttCiotApi>(
                TAnttCiotApi::EncerramentoOperacaoTransporte(H, operacao, "", pfx, senha, ""), "E"),
            esperado);

  esperado["PROT_CAN"] = demo::kAnttProtocoloCancelamento;
  esperado["SITUAC"] = "C";
  esperado["STATUS"] = "Operacao de transporte cancelada";
  EXPECT_EQ(Grava<TAnttCiotApi>(
                TAnttCiotApi::CancelamentoOperacaoTransporte(H, operacao, "", pfx, senha, ""), "C"),
            esperado);
}

// No PFX or password is given here; the certificate is picked by its serial from the store that
// QUENLO_CERTSTORE points at, and TearDown unsets that variable. The document comes back without
// punctuation, unlike the Ailog reply.
TEST_F(CiotDemoTest, AnttTransporterConsultsWithTheStoreCertificateChosenBySerial) {
  ::setenv("QUENLO_CERTSTORE", Pki().storeRoot.c_str(), 1);
  const auto P = TAnttAmbiente::aaProducao;
  const std::string serial = Pki().empresa.serialHex;
  const auto situacao =
      nlohmann::json::parse(TAnttCiotApi::ConsultarSituacaoTransportador(P, transportador, "", "", "", serial));
  EXPECT_EQ(situacao["Codigo"], "200");
  EXPECT_EQ(situacao["CpfCnpjTransportador"], "12345678909");
  const auto frota =
      nlohmann::json::parse(TAnttCiotApi::ConsultarFrotaTransportador(P, transportador, "", "", "", serial));
  EXPECT_EQ(frota["Placas"], nlohmann::json::array({"ABC1D23"}));
}

// With an empty PFX and password the reply is a 403 text rather than JSON, and the ANTT writer
// throws platform::Exception on it instead of writing the row.
TEST_F(CiotDemoTest, AnttWithoutCertificateIsForbiddenAndNothingIsStored) {
  const std::string resposta = TAnttCiotApi::DeclaracaoOperacaoTransporte(
      TAnttAmbiente::aaHomologacao, operacao, pagamentos, "", "", "", "");
  EXPECT_NE(resposta.find("403 - Forbidden"), std::string::npos) << resposta;
  EXPECT_EQ(MessageOf<platform::Exception>([&] { Grava<TAnttCiotApi>(resposta, "A"); }), "JSON inválido");
}

}  // namespace
}  // namespace quenlo::testing
