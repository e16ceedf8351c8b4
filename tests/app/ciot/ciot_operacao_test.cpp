// Operation 20 run on real tables against a fake Ailog service: which
// provider answers, which files are written, what the row and the result
// pages end up holding.
#include "app/ciot/ciot_operacao.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/dtm_dfe.h"
#include "app/frm_dfe_principal.h"
#include "app/rest/ailog_ciot_api.h"
#include "app/rest/antt_ciot_api.h"
#include "platform/error.h"
#include "platform/path/path.h"
#include "platform/text/ascii.h"
#include "platform/ui/recording_ui.h"
#include "tests/app/rest/ciot_tabelas_teste.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/fakes/test_tls.h"
#include "tests/support/temp_dir.h"
#include "tools/erp_tables/erp_table_writer.h"

namespace quenlo {
namespace {

using erp_tables::ErpTableWriter;
using testing::FakeServer;
using testing::ScriptedReply;
using testing::TempDir;

// Creates one QApplication for the whole test program before any test runs, so the windows and
// memos can be built, and destroys it after the last test.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The counters stay static because QApplication keeps referring to argc and argv for as long
    // as it lives.
    static int argc = 1;
    static char name[] = "test_ciot";
    static char* argv[] = {name, nullptr};
    application_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { application_.reset(); }

 private:
  std::unique_ptr<QApplication> application_;
};

// Registering during static initialisation hands the environment to gtest, which owns it from then
// on.
[[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// QPlainTextEdit keeps line breaks as its own paragraph separators.
std::string Linhas(const QPlainTextEdit* memo) {
  // Each CR becomes one LF, so a CR LF pair would become two LFs, and the expected memos are
  // written with single LFs.
  std::string texto = memo->toPlainText().toStdString();
  for (char& c : texto)
    if (c == '\r') c = '\n';
  return texto;
}

// A JSON log file's text without its byte-order mark, lines ending in LF.
std::string TextoDoArquivoDeLog(const std::string& caminho) {
  std::string texto = testing::ReadFileBytes(caminho);
  // The three-byte UTF-8 mark is removed only when present, and only CR LF pairs are folded into
  // LF.
  if (texto.starts_with("\xEF\xBB\xBF")) texto.erase(0, 3);
  platform::ReplaceAll(texto, "\r\n", "\n");
  return texto;
}

// Options for the ANTT fake server: it requests a client certificate checked against the test
// authority, so a test can read the certificate subject the client presented.
testing::FakeServerOptions PedeCertificado() {
  testing::FakeServerOptions opcoes = testing::TrustedServerOptions();
  opcoes.clientCertificate = testing::ClientCertificateDemand::Request;
  opcoes.clientCaFile = testing::Pki().caCertPem;
  return opcoes;
}

class OperacaoCiot : public ::testing::Test {
 protected:
  // The test authority lives in the program folder, where QuenloREST.ini goes too.
  static void SetUpTestSuite() { testing::TrustTestAuthority(); }

  // UI messages are recorded silently. Ailog points at servidor_ and ANTT at antt_, and CIOTPSP
  // row 1 is a production Ailog row with its own token.
  void SetUp() override {
    ui_.SetEcho(false);
    platform::SetCurrentUi(&ui_);
    DefineServico(servidor_.Url("/prod"), servidor_.Url("/hml"));
    testing::CriaTabelasCiot(empresa_.Path());
    ErpTableWriter("CIOTPSP", empresa_.Path())
        .Row({{"NO_LAN", 1}, {"TIPO_IPEF", 1}, {"AMBIENTE", "P"}, {"HASH_IPEF", "TOKEN-DA-LINHA"}})
        .Write();
  }
  void TearDown() override {
    // The window is destroyed before the data module because it was built holding a reference to
    // *dm_. The ini is removed because the program folder is shared between tests.
    janela_.reset();
    dm_.reset();
    platform::SetCurrentUi(nullptr);
    std::filesystem::remove(platform::JoinPath(platform::ProgramFolder(), "QuenloREST.ini"));
  }

  // ANTT always points at antt_, while the Ailog URLs are arguments so a test can point Ailog at
  // an address where nothing listens.
  void DefineServico(const std::string& producao, const std::string& homologacao) {
    testing::WriteFileBytes(platform::JoinPath(platform::ProgramFolder(), "QuenloREST.ini"),
                            "[REST]\nAilogProducao=" + producao + "\nAilogHomologacao=" + homologacao +
                                "\nAnttProducao=" + antt_.Url("/prod") + "\nAnttHomologacao=" + antt_.Url("/hml") +
                                "\n");
  }

  // The access log goes to the program folder. Both connections open the company folder. The
  // company token is padded with spaces so the request header can show it trimmed. The window
  // arguments are the company path, user, operation 20, the number and the action.
  void Prepara(const std::string& numero, const std::string& acao, const std::string& token) {
    Tdtm_DFE::Opcoes opcoes;
    opcoes.pastaEmpresa = empresa_.Path();
    opcoes.arquivoLogAcesso = programa_ / "KPLOGACESSO.LOG";
    dm_ = std::make_unique<Tdtm_DFE>(opcoes);
    dm_->sPath_Empresa = empresa_.Path();
    dm_->AdsConnection1.SetPath(empresa_.Path());
    dm_->AdsConnection1.Connect();
    dm_->AdsConnectionRaiz.SetPath(empresa_.Path());
    dm_->AdsConnectionRaiz.Connect();
    dm_->sCIOT_HASH = "  " + token + " ";
    janela_ = std::make_unique<TfrmDfePrincipal>(*dm_, std::vector<std::string>{empresa_.Path(), "U", "20", numero, acao});
  }

  void Executa(const std::string& numero, const std::string& acao, TIntegraCIOT integrador,
               const std::string& token = "TOKEN-EMPRESA") {
    Prepara(numero, acao, token);
    // The provider is set after construction, so the run uses the case's provider whatever the
    // tables would choose.
    janela_->eIntegraCIOT = integrador;
    ExecutaOperacaoCIOT(*janela_, *dm_);
  }

  // Opens a separate table on the same connection, so the value read is what was written to
  // SOPTRANS even after adst_SOPTRANS has been closed.
  std::string Coluna(const std::string& nome) {
    platform::db::Table tabela(dm_->AdsConnection1);
    tabela.SetTableName("SOPTRANS");
    tabela.Open();
    tabela.First();
    return platform::Trim(tabela.FieldByName(nome).AsString());
  }

  // Log files live under the company folder in DFE/CIOT/LOG, in an Envio or Retorno subfolder.
  std::string Log(const std::string& pasta, const std::string& arquivo) const {
    return empresa_ / ("DFE/CIOT/LOG/" + pasta + "/" + arquivo);
  }

  platform::RecordingUi ui_;
  TempDir programa_;
  TempDir empresa_;
  FakeServer servidor_{testing::TrustedServerOptions()};
  FakeServer antt_{PedeCertificado()};
  std::unique_ptr<Tdtm_DFE> dm_;
  std::unique_ptr<TfrmDfePrincipal> janela_;
};

TEST_F(OperacaoCiot, AilogActionsPostTheOperationLogTheExchangeAndStoreTheSituation) {
  struct Caso {
    const char* acao;
    const char* caminho;
    const char* envio;
    const char* retorno;
    const char* situacao;  // SITUAC afterwards
    std::string memo;
    std::string log;  // "" for the emission, whose long request is checked against the wire
  };
  // The emission's reply is prepared for display (indentation 4); the other
  // replies are shown as the client formatted them (indentation 2).
  const std::string emitida = "{\n    \"idOperacaoTransporte\": \"777\",\n    \"protocolo\": \"P9\"\n}";
  const std::string formatada = "{\n  \"idOperacaoTransporte\": \"777\",\n  \"protocolo\": \"P9\"\n}";
  // The operation has no emission date: the consult declares this year.
  const std::string ano = std::to_string(static_cast<int>(
      std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())).year()));
  const Caso casos[] = {
      {"1", "/hml/api/ciot/v3/emitir", "JsonEnvioCIOT_1001.json", "JsonRetEnvioCIOT_1001.json", "A", emitida, ""},
      {"2", "/hml/api/ciot/v3/consultar", "JsonEnvConsultaCIOT_1001.json", "JsonRetConsultaCIOT_1001.json", "",
       formatada, "{\n  \"idOperacaoTransporte\": \"\",\n  \"protocolo\": \"\",\n  \"anoDeclaracao\": " + ano + "\n}"},
      {"3", "/hml/api/ciot/v3/encerrar", "JsonEnvEncerraCIOT_1001.json", "JsonRetEncerraCIOT_1001.json", "E",
       formatada,
       "{\n  \"idOperacaoTransporte\": \"\",\n  \"carga\": {\n    \"codigoNatureza\": \"0001\",\n"
       "    \"codigoTipoCarga\": \"GRANEL_SOLIDO\",\n    \"peso\": 12000.5\n  }\n}"},
      {"4", "/hml/api/ciot/v3/cancelar", "JsonEnvCancelaCIOT_1001.json", "JsonRetCancelaCIOT_1001.json", "C",
       formatada, "{\n  \"idOperacaoTransporte\": \"\",\n  \"motivo\": \"\"\n}"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.acao);
    // The tables are rebuilt for each case so SITUAC starts empty. A consult ("2") leaves it
    // empty, while emission, closing and cancelling store A, E and C.
    testing::CriaTabelasCiot(empresa_.Path());
    // Every action gets the same reply, so only the action's path, files and stored situation tell
    // the cases apart.
    servidor_.Script(caso.caminho, ScriptedReply::With(200, R"({"idOperacaoTransporte":"777","protocolo":"P9"})"));
    Executa("1001", caso.acao, TIntegraCIOT::eAilog);

    // When nothing reached the server, the memo usually holds the reason, so it is printed with
    // the failure.
    ASSERT_GT(servidor_.ReceivedCount(), 0u) << Linhas(janela_->MemoDados);
    const auto pedido = servidor_.Last();
    EXPECT_EQ(pedido.Header("chaveAcesso"), "TOKEN-EMPRESA");  // the company token, trimmed
    // The emission's log request is compared as parsed JSON, so key order and spacing do not
    // count.
    EXPECT_EQ(Linhas(janela_->MemoDados), caso.memo);
    // The log page shows the request that went out.
    if (caso.log.empty())
      EXPECT_EQ(nlohmann::json::parse(Linhas(janela_->memoLog)), nlohmann::json::parse(pedido.body));
    else
      EXPECT_EQ(Linhas(janela_->memoLog), caso.log);
    EXPECT_TRUE(std::filesystem::exists(Log("Envio", caso.envio)));
    // The stored reply is always re-indented with two spaces, whatever indentation the memo shows.
    EXPECT_EQ(TextoDoArquivoDeLog(Log("Retorno", caso.retorno)), formatada);
    EXPECT_FALSE(dm_->adst_SOPTRANS.Active());
    EXPECT_EQ(Coluna("SITUAC"), caso.situacao);
    // After an exchange the result pages switch to index 1, and the Log tab is visible.
    EXPECT_EQ(janela_->pgRespostas->currentIndex(), 1);
    EXPECT_TRUE(janela_->pgRespostas->isTabVisible(janela_->pgRespostas->indexOf(janela_->tabs_Log)));
  }
}

TEST_F(OperacaoCiot, AnEmissionRejectionShowsTheRejectionOnALineOfItsOwnLast) {
  // The element holding "Rejeição:" gets a line break before that word and moves after the other
  // messages. No escaped "\r\n" may be left in the memo.
  servidor_.Script("/hml/api/ciot/v3/emitir",
                   ScriptedReply::With(200, R"({"mensagem":["Falha na emissão.Rejeição: RNTRC inválido","outra"]})"));
  Executa("1001", "1", TIntegraCIOT::eAilog);
  const std::string memo = Linhas(janela_->MemoDados);
  const std::size_t outra = memo.find("\"outra\"");
  const std::size_t rejeicao = memo.find("\"Falha na emissão.\nRejeição: RNTRC inválido\"");
  ASSERT_NE(outra, std::string::npos) << memo;
  ASSERT_NE(rejeicao, std::string::npos) << memo;
  EXPECT_LT(outra, rejeicao);
  EXPECT_EQ(memo.find("\\r\\n"), std::string::npos) << memo;  // no escaped line break is left
}

TEST_F(OperacaoCiot, OutcomesWithoutAStoredReply) {
  struct Caso {
    const char* nome;
    const char* numero;
    const char* acao;
    TIntegraCIOT integrador;
    const char* token;
    const char* memo;
  };
  // None of these cases reaches the server or writes to the log memo or SITUAC. An unknown action
  // leaves the memo empty, while an empty action reports it.
  const Caso casos[] = {
      {"empty token", "1001", "1", TIntegraCIOT::eAilog, "",
       "Token não preenchido, preencha o Token informado pela empresa em Tabrix7>Dados Empresa>Diversos(F8)>"
       "Documentos>Integrações>CIOT>Token"},
      {"unknown operation", "999", "1", TIntegraCIOT::eAilog, "T", "Operacao de transporte 999 nao encontrada!"},
      {"no action", "1001", "", TIntegraCIOT::eAilog, "T", "Nenhuma ação enviada\n"},
      {"unknown action", "1001", "10", TIntegraCIOT::eAilog, "T", ""},
      {"eFrete", "1001", "1", TIntegraCIOT::eFrete, "T", "eFrete ainda não implementado!"},
      {"no provider", "1001", "1", TIntegraCIOT::eSemIntegracao, "T", "Nenhum modelo CIOT configurado"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // servidor_ lives for the whole test, so the count is taken before each case.
    const std::size_t antes = servidor_.ReceivedCount();
    Executa(caso.numero, caso.acao, caso.integrador, caso.token);
    EXPECT_EQ(Linhas(janela_->MemoDados), caso.memo);
    EXPECT_EQ(Linhas(janela_->memoLog), "");
    EXPECT_EQ(servidor_.ReceivedCount(), antes);
    EXPECT_EQ(Coluna("SITUAC"), "");
  }
}

TEST_F(OperacaoCiot, TransportFailureIsReportedWithTheActionAndTheRowKeepsItsSituation) {
  // Port 1 on the loopback address gives a connection failure before any reply. The memo starts
  // with "Erro: " and ends with the action and the operation number.
  DefineServico("https://127.0.0.1:1/prod", "https://127.0.0.1:1/hml");
  struct Caso {
    const char* acao;
    const char* contexto;
  };
  const Caso casos[] = {
      {"1", "\nAo enviar a operação de transporte 1001"},
      {"2", "\nAo Consultar a operação de transporte 1001"},
      {"3", "\nAo Encerrar a operação de transporte 1001"},
      {"4", "\nAo Cancelar a operação de transporte 1001"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.acao);
    Executa("1001", caso.acao, TIntegraCIOT::eAilog);
    const std::string memo = Linhas(janela_->MemoDados);
    EXPECT_EQ(memo.rfind("Erro: ", 0), 0u) << memo;
    EXPECT_TRUE(memo.ends_with(caso.contexto)) << memo;
    EXPECT_EQ(Coluna("SITUAC"), "");
    EXPECT_FALSE(dm_->adst_SOPTRANS.Active());
  }
}

// A transport failure's text already starts with "Erro: "; the memo says it
// once, then the action and the operation.
TEST_F(OperacaoCiot, ADroppedConnectionIsReportedWithOnePrefix) {
  // The transport layer's text already starts with "Erro: ". The expected memo holds it once,
  // followed by the action's context line.
  const std::string queda =
      "Erro: 12030 - A conexão com o servidor foi redefinida ou encerrada, ou um protocolo SSL incompatível foi "
      "encontrado";
  struct Caso {
    const char* acao;
    TIntegraCIOT integrador;
    const char* caminho;
    std::string memo;
  };
  const Caso casos[] = {
      {"1", TIntegraCIOT::eAilog, "/hml/api/ciot/v3/emitir", queda + "\nAo enviar a operação de transporte 1001"},
      {"2", TIntegraCIOT::eAilog, "/hml/api/ciot/v3/consultar",
       queda + "\nAo Consultar a operação de transporte 1001"},
      {"3", TIntegraCIOT::eAilog, "/hml/api/ciot/v3/encerrar", queda + "\nAo Encerrar a operação de transporte 1001"},
      {"4", TIntegraCIOT::eAilog, "/hml/api/ciot/v3/cancelar", queda + "\nAo Cancelar a operação de transporte 1001"},
      {"1", TIntegraCIOT::eANTT, "/hml/DeclaracaoOperacaoTransporte",
       queda + "\nAo enviar a operação de transporte 1001"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(std::string(caso.caminho));
    // With a CIOT code already there the declaration needs no generator.
    testing::CriaTabelasCiot(empresa_.Path(), {.operacao = {{"COD_CIOT", "123456789012"}}});
    // Each provider has its own fake server, so the count and the script apply to the server of
    // that case.
    FakeServer& servidor = caso.integrador == TIntegraCIOT::eANTT ? antt_ : servidor_;
    servidor.Script(caso.caminho, ScriptedReply::Drop());
    Prepara("1001", caso.acao, "EMPRESA");
    dm_->sCertificadoPFX_Path = testing::Pki().empresa.pfxModern;
    dm_->sCertificadoPFX_Pass = testing::kPfxPassword;
    janela_->eIntegraCIOT = caso.integrador;
    const std::size_t antes = servidor.ReceivedCount();
    ExecutaOperacaoCIOT(*janela_, *dm_);

    // Exactly one request arrived, so the failure came from the dropped connection and not from an
    // earlier step.
    EXPECT_EQ(servidor.ReceivedCount(), antes + 1);
    EXPECT_EQ(Linhas(janela_->MemoDados), caso.memo);
    EXPECT_EQ(Coluna("SITUAC"), "");
  }
}

TEST_F(OperacaoCiot, CreatesTheLogFoldersEvenWhenNothingIsSent) {
  // With no provider nothing is sent, but both log folders are still created.
  Executa("1001", "1", TIntegraCIOT::eSemIntegracao);
  for (const char* pasta : {"DFE/CIOT/LOG/Envio", "DFE/CIOT/LOG/Retorno"})
    EXPECT_TRUE(std::filesystem::is_directory(empresa_ / pasta)) << pasta;
}

TEST_F(OperacaoCiot, AnttActionsShowTheReplyAfterWhatStoringItSaid) {
  struct Caso {
    const char* acao;
    const char* numero;  // the operation, or the transporter for action 5
    const char* caminho;
    const char* resposta;
    const char* envio;  // "" when the action writes no files
    std::string memo;
    std::string log;  // "" for the declaration, whose long request is checked against the wire
    const char* situacao;
  };
  // A reply that is not JSON makes storing fail. The memo then shows the storing error followed by
  // the raw reply, and SITUAC stays empty.
  const Caso casos[] = {
      {"1", "1001", "/hml/DeclaracaoOperacaoTransporte", "fora do ar", "JsonEnviaCIOT_1001.json",
       "Erro ao gravar retorno. \nJSON inválidofora do ar", "", ""},
      // Nothing is stored from a consult; its request names the CIOT and the
      // year of the operation's start.
      {"2", "1001", "/hml/ConsultarCIOTGerado", R"({"Codigo":"100","Protocolo":"P1"})",
       "JsonEnvConsultaCIOT_1001.json", "{\n  \"Codigo\": \"100\",\n  \"Protocolo\": \"P1\"\n}",
       "{\n  \"CodigoIdentificacaoOperacao\": \"123456789012\",\n  \"AnoDeclaracao\": 2026\n}\n", ""},
      {"3", "1001", "/hml/EncerramentoOperacaoTransporte", R"({"Codigo":"110","Protocolo":"P2"})",
       "JsonEnvEncerraCIOT_1001.json", "{\n  \"Codigo\": \"110\",\n  \"Protocolo\": \"P2\"\n}",
       "{\n  \"CodigoIdentificacaoOperacao\": \"\",\n  \"DadosCarga\": {\n    \"PesoTotalCarga\": \"12000.50\"\n  }\n}\n",
       "E"},
      {"4", "1001", "/hml/CancelamentoOperacaoTransporte", R"({"Codigo":"110","Protocolo":"P3"})",
       "JsonEnvCancelaCIOT_1001.json", "{\n  \"Codigo\": \"110\",\n  \"Protocolo\": \"P3\"\n}",
       "{\n  \"CodigoIdentificacaoOperacao\": \"\",\n  \"MotivoCancelamento\": \"\"\n}", "C"},
      // The transporter's situation: argument 4 is the transporter's code.
      {"5", "000001", "/hml/ConsultarSituacaoTransportador", R"({"Situacao":"ATIVO"})", "",
       "{\n  \"Situacao\": \"ATIVO\"\n}",
       "{\n  \"CpfCnpjInteressado\": \"33444555000172\",\n  \"CpfCnpjTransportador\": \"12345678909\",\n"
       "  \"RNTRCTransportador\": \"012345678\"\n}",
       ""},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.acao);
    // Tables are rebuilt with a CIOT code each time, so each action starts from the same row.
    testing::CriaTabelasCiot(empresa_.Path(), {.operacao = {{"COD_CIOT", "123456789012"}}});
    antt_.Script(caso.caminho, ScriptedReply::With(200, caso.resposta));
    Prepara(caso.numero, caso.acao, "EMPRESA");
    dm_->sCertificadoPFX_Path = testing::Pki().empresa.pfxModern;
    dm_->sCertificadoPFX_Pass = testing::kPfxPassword;
    // The issuer's CNPJ becomes the interested party, both in action 5's request and in
    // AnttCnpjInteressado.
    dm_->sEmitente_CNPJ = "33444555000172";
    janela_->eIntegraCIOT = TIntegraCIOT::eANTT;
    const std::size_t antes = antt_.ReceivedCount();
    ExecutaOperacaoCIOT(*janela_, *dm_);

    ASSERT_EQ(antt_.ReceivedCount(), antes + 1) << Linhas(janela_->MemoDados);
    const auto pedido = antt_.Last();
    EXPECT_EQ(pedido.path, caso.caminho);
    // A non-empty subject shows that the company certificate was presented when the server asked
    // for one.
    EXPECT_NE(pedido.clientCertificateSubject, "");
    EXPECT_EQ(Linhas(janela_->MemoDados), caso.memo);
    if (caso.log.empty())
      EXPECT_EQ(nlohmann::json::parse(Linhas(janela_->memoLog)), nlohmann::json::parse(pedido.body));
    else
      EXPECT_EQ(Linhas(janela_->memoLog), caso.log);
    if (*caso.envio) EXPECT_TRUE(std::filesystem::exists(Log("Envio", caso.envio)));
    EXPECT_EQ(Coluna("SITUAC"), caso.situacao);
    EXPECT_EQ(AnttCnpjInteressado, "33444555000172");
  }
  // The wrapper and the generator DLL are looked up in the company folder. The requests went to
  // the /hml paths, and this DLL name carries the homologation suffix.
  EXPECT_EQ(AnttCaminhoWrapper, platform::JoinPath(empresa_.Path(), "WrapperCIOT.exe"));
  EXPECT_EQ(AnttCaminhoDllGerador, platform::JoinPath(empresa_.Path(), "GeradorCIOTShared_Homologacao.dll"));
}

TEST_F(OperacaoCiot, TheOperationsProviderRowChoosesProviderEnvironmentAndToken) {
  // SOPTRANS.INTEGRADOR picks a CIOTPSP row by NO_LAN. TIPO_IPEF 1 gives Ailog, 2 gives ANTT and 7
  // gives no integration. Only an exact "P" sets production for that provider's environment, and
  // HASH_IPEF replaces the company token when filled.
  ErpTableWriter("CIOTPSP", empresa_.Path())
      .Row({{"NO_LAN", 1}, {"TIPO_IPEF", 1}, {"AMBIENTE", "P"}, {"HASH_IPEF", "TOKEN-DA-LINHA"}})
      .Row({{"NO_LAN", 2}, {"TIPO_IPEF", 2}, {"AMBIENTE", "P"}})
      .Row({{"NO_LAN", 3}, {"TIPO_IPEF", 1}, {"AMBIENTE", "p"}, {"HASH_IPEF", "OUTRO"}})
      .Row({{"NO_LAN", 4}, {"TIPO_IPEF", 7}, {"AMBIENTE", "P"}})
      .Write();
  struct Caso {
    const char* integrador;  // SOPTRANS.INTEGRADOR
    TIntegraCIOT provedor;
    TAilogAmbiente ailog;
    TAnttAmbiente antt;
    const char* token;
  };
  const auto H = TAilogAmbiente::aaHomologacao;
  const auto P = TAilogAmbiente::aaProducao;
  const auto AH = TAnttAmbiente::aaHomologacao;
  const auto AP = TAnttAmbiente::aaProducao;
  // Before: company provider eFrete, both environments homologation, company token.
  const Caso casos[] = {
      {"1", TIntegraCIOT::eAilog, P, AH, "TOKEN-DA-LINHA"},
      {"2", TIntegraCIOT::eANTT, H, AP, "EMPRESA"},
      {"3", TIntegraCIOT::eAilog, H, AH, "OUTRO"},  // lower-case "p" is no production
      {"4", TIntegraCIOT::eSemIntegracao, H, AH, "EMPRESA"},
      {"9", TIntegraCIOT::eFrete, H, AH, "EMPRESA"},  // no such row
      {"0", TIntegraCIOT::eFrete, H, AH, "EMPRESA"},
      {"", TIntegraCIOT::eFrete, H, AH, "EMPRESA"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.integrador);
    // SOPTRANS is rewritten with only operation 1001, whose INTEGRADOR is the case's value.
    ErpTableWriter("SOPTRANS", empresa_.Path()).Row({{"NO_LAN", 1001}, {"INTEGRADOR", caso.integrador}}).Write();
    Prepara("1001", "1", "EMPRESA");
    // The company provider and token are reset because CarregaIntegradorCIOT changes them, and the
    // previous case would otherwise carry over.
    janela_->eIntegraCIOT = TIntegraCIOT::eFrete;
    TokenCIOT = "EMPRESA";
    CarregaIntegradorCIOT(*janela_, *dm_);
    EXPECT_EQ(janela_->eIntegraCIOT, caso.provedor);
    EXPECT_EQ(janela_->eTipoEnvioCIOT, caso.ailog);
    EXPECT_EQ(janela_->eTipoEnvioANTT, caso.antt);
    EXPECT_EQ(TokenCIOT, caso.token);
  }
}

TEST_F(OperacaoCiot, AProviderNumberThatIsNoNumberIsAnErrorNotTheCompanyProvider) {
  // "X1" cannot be read as a row number, so the load throws and the provider set before stays
  // unchanged.
  ErpTableWriter("SOPTRANS", empresa_.Path()).Row({{"NO_LAN", 1001}, {"INTEGRADOR", "X1"}}).Write();
  Prepara("1001", "1", "EMPRESA");
  janela_->eIntegraCIOT = TIntegraCIOT::eFrete;
  EXPECT_THROW(CarregaIntegradorCIOT(*janela_, *dm_), platform::Exception);
  EXPECT_EQ(janela_->eIntegraCIOT, TIntegraCIOT::eFrete);
}

TEST_F(OperacaoCiot, LocatingAnOperationThatIsNotThereSaysSo) {
  // A number with no row, a non-numeric one and an empty one all give the same message quoting the
  // argument as typed.
  for (const char* numero : {"999", "abc", ""}) {
    Prepara(numero, "1", "EMPRESA");
    EXPECT_FALSE(LocalizaOperacaoTransporte(*janela_, *dm_)) << numero;
    EXPECT_EQ(Linhas(janela_->MemoDados),
              std::string("Registro de Operação de transporte ") + numero + " não localizado.");
  }
  Prepara("1001", "1", "EMPRESA");
  EXPECT_TRUE(LocalizaOperacaoTransporte(*janela_, *dm_));
  // When found, adst_SOPTRANS is left positioned on the operation's row.
  EXPECT_EQ(dm_->adst_SOPTRANS.FieldByName("NO_LAN").AsInteger(), 1001);
}

}  // namespace
}  // namespace quenlo
