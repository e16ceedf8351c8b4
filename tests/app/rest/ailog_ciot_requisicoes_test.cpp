// The Ailog CIOT client's requests, built from real ERP tables read through
// the client's own operation and payment queries.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/rest/ailog_ciot_api.h"
#include "platform/clock/clock.h"
#include "platform/db/connection.h"
#include "tests/app/rest/ciot_tabelas_teste.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using Json = nlohmann::ordered_json;
using platform::DateTime;
using testing::CriaTabelasCiot;
using testing::TabelasCiot;
using testing::TempDir;

// The tables of one operation, opened through the client's queries.
class OperacaoAilog {
 public:
  // Builds the CIOT tables in a fresh temporary folder, with any columns in tabelas overriding the
  // defaults, then connects and runs both client queries for operation 1001. Each query returns an
  // empty string on success and message text otherwise, so any non-empty result fails the test
  // that made the object.
  explicit OperacaoAilog(const TabelasCiot& tabelas = {}) {
    CriaTabelasCiot(pasta_.Path(), tabelas);
    conexao_ = std::make_unique<platform::db::Connection>(pasta_.Path());
    conexao_->Connect();
    operacao_ = std::make_unique<platform::db::Query>(*conexao_);
    pagamentos_ = std::make_unique<platform::db::Query>(*conexao_);
    EXPECT_EQ(TAilogCiotApiV3::ExecutaSQLEmitirCIOTAiLog(*operacao_, "1001"), "");
    EXPECT_EQ(TAilogCiotApiV3::ExecutaSQLFormasPagamentoCIOT(*pagamentos_, "1001"), "");
  }
  platform::db::Query& Operacao() { return *operacao_; }
  platform::db::Query& Pagamentos() { return *pagamentos_; }
  // Parses the emit request built from the queries as they stand now, so a test that moves or
  // closes Pagamentos() first sees the effect in the result.
  Json Emissao() { return Json::parse(TAilogCiotApiV3::JsonExemploEmitirCiot(Operacao(), Pagamentos())); }

 private:
  // Members are destroyed in reverse order, so the queries go before the connection and the
  // connection goes before pasta_.
  TempDir pasta_;
  std::unique_ptr<platform::db::Connection> conexao_;
  std::unique_ptr<platform::db::Query> operacao_, pagamentos_;
};

// Makes a manual clock the platform default for this object's lifetime, so date-dependent code
// sees a fixed instant. The destructor sets the default to nullptr rather than restoring an
// earlier clock, so these should not be nested.
class RelogioFixo {
 public:
  RelogioFixo() { platform::SetDefaultClock(&relogio_); }
  ~RelogioFixo() { platform::SetDefaultClock(nullptr); }

 private:
  // Initialized before the constructor body runs, so SetDefaultClock always receives a pointer to
  // a live clock.
  platform::ManualClock relogio_{DateTime::Encode(2027, 1, 5, 10, 0, 0)};
};

// Builds an expected origin or destination by pasting the arguments into JSON text, so they must
// not contain quotes or backslashes. The member order is cep, cidade, latLng. Order matters
// because ordered_json equality compares members in insertion order.
Json Local(const char* cep, const char* pais, const char* uf, const char* cidade, const char* ibge) {
  return Json::parse(std::string(R"({"cep":")") + cep + R"(","cidade":{"pais":")" + pais +
                     R"(","uf":")" + uf + R"(","cidade":")" + cidade + R"(","codigoIbge":")" + ibge +
                     R"("},"latLng":{"latitude":0,"longitude":0}})");
}

TEST(AilogRequisicoes, EmitRequestCarriesEveryPartInOrder) {
  OperacaoAilog operacao;
  // Raw text is kept so the layout and escaping checks below can run on it as well as on the
  // parsed value.
  const std::string texto = TAilogCiotApiV3::JsonExemploEmitirCiot(operacao.Operacao(), operacao.Pagamentos());

  // Members are assigned in the order the request must carry them, so the equality below checks
  // order as well as values.
  Json esperado = Json::object();
  esperado["codigoCliente"] = "000001";
  esperado["idViagemCliente"] = "1001";
  esperado["tipoOperacao"] = "CARGA_LOTACAO";
  esperado["valorFrete"] = 5200;
  esperado["dataInicio"] = "14/12/2026";
  esperado["dataFim"] = "16/12/2026";
  esperado["contratado"] = Json::parse(R"({"documento":"12345678909","nome":"JOSE DA SILVA","rntrc":"012345678"})");
  esperado["contratante"] = Json::parse(R"({"documento":"33444555000172","nome":"COMÉRCIO EXEMPLO LTDA"})");
  esperado["destinatario"] = Json::parse(R"({"documento":"44555666000110","nome":"INDUSTRIA MODELO SA"})");
  esperado["veiculos"] = Json::parse(R"([{"placa":"ABC1D23","rntrc":"012345678","numeroEixos":3}])");
  esperado["carga"] = Json::parse(R"({"codigoNatureza":"0001","codigoTipoCarga":"GRANEL_SOLIDO","peso":12000.5})");
  Json viagem = Json::object();
  viagem["origem"] = Local("01001-000", "Brasil", "SP", "SÃO PAULO", "3550308");
  viagem["destino"] = Local("30110000", "Argentina", "MG", "BELO HORIZONTE", "3106200");
  viagem["distanciaPercorrida"] = 435;
  viagem["quantidade"] = 1;
  esperado["viagens"] = Json::array({viagem});
  esperado["indicadorOperacional"] = Json::parse(
      R"({"composicaoVeicular":false,"retornoVazio":false,"veiculoAltoDesempenho":true})");
  esperado["parcelasPagamento"] = Json::parse(
      R"([{"documentoCreditado":"98765432100","formaPagamento":"PARCELADO","tipoPagamento":"CONTA_CORRENTE",)"
      R"("numeroParcela":2,"valorParcela":2600.25,"dataVencimentoParcela":"20/12/2026",)"
      R"("codigoInstituicaoFinanceira":"001","numeroAgencia":"12345","numeroConta":"56789-0"}])");
  // The raw request is streamed on failure, so a mismatch in order or value shows the full text.
  EXPECT_EQ(Json::parse(texto), esperado) << texto;

  // Pretty-printed with two blanks, characters beyond ASCII escaped.
  EXPECT_NE(texto.find("\n  \"codigoCliente\": \"000001\",\n"), std::string::npos) << texto;
  EXPECT_NE(texto.find("S\\u00c3O PAULO"), std::string::npos) << texto;
  // Where char is signed, any byte of 0x80 or above is negative, so this rejects non-ASCII bytes
  // as well as NUL.
  EXPECT_TRUE(std::all_of(texto.begin(), texto.end(), [](char c) { return c > 0; }));
}

TEST(AilogRequisicoes, TripTypeDecidesCargoTripsAndIndicators) {
  struct Caso {
    const char* tipoViagem;
    const char* tipoOperacaoColuna;  // nullptr: row without the column
    const char* tipoOperacao;
    // In the emit request, viagens is present exactly when carga is, so the carga flag also serves
    // as the expectation for viagens.
    bool carga, fracionada, indicador, viagensNoEncerramento;
  };
  // Only trip type 1 adds indicadorOperacional and drops viagens from the close request. Types 0
  // and 7 give the same result, so an unlisted code behaves like 0.
  const Caso casos[] = {
      {"0", nullptr, "CARGA_LOTACAO", false, false, false, true},
      {"1", nullptr, "CARGA_LOTACAO", true, false, true, false},
      {"2", nullptr, "CARGA_FRACIONADA", true, true, false, true},
      {"3", nullptr, "TAC_AGREGADO", true, false, false, true},
      {"7", nullptr, "CARGA_LOTACAO", false, false, false, true},
  };
  for (const Caso& caso : casos) {
    // Each case builds its own tables, so an override never leaks into the next case.
    OperacaoAilog operacao(TabelasCiot{.operacao = {{"TIPOVIAG", caso.tipoViagem}}});
    const Json emissao = operacao.Emissao();
    // The trace starts after construction, so a query failure inside the constructor is reported
    // without the trip type.
    SCOPED_TRACE(caso.tipoViagem);
    EXPECT_EQ(emissao["tipoOperacao"], caso.tipoOperacao);
    EXPECT_EQ(emissao.contains("carga"), caso.carga);
    EXPECT_EQ(emissao.contains("viagens"), caso.carga);
    EXPECT_EQ(emissao.contains("indicadorOperacional"), caso.indicador);
    if (caso.carga) {
      EXPECT_EQ(emissao["carga"].contains("contratantesCargaFracionada"), caso.fracionada);
    }
    if (caso.fracionada) {
      // For fractional loads, the contracting party is listed again with the same document and
      // name as the default contratante.
      EXPECT_EQ(emissao["carga"]["contratantesCargaFracionada"],
                Json::parse(R"([{"documento":"33444555000172","nome":"COMÉRCIO EXEMPLO LTDA"}])"));
    }
    // The close request is built from the operation query alone and contains carga for every trip
    // type.
    const Json encerramento = Json::parse(TAilogCiotApiV3::JsonExemploEncerrarCiot(operacao.Operacao()));
    EXPECT_EQ(encerramento.contains("viagens"), caso.viagensNoEncerramento);
    EXPECT_TRUE(encerramento.contains("carga"));
  }
}

TEST(AilogRequisicoes, VehiclesWithoutPlateAreSkipped) {
  // Slot 3 has no plate and is skipped. Plates lose their hyphen and RNTRC values lose their dot.
  // A missing RNTRC becomes an empty string and a missing axle count becomes 0.
  OperacaoAilog operacao(TabelasCiot{.operacao = {{"PLACA2", "XYZ-9876"}, {"NO_EIXOS2", 2},
                                                  {"PLACA4", "KKK1A11"}, {"RNTRC4", "99.888"}}});
  EXPECT_EQ(operacao.Emissao()["veiculos"],
            Json::parse(R"([{"placa":"ABC1D23","rntrc":"012345678","numeroEixos":3},)"
                        R"({"placa":"XYZ9876","rntrc":"","numeroEixos":2},)"
                        R"({"placa":"KKK1A11","rntrc":"99888","numeroEixos":0}])"));
  // The fleet request lists the same plates in the same normalized form and order.
  const Json frota = Json::parse(TAilogCiotApiV3::JsonExemploConsultarFrotaTransportador(operacao.Operacao()));
  EXPECT_EQ(frota["placas"], Json::parse(R"(["ABC1D23","XYZ9876","KKK1A11"])"));
}

TEST(AilogRequisicoes, PaymentKindDecidesBankAndPixMembers) {
  struct Caso {
    const char* tppagto;
    const char* indPag;
    const char* esperado;
  };
  // TPPAGTO is matched after trimming and ignoring case, so " pix " gives PIX and "poupanca" gives
  // CONTA_POUPANCA, while the unknown DOC falls to OUTROS. IND_PAG 0 gives A_VISTA and 1 gives
  // PARCELADO. PIX carries its key and identifier and no bank members, OUTROS carries no extras,
  // and codigoPagamento is the last member in every case.
  const Caso casos[] = {
      {" pix ", "0",
       R"({"documentoCreditado":"98765432100","formaPagamento":"A_VISTA","tipoPagamento":"PIX",)"
       R"("numeroParcela":2,"valorParcela":2600.25,"dataVencimentoParcela":"20/12/2026",)"
       R"("codigoPagamento":"PG1","chavePix":"chave@pix","identificadorPix":"ID1"})"},
      {"DOC", "1",
       R"({"documentoCreditado":"98765432100","formaPagamento":"PARCELADO","tipoPagamento":"OUTROS",)"
       R"("numeroParcela":2,"valorParcela":2600.25,"dataVencimentoParcela":"20/12/2026","codigoPagamento":"PG1"})"},
      // IPEF names the institution and the account, never the branch.
      {"IPEF", "1",
       R"({"documentoCreditado":"98765432100","formaPagamento":"PARCELADO","tipoPagamento":"IPEF",)"
       R"("numeroParcela":2,"valorParcela":2600.25,"dataVencimentoParcela":"20/12/2026",)"
       R"("codigoInstituicaoFinanceira":"001","numeroConta":"56789-0","codigoPagamento":"PG1"})"},
      {"poupanca", "1",
       R"({"documentoCreditado":"98765432100","formaPagamento":"PARCELADO","tipoPagamento":"CONTA_POUPANCA",)"
       R"("numeroParcela":2,"valorParcela":2600.25,"dataVencimentoParcela":"20/12/2026",)"
       R"("codigoInstituicaoFinanceira":"001","numeroAgencia":"12345","numeroConta":"56789-0","codigoPagamento":"PG1"})"},
  };
  for (const Caso& caso : casos) {
    OperacaoAilog operacao(TabelasCiot{
        .pagamentos = {{{"TPPAGTO", caso.tppagto}, {"IND_PAG", caso.indPag}, {"COD_PGTO", "PG1"}}}});
    EXPECT_EQ(operacao.Emissao()["parcelasPagamento"], Json::array({Json::parse(caso.esperado)}))
        << caso.tppagto;
  }
}

TEST(AilogRequisicoes, PaymentsAreWalkedFirstToLastAndThePositionIsKept) {
  OperacaoAilog operacao(TabelasCiot{.pagamentos = {{{"NUM_PAR", 1}}, {{"NUM_PAR", 2}}, {{"NUM_PAR", 3}}}});
  // Starting from the second row shows that the client rewinds before walking the rows and
  // afterwards returns to where the caller left the cursor.
  operacao.Pagamentos().Next();  // on the second row
  const Json parcelas = operacao.Emissao()["parcelasPagamento"];
  ASSERT_EQ(parcelas.size(), 3u);
  for (int n = 0; n < 3; ++n) EXPECT_EQ(parcelas[n]["numeroParcela"], n + 1);
  // RecNo counts from 1, so 2 is the row selected above.
  EXPECT_EQ(operacao.Pagamentos().RecNo(), 2);

  operacao.Pagamentos().Close();  // a closed payment dataset gives no instalments
  EXPECT_EQ(operacao.Emissao()["parcelasPagamento"], Json::array());
}

TEST(AilogRequisicoes, OtherActionsRequests) {
  // Must exist before casos is built, because the consult for the empty operation takes its year
  // from the current date while the requests are generated.
  RelogioFixo relogio;
  OperacaoAilog vazia;
  OperacaoAilog preenchida(TabelasCiot{.operacao = {{"COD_CIOT", "123456789012"},
                                                    {"PROTOCOLO", "P-77"},
                                                    {"DT_EMISSAO", "15/03/2025"},
                                                    {"MOT_CAN", "Erro de digitação"}}});
  struct Caso {
    const char* nome;
    std::string obtido;
    const char* esperado;
  };
  const Caso casos[] = {
      {"cancel", TAilogCiotApiV3::JsonExemploCancelarCiot(preenchida.Operacao()),
       R"({"idOperacaoTransporte":"123456789012","motivo":"Erro de digitação"})"},
      {"consult", TAilogCiotApiV3::JsonExemploConsultarCiot(preenchida.Operacao()),
       R"({"idOperacaoTransporte":"123456789012","protocolo":"P-77","anoDeclaracao":2025})"},
      // Nothing emitted yet: the year is this year, never the zero date's 1899.
      {"consult without date", TAilogCiotApiV3::JsonExemploConsultarCiot(vazia.Operacao()),
       R"({"idOperacaoTransporte":"","protocolo":"","anoDeclaracao":2027})"},
      {"transporter", TAilogCiotApiV3::JsonExemploConsultarSituacaoTransportador(vazia.Operacao()),
       R"({"documento":"123.456.789-09","documentoInteressado":"33.444.555/0001-72","rntrc":"012345678"})"},
      {"rectify", TAilogCiotApiV3::JsonExemploRetificarCiot(preenchida.Operacao()), nullptr},
  };
  for (const Caso& caso : casos) {
    if (caso.esperado) {
      EXPECT_EQ(Json::parse(caso.obtido), Json::parse(caso.esperado)) << caso.nome;
    }
  }
  // Index 4 is the rectify case, so reordering casos breaks this line.
  const Json retifica = Json::parse(casos[4].obtido);
  std::vector<std::string> membros;
  // items() on ordered_json yields members in insertion order, so this collects the request's
  // actual member order.
  for (const auto& [chave, valor] : retifica.items()) membros.push_back(chave);
  EXPECT_EQ(membros, (std::vector<std::string>{"idOperacaoTransporte", "dataFim", "valorFrete", "carga", "viagens"}));
  // dataFim comes from the default operation row, because preenchida does not override it.
  EXPECT_EQ(retifica["dataFim"], "16/12/2026");
}

TEST(AilogRequisicoes, QueriesReportMissingRowsAsText) {
  // Uses a bare query instead of OperacaoAilog, so the constructor's expectations of success do
  // not apply.
  TempDir pasta;
  CriaTabelasCiot(pasta.Path());
  platform::db::Connection conexao(pasta.Path());
  conexao.Connect();
  platform::db::Query consulta(conexao);
  // The two messages differ in accents and wording and are compared exactly.
  EXPECT_EQ(TAilogCiotApiV3::ExecutaSQLEmitirCIOTAiLog(consulta, "999"),
            "Operacao de transporte 999 nao encontrada!");
  EXPECT_EQ(TAilogCiotApiV3::ExecutaSQLFormasPagamentoCIOT(consulta, "999"),
            "Pagamento da Operação de transporte 999 não encontrado!");

  // Removing the table file before connecting makes the emit query fail. Only the table name in
  // the message is checked, not its wording.
  std::filesystem::remove(pasta / "CLIENTES.DBF");
  platform::db::Connection semClientes(pasta.Path());
  semClientes.Connect();
  platform::db::Query consultaSemClientes(semClientes);
  const std::string erro = TAilogCiotApiV3::ExecutaSQLEmitirCIOTAiLog(consultaSemClientes, "1001");
  EXPECT_NE(erro.find("CLIENTES"), std::string::npos) << erro;
}

}  // namespace
}  // namespace quenlo
