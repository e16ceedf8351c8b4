/*
 * Writes the five ERP tables the CIOT client reads into a folder. Every row starts from its
 * table's default values, and the test's columns are laid over them. The defaults link up:
 * operation 1001 in SOPTRANS matches COD_REG in SOPTPAG, its COD_CONTR matches the SIMOTOR driver,
 * COD_CONTRN and COD_DEST match the two CLIENTES rows, and the carrier code matches SIESTTRA.
 */
#include "tests/app/rest/ciot_tabelas_teste.h"

namespace quenlo::testing {

namespace {

using platform::DateTime;
using erp_tables::ErpTableWriter;

// One row per entry of `linhas`: the table's default row with the entry's
// columns put over it.
void Cria(const std::string& pasta, const char* tabela, const ValoresLinha& padrao,
          const std::vector<ValoresLinha>& linhas, const std::map<std::string, int>& larguras = {}) {
  ErpTableWriter escritor(tabela, pasta);
  // Widths are set before any row is added.
  for (const auto& [coluna, largura] : larguras) escritor.WithWidth(coluna, largura);
  for (const ValoresLinha& valores : linhas) {
    // A fresh copy of the defaults is made for each row, so one row's overrides never reach the
    // next.
    ValoresLinha linha = padrao;
    // An override replaces the default of the same column or adds a column the defaults lack.
    for (const auto& [coluna, valor] : valores) linha[coluna] = valor;
    escritor.Row(std::vector<erp_tables::NamedCell>(linha.begin(), linha.end()));
  }
  // Rows are collected first, and the table is written once after all of them.
  escritor.Write();
}

// Documents, postcode and plate as the ERP's users type them, punctuation
// included: the requests must take their digits. Numbers not set are zero.
ValoresLinha OperacaoPadrao() {
  ValoresLinha linha = {
      {"NO_LAN", 1001},
      {"NO_REG", 1001},
      {"TIPO_REG", "1"},
      {"TIPOVIAG", "1"},
      {"DOCCONTR", "123.456.789-09"},
      {"RNTRCCONTR", "012345678"},
      {"COD_CONTR", "000001"},
      {"NOMECONTR", "JOSE DA SILVA"},
      {"COD_CONTRN", "000010"},
      {"DOCCONTA", "33.444.555/0001-72"},
      {"DOCDEST", "44555666000110"},
      {"COD_DEST", "000011"},
      {"CODCARGA", "0001"},
      {"PESO", 12000.5},
      {"DTINI", DateTime::Encode(2026, 12, 14)},
      {"DTFIM", DateTime::Encode(2026, 12, 16)},
      {"DIST", 434.5},
      {"DISTRET", 0.0},
      {"ALTODESEMP", "s"},
      {"FRETERET", "N"},
      {"VLRPED", 0.0},
      {"VLRCOMB", 0.0},
      {"VLRTAR", 0.0},
      {"VLRIMP", 0.0},
      {"VLRFRETE", 5200.0},
      {"QTDTAR", 0},
      {"QTDVIAGENS", 2},
      {"CEPORIG", "01001-000"},
      {"CEPDEST", "30110000"},
      {"CIDORI", "SÃO PAULO"},
      {"UFORI", "SP"},
      {"PAISORI", "1058"},
      {"IBGEORI", "3550308"},
      {"CIDDEST", "BELO HORIZONTE"},
      {"UFDEST", "MG"},
      {"PAISDEST", "639"},
      {"IBGEDEST", "3106200"},
      {"USUARIO", "DEMO"},
      {"OPERADOR", "DEMO"},
      {"COMP_VEIC", "N"},
      {"TIPO_CARGA", "granel_solido"},
      {"PLACA", "ABC-1D23"},
      {"RNTRC", "012345678"},
      {"NO_EIXOS", 3},
  };
  // Axle counts for vehicle slots 2 to 5 are zero; their plates are left unset.
  for (const char* n : {"2", "3", "4", "5"}) linha[std::string("NO_EIXOS") + n] = 0;
  return linha;
}

ValoresLinha ClientePadrao() {
  return {
    {"END_CLI", "AV BRASIL"}, {"NRO_CLI", "10"},       {"BAIRRO_CLI", "CENTRO"}, {"CIDADE_CLI", "RIO"},
    {"ESTADO_CLI", "RJ"},     {"COD_MUN", "3304557"}, {"CEP_CLI", "20040002"},  {"PAIS_CLI", "BRASIL"},
  };
}

ValoresLinha PagamentoPadrao() {
  return {
    {"COD_REG", 1001},          {"TPPAGTO", "cc"},   {"IND_PAG", "1"},
    {"NUM_PAR", 2},             {"DT_VENC", DateTime::Encode(2026, 12, 20)},
    {"VR_PARC", 2600.25},       {"BANCO", "001"},    {"AGENCIA", "1234-5"},
    {"CONTA", " 56789-0 "},     {"CPFCONT", "987.654.321-00"},
    {"CHAVE_PIX", "chave@pix"}, {"INDENT_PIX", "ID1"},
  };
}

ValoresLinha TransportadorPadrao() {
  return {
    {"CODIGO_TRA", "000001"}, {"NOME_TRA", "TRANSPORTES SILVA"}, {"CGC_TRA", "12345678909"},
    {"RNTRC", "012345678"},   {"PLACA_TRA", "ABC1D23"},
  };
}

}  // namespace

void CriaTabelasCiot(const std::string& pasta, const TabelasCiot& tabelas) {
  // SOPTRANS always gets exactly one row, and a test may also set its column widths.
  Cria(pasta, "SOPTRANS", OperacaoPadrao(), {tabelas.operacao}, tabelas.largurasOperacao);
  // One driver row holding only its defaults.
  Cria(pasta, "SIMOTOR", {{"CODIGO_MOT", "000001"}, {"NOME_MOT", "JOSE MOTORISTA"}}, {ValoresLinha{}});
  // Two client rows, whose codes match COD_CONTRN and COD_DEST in the default operation.
  Cria(pasta, "CLIENTES", ClientePadrao(),
       {{{"CODIGO_CLI", "000010"}, {"NOME_CLI", "COMÉRCIO EXEMPLO LTDA"}},
        {{"CODIGO_CLI", "000011"}, {"NOME_CLI", "INDUSTRIA MODELO SA"}}});
  // One payment row per entry of tabelas.pagamentos, so a test can give several or none.
  Cria(pasta, "SOPTPAG", PagamentoPadrao(), tabelas.pagamentos);
  // One carrier row, the defaults with the test's columns over them.
  Cria(pasta, "SIESTTRA", TransportadorPadrao(), {tabelas.transportador});
}

}  // namespace quenlo::testing
