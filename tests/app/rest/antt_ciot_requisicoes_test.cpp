// The ANTT CIOT client's line-built requests, from real ERP tables read
// through the client's own queries.
#include <sys/stat.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/rest/antt_ciot_api.h"
#include "platform/clock/clock.h"
#include "platform/db/connection.h"
#include "tests/app/rest/ciot_tabelas_teste.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using platform::DateTime;
using testing::CriaTabelasCiot;
using testing::TabelasCiot;
using testing::TempDir;

// Installs a ManualClock, fixed at the instant encoded below, as the process default for as long
// as the object lives. Anything the client stamps with the current time, such as DataDeclaracao or
// a year taken from the clock, then comes out the same on every run.
class RelogioFixo {
 public:
  RelogioFixo() { platform::SetDefaultClock(&relogio_); }
  // Setting nullptr on destruction keeps later code from reading this object's clock after the
  // object has gone.
  ~RelogioFixo() { platform::SetDefaultClock(nullptr); }

 private:
  platform::ManualClock relogio_{DateTime::Encode(2027, 1, 5, 10, 0, 0)};
};

// Builds the ERP tables in its own temporary folder, connects to that folder and opens the three
// queries the declaration tests need through the client's own SQL functions. Each of those
// functions returns an empty string when it found its row, so the EXPECT_EQs below flag a missing
// row at construction.
class OperacaoAntt {
 public:
  explicit OperacaoAntt(const TabelasCiot& tabelas = {}) {
    // The tables are written before the connection opens the folder.
    CriaTabelasCiot(pasta_.Path(), tabelas);
    conexao_ = std::make_unique<platform::db::Connection>(pasta_.Path());
    conexao_->Connect();
    operacao_ = std::make_unique<platform::db::Query>(*conexao_);
    pagamentos_ = std::make_unique<platform::db::Query>(*conexao_);
    transportador_ = std::make_unique<platform::db::Query>(*conexao_);
    // Operation 1001 matches NO_LAN, NO_REG and COD_REG in the default SOPTRANS and SOPTPAG rows,
    // and carrier 000001 matches CODIGO_TRA in SIESTTRA.
    EXPECT_EQ(TAnttCiotApi::ExecutaSQLEmitirCIOTANTT(*operacao_, "1001"), "");
    EXPECT_EQ(TAnttCiotApi::ExecutaSQLFormasPagamentoCIOTANTT(*pagamentos_, "1001"), "");
    EXPECT_EQ(TAnttCiotApi::ExecutaSQLTransportador(*transportador_, "000001"), "");
  }
  const TempDir& Pasta() const { return pasta_; }
  platform::db::Connection& Conexao() { return *conexao_; }
  platform::db::Query& Operacao() { return *operacao_; }
  platform::db::Query& Pagamentos() { return *pagamentos_; }
  platform::db::Query& Transportador() { return *transportador_; }
  // Builds the transport declaration from the operation and payment queries only; the carrier
  // query is not passed.
  std::string Declaracao() {
    return TAnttCiotApi::JsonExemploDeclaracaoOperacaoTransporte(Operacao(), Pagamentos());
  }

 private:
  // Declared first so it is destroyed last: the queries and the connection are released before the
  // temporary folder they read goes away.
  TempDir pasta_;
  std::unique_ptr<platform::db::Connection> conexao_;
  std::unique_ptr<platform::db::Query> operacao_, pagamentos_, transportador_;
};

// Appends CRLF after each line; with quebraFinal false the last two characters are dropped, so
// {"{", "}"} gives "{\r\n}\r\n" with true and "{\r\n}" with false.
std::string Linhas(std::initializer_list<const char*> linhas, bool quebraFinal) {
  std::string texto;
  for (const char* linha : linhas) texto += std::string(linha) + "\r\n";
  if (!quebraFinal) texto.resize(texto.size() - 2);
  return texto;
}

TEST(AnttRequisicoes, DeclarationIsWrittenLineByLine) {
  RelogioFixo relogio;
  // The spaces around the CIOT number show that it is trimmed and written as a bare number, not a
  // string.
  OperacaoAntt operacao(TabelasCiot{.operacao = {{"COD_CIOT", " 123456789012 "}}});
  // Every value is traced from the default rows. Punctuation is stripped from documents, postcode
  // and plate ("123.456.789-09" becomes "12345678909", "ABC-1D23" becomes "ABC1D23"). A freight of
  // 5200.0 is written "5200.00", a weight of 12000.5 becomes "12001" and a distance of 434.5
  // becomes 435. The payment row's "cc" gives TipoPagamento 5, DataDeclaracao is the fixed clock's
  // instant, and the text ends with a line break.
  EXPECT_EQ(operacao.Declaracao(),
            Linhas({"{",
                    "  \"IdOperacaoTransporte\": 123456789012,",
                    "  \"TipoOperacao\": 1,",
                    "  \"CpfCnpjContratado\": \"12345678909\",",
                    "  \"RNTRCContratado\": \"012345678\",",
                    "  \"CpfCnpjContratante\": \"33444555000172\",",
                    "  \"CpfCnpjDestinatario\": \"44555666000110\",",
                    "  \"ValorFrete\": \"5200.00\",",
                    "  \"DataDeclaracao\": \"2027-01-05T10:00:00\",",
                    "  \"IndContingencia\": \"false\",",
                    "  \"DataInicioViagem\": \"2026-12-14\",",
                    "  \"DataFimViagem\": \"2026-12-16\",",
                    "  \"Veiculos\": [",
                    "    {",
                    "      \"Placa\": \"ABC1D23\",",
                    "      \"RNTRC\": \"012345678\",",
                    "      \"NumeroEixos\": \"3\"",
                    "    }",
                    "  ],",
                    "  \"OrigemDestino\": [",
                    "    {",
                    "      \"Origem\": {",
                    "        \"CodigoMunicipioOrigem\": \"3550308\",",
                    "        \"CepOrigem\": \"01001000\"",
                    "      },",
                    "      \"Destino\": {",
                    "        \"CodigoMunicipioDestino\": \"3106200\",",
                    "        \"CepDestino\": \"30110000\"",
                    "      },",
                    "      \"DistanciaPercorrida\": 435",
                    "    }",
                    "  ],",
                    "  \"DadosCarga\": {",
                    "    \"CodigoNaturezaCarga\": \"1\",",
                    "    \"PesoCarga\": \"12001\",",
                    "    \"CodigoTipoCarga\": \"1\"",
                    "  },",
                    "  \"InfPagamento\": [",
                    "    {",
                    "      \"TipoPagamento\": 5,",
                    "      \"CpfCnpjCreditado\": \"98765432100\",",
                    "      \"IndPagamento\": \"1\",",
                    "      \"NumeroParcela\": \"2\",",
                    "      \"DataVencimento\": \"2026-12-20\",",
                    "      \"ValorParcela\": \"2600.25\"",
                    "    }",
                    "  ],",
                    "  \"InfIndicadoresOperacionais\": {",
                    "    \"IndAltoDesempenho\": \"false\",",
                    "    \"IndRetornoVazio\": \"false\",",
                    "    \"ComposicaoVeicular\": \"false\"",
                    "  }",
                    "}"},
                   true));
}

// For each TIPOVIAG the declaration includes or leaves out the recipient, the route and cargo
// blocks, the fractioned-cargo contractors and the operational indicators. It must still parse as
// JSON, so the commas between the blocks that remain have to stay right.
TEST(AnttRequisicoes, TripTypeDecidesTheOptionalBlocks) {
  struct Caso {
    const char* tipo;
    bool destinatario, origemDestino, fracionada, indicadores;
    const char* fimPagamentos;  // the line closing "InfPagamento"
  };
  // Only type 1 has a block after InfPagamento, so only there is that array closed with "],". Type
  // 2 adds ContratantesCargFrac, type 3 drops the recipient and the route, and type 0 keeps just
  // the recipient.
  const Caso casos[] = {
      {"1", true, true, false, true, "\r\n  ],\r\n"},
      {"2", true, true, true, false, "\r\n  ]\r\n"},
      {"3", false, false, false, false, "\r\n  ]\r\n"},
      {"0", true, false, false, false, "\r\n  ]\r\n"},
  };
  for (const Caso& caso : casos) {
    // A CIOT number is set so the declaration does not have to ask the generator for one.
    OperacaoAntt operacao(TabelasCiot{.operacao = {{"TIPOVIAG", caso.tipo}, {"COD_CIOT", "1"}}});
    const std::string texto = operacao.Declaracao();
    SCOPED_TRACE(caso.tipo);
    EXPECT_EQ(texto.find("CpfCnpjDestinatario") != std::string::npos, caso.destinatario);
    EXPECT_EQ(texto.find("\"OrigemDestino\"") != std::string::npos, caso.origemDestino);
    // DadosCarga is expected exactly where OrigemDestino is, so the case table reuses that flag.
    EXPECT_EQ(texto.find("\"DadosCarga\"") != std::string::npos, caso.origemDestino);
    // The fractioned-cargo list holds the contractor's document from DOCCONTA with its punctuation
    // removed.
    EXPECT_EQ(texto.find("\"ContratantesCargFrac\": [\r\n      \"33444555000172\"\r\n    ]") !=
                  std::string::npos,
              caso.fracionada);
    EXPECT_EQ(texto.find("InfIndicadoresOperacionais") != std::string::npos, caso.indicadores);
    EXPECT_NE(texto.find(caso.fimPagamentos), std::string::npos);
    EXPECT_TRUE(nlohmann::json::accept(texto));
  }
}

// Vehicle slots after the first are written only when their plate is set. Slot 2 is empty and
// skipped. Slot 3 follows the first vehicle with its plate stripped to "DEF4567", an empty RNTRC
// and 2 axles, and the array closes right after it.
TEST(AnttRequisicoes, OnlyVehiclesWithAPlateFollowTheFirst) {
  OperacaoAntt operacao(TabelasCiot{.operacao = {{"COD_CIOT", "1"}, {"PLACA3", "DEF-4567"}, {"NO_EIXOS3", 2}}});
  const std::string texto = operacao.Declaracao();
  EXPECT_NE(texto.find("      \"NumeroEixos\": \"3\"\r\n    },\r\n    {\r\n      \"Placa\": \"DEF4567\",\r\n"
                       "      \"RNTRC\": \"\",\r\n      \"NumeroEixos\": \"2\"\r\n    }\r\n  ],"),
            std::string::npos)
      << texto;
}

// Each TPPAGTO yields its own set of keys: PIX carries the Pix key and identifier, CONTA_CORRENTE
// the bank, agency and account, and IPEF the bank and account without an agency.
TEST(AnttRequisicoes, PaymentObjectsByKind) {
  struct Caso {
    const char* tppagto;
    const char* indPag;
    const char* esperado;
  };
  // AGENCIA "1234-5" is reduced to the digits "12345", while CONTA " 56789-0 " is only trimmed to
  // "56789-0". For IPEF an empty IND_PAG is written as "0".
  const Caso casos[] = {
      {"PIX", "0",
       "    {\r\n      \"TipoPagamento\": 6,\r\n      \"CpfCnpjCreditado\": \"98765432100\",\r\n"
       "      \"ChavePix\": \"chave@pix\",\r\n      \"CodigoPagamento\": \"PG1\",\r\n"
       "      \"IdentificadorPix\": \"ID1\",\r\n      \"IndPagamento\": \"0\"\r\n    }\r\n"},
      {"CONTA_CORRENTE", "0",
       "    {\r\n      \"TipoPagamento\": 2,\r\n      \"CodigoInstituicaoFinanceira\": \"001\",\r\n"
       "      \"NumeroAgencia\": \"12345\",\r\n      \"NumeroConta\": \"56789-0\",\r\n"
       "      \"CpfCnpjCreditado\": \"98765432100\",\r\n      \"CodigoPagamento\": \"PG1\",\r\n"
       "      \"IndPagamento\": \"0\"\r\n    }\r\n"},
      {"IPEF", "", 
       "    {\r\n      \"TipoPagamento\": 1,\r\n      \"CodigoInstituicaoFinanceira\": \"001\",\r\n"
       "      \"NumeroConta\": \"56789-0\",\r\n      \"CpfCnpjCreditado\": \"98765432100\",\r\n"
       "      \"CodigoPagamento\": \"PG1\",\r\n      \"IndPagamento\": \"0\"\r\n    }\r\n"},
  };
  for (const Caso& caso : casos) {
    // The single payment row overrides only the kind, the payment indicator and the payment code;
    // every other column keeps its SOPTPAG default.
    OperacaoAntt operacao(TabelasCiot{
        .operacao = {{"COD_CIOT", "1"}},
        .pagamentos = {{{"TPPAGTO", caso.tppagto}, {"IND_PAG", caso.indPag}, {"COD_PGTO", "PG1"}}}});
    const std::string texto = operacao.Declaracao();
    EXPECT_NE(texto.find(caso.esperado), std::string::npos) << caso.tppagto << "\n" << texto;
  }
}

// A quote in the account would, if copied as is, close the string and add a key "X" to the
// payment. Parsing the result and reading the values back checks that quotes and backslashes are
// escaped.
TEST(AnttRequisicoes, TextValuesAreEscapedSoTheyCantBreakTheRequest) {
  OperacaoAntt operacao(TabelasCiot{.operacao = {{"COD_CIOT", "1"}},
                                    .pagamentos = {{{"TPPAGTO", "CONTA_CORRENTE"},
                                                    {"CONTA", "12\",\"X\":\"1"},
                                                    {"COD_PGTO", "A\\B"}}}});
  const std::string texto = operacao.Declaracao();
  const auto json = nlohmann::ordered_json::parse(texto);
  const auto& pagamento = json["InfPagamento"][0];
  EXPECT_EQ(pagamento["NumeroConta"], "12\",\"X\":\"1");
  EXPECT_EQ(pagamento["CodigoPagamento"], "A\\B");
  EXPECT_FALSE(pagamento.contains("X"));
}

// With no COD_CIOT in the operation row, the declaration runs the wrapper, and the number the
// wrapper prints after "CIOT: " becomes IdOperacaoTransporte.
TEST(AnttRequisicoes, MissingCiotNumberComesFromTheGenerator) {
  OperacaoAntt operacao;
  const std::string gerador = operacao.Pasta() / "WrapperCIOT.exe";
  // The script records its second argument in arg.txt beside itself and prints a CIOT line on
  // standard output.
  testing::WriteFileBytes(gerador, "#!/bin/sh\nprintf '%s' \"$2\" > \"$(dirname \"$0\")/arg.txt\"\necho 'CIOT: 555666777888'\n");
  ::chmod(gerador.c_str(), 0755);
  testing::WriteFileBytes(operacao.Pasta() / "g.dll", "lib");
  // Given with punctuation so the last check can show that the wrapper receives digits only.
  AnttCnpjInteressado = "11.222.333/0001-81";
  AnttCaminhoWrapper = gerador;
  AnttCaminhoDllGerador = operacao.Pasta() / "g.dll";
  const std::string texto = operacao.Declaracao();
  // The path globals are cleared so later tests in the process do not start the script.
  AnttCaminhoWrapper.clear();
  AnttCaminhoDllGerador.clear();
  const std::string inicio = "{\r\n  \"IdOperacaoTransporte\": 555666777888,\r\n";
  EXPECT_EQ(texto.substr(0, inicio.size()), inicio);
  // "11.222.333/0001-81" reaches the wrapper as "11222333000181".
  EXPECT_EQ(testing::ReadFileBytes(operacao.Pasta() / "arg.txt"), "11222333000181");
}

// Each case opens its own query with the given SQL, so the closing text depends on which columns
// the query brings. Type 1 writes PesoTotalCarga with two decimals ("12000.50", where the
// declaration rounds the same weight to "12001"). Type 3 writes the route with QtdViagens 2, and
// the protocol is trimmed from " PROT-1 ".
TEST(AnttRequisicoes, ClosingByTripType) {
  struct Caso {
    std::string sql;
    const char* tipo;
    std::string esperado;
  };
  const Caso casos[] = {
      {"SELECT * FROM SOPTRANS", "1",
       Linhas({"{", "  \"CodigoIdentificacaoOperacao\": \"PROT-1\",", "  \"DadosCarga\": {",
               "    \"PesoTotalCarga\": \"12000.50\"", "  }", "}"},
              true)},
      {"SELECT * FROM SOPTRANS", "3",
       Linhas({"{", "  \"CodigoIdentificacaoOperacao\": \"PROT-1\",", "  \"OrigemDestino\": [", "    {",
               "      \"Origem\": {", "        \"CodigoMunicipioOrigem\": \"3550308\",",
               "        \"CepOrigem\": \"01001000\"", "      },", "      \"Destino\": {",
               "        \"CodigoMunicipioDestino\": \"3106200\",", "        \"CepDestino\": \"30110000\"",
               "      },", "      \"DistanciaPercorrida\": 435,", "      \"QtdViagens\": 2", "    }", "  ]",
               "}"},
              true)},
      // Neither the trip type nor the protocol selected: type 0, empty code.
      {"SELECT NO_LAN FROM SOPTRANS", "3", Linhas({"{", "  \"CodigoIdentificacaoOperacao\": \"\"", "}"}, true)},
  };
  for (const Caso& caso : casos) {
    OperacaoAntt operacao(TabelasCiot{.operacao = {{"TIPOVIAG", caso.tipo}, {"PROTOCOLO", " PROT-1 "}}});
    platform::db::Query consulta(operacao.Conexao());
    consulta.SetSql(caso.sql);
    consulta.Open();
    EXPECT_EQ(TAnttCiotApi::JsonExemploEncerramentoOperacaoTransporte(consulta), caso.esperado) << caso.sql;
  }
}

// Consult requests keep only the digits of the CIOT number ("1234-5678" becomes "12345678") and
// take AnoDeclaracao from DT_EMISSAO when the query brings it. The third case selects only
// COD_CIOT, so the year is the fixed clock's, 2027.
TEST(AnttRequisicoes, ConsultCancelAndTransporterTexts) {
  RelogioFixo relogio;
  struct Caso {
    TabelasCiot tabelas;
    std::string sql;
    const char* esperado;
  };
  const Caso casos[] = {
      {{.operacao = {{"COD_CIOT", "1234-5678"}, {"DT_EMISSAO", "15/03/2025"}}}, "SELECT * FROM SOPTRANS",
       "{\r\n  \"CodigoIdentificacaoOperacao\": \"12345678\",\r\n  \"AnoDeclaracao\": 2025\r\n}\r\n"},
      {{.operacao = {{"COD_CIOT", "9"}}}, "SELECT * FROM SOPTRANS",
       "{\r\n  \"CodigoIdentificacaoOperacao\": \"9\",\r\n  \"AnoDeclaracao\": 2026\r\n}\r\n"},
      {{.operacao = {{"COD_CIOT", "9"}}}, "SELECT COD_CIOT FROM SOPTRANS",
       "{\r\n  \"CodigoIdentificacaoOperacao\": \"9\",\r\n  \"AnoDeclaracao\": 2027\r\n}\r\n"},
  };
  for (const Caso& caso : casos) {
    OperacaoAntt operacao(caso.tabelas);
    platform::db::Query consulta(operacao.Conexao());
    consulta.SetSql(caso.sql);
    consulta.Open();
    EXPECT_EQ(TAnttCiotApi::JsonExemploConsultarCIOTGerado(consulta), caso.esperado);
  }

  // Unlike the consult text, the cancellation and carrier texts end without a line break, and the
  // accented reason passes through unchanged.
  OperacaoAntt operacao(TabelasCiot{.operacao = {{"PROTOCOLO", "P-1"}, {"MOT_CAN", "Erro de digitação"}}});
  EXPECT_EQ(TAnttCiotApi::JsonExemploCancelamentoOperacaoTransporte(operacao.Operacao()),
            "{\r\n  \"CodigoIdentificacaoOperacao\": \"P-1\",\r\n"
            "  \"MotivoCancelamento\": \"Erro de digitação\"\r\n}");
  // The interested party's document comes from this global, not from the tables; the fleet request
  // lists PLACA_TRA from the carrier row.
  AnttCnpjInteressado = "11222333000181";
  EXPECT_EQ(TAnttCiotApi::JsonExemploConsultarSituacaoTransportador(operacao.Transportador()),
            "{\r\n  \"CpfCnpjInteressado\": \"11222333000181\",\r\n  \"CpfCnpjTransportador\": \"12345678909\",\r\n"
            "  \"RNTRCTransportador\": \"012345678\"\r\n}");
  EXPECT_EQ(TAnttCiotApi::JsonExemploConsultarFrotaTransportador(operacao.Transportador()),
            "{\r\n  \"CpfCnpjInteressado\": \"11222333000181\",\r\n  \"CpfCnpjTransportador\": \"12345678909\",\r\n"
            "  \"RNTRCTransportador\": \"012345678\",\r\n  \"Placas\": [\r\n    \"ABC1D23\"\r\n  ]\r\n}");
}

// A query with no matching row makes each SQL function return a message naming the key it looked
// for, rather than throwing.
TEST(AnttRequisicoes, QueriesReportMissingRowsAsText) {
  OperacaoAntt operacao;
  platform::db::Query consulta(operacao.Conexao());
  EXPECT_EQ(TAnttCiotApi::ExecutaSQLEmitirCIOTANTT(consulta, "77"), "Operação de transporte 77 não encontrada!");
  EXPECT_EQ(TAnttCiotApi::ExecutaSQLFormasPagamentoCIOTANTT(consulta, "77"),
            "Pagamento da Operação de transporte 77 não encontrado!");
  EXPECT_EQ(TAnttCiotApi::ExecutaSQLTransportador(consulta, "000077"), "Transportador 000077 não encontrado!");
  // The operation query names the carrier NOME_CONTR and brings the payment columns.
  EXPECT_EQ(operacao.Operacao().FieldByName("NOME_CONTR").AsString(), "JOSE MOTORISTA");
  EXPECT_EQ(operacao.Operacao().FieldByName("TPPAGTO").AsString(), "cc");
}

}  // namespace
}  // namespace quenlo
