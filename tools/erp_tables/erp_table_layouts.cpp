/*
 * Holds the fixed structures of the ERP tables, built once on first use, and looks them up by
 * table name and by column name with ASCII case ignored. SoptransColumns assembles SOPTRANS's long
 * column list, MakeLayouts gathers each table's columns and tag expressions, and AllLayouts keeps
 * that list in a function-local static for the program's lifetime. LayoutOf drops an optional
 * ".DBF" suffix and scans the tables in list order, and TableLayout::Find scans one table's
 * columns the same way. Both scans return the first match, so a repeated name would hide every
 * later entry with that name.
 */
#include "tools/erp_tables/erp_table_layouts.h"

#include "platform/error.h"
#include "platform/text/ascii.h"

namespace quenlo::erp_tables {
namespace {

using platform::EqualsIgnoreCase;

// Documents, postcodes and plates are kept as typed, punctuation included
// ("33.444.555/0001-72", "01001-000", "ABC-1D23"): the CIOT requests take
// their digits or drop the dash. TIPO_CARGA holds the cargo type's name
// ("CARGA_GRANEL_PRESSURIZADA"), not a code.
std::vector<ColumnLayout> SoptransColumns() {
  // A 'D' entry with no width keeps width 0, meaning the type's own width. A fourth number gives
  // the decimals, so PESO is 12 wide with 3 of them decimals. These 14 rows of four give 56
  // columns, in the order they will have in the table.
  std::vector<ColumnLayout> c = {
      {"NO_LAN", 'N', 10},      {"NO_REG", 'N', 10},      {"TIPO_REG", 'C', 1},     {"TIPOVIAG", 'C', 1},
      {"DOCCONTR", 'C', 18},    {"RNTRCCONTR", 'C', 9},   {"COD_CONTR", 'C', 6},    {"NOMECONTR", 'C', 60},
      {"COD_CONTRN", 'C', 6},   {"DOCCONTA", 'C', 18},    {"RNTRCCONTA", 'C', 9},   {"COD_CIOT", 'C', 20},
      {"DOCDEST", 'C', 18},     {"COD_DEST", 'C', 6},     {"RNTRCDEST", 'C', 9},    {"CODCARGA", 'C', 4},
      {"PESO", 'N', 12, 3},     {"DTINI", 'D'},           {"DTFIM", 'D'},           {"DIST", 'N', 8, 2},
      {"DISTRET", 'N', 8, 2},   {"ALTODESEMP", 'C', 1},   {"FRETERET", 'C', 1},     {"VLRPED", 'N', 12, 2},
      {"VLRCOMB", 'N', 12, 2},  {"VLRTAR", 'N', 12, 2},   {"VLRIMP", 'N', 12, 2},   {"VLRFRETE", 'N', 12, 2},
      {"QTDTAR", 'N', 5},       {"QTDVIAGENS", 'N', 5},   {"CEPORIG", 'C', 9},      {"CEPDEST", 'C', 9},
      {"CEPRET", 'C', 9},       {"CIDORI", 'C', 40},      {"UFORI", 'C', 2},        {"PAISORI", 'C', 30},
      {"IBGEORI", 'C', 7},      {"CIDDEST", 'C', 40},     {"UFDEST", 'C', 2},       {"PAISDEST", 'C', 30},
      {"IBGEDEST", 'C', 7},     {"USUARIO", 'C', 20},     {"OPERADOR", 'C', 20},    {"PROTOCOLO", 'C', 40},
      {"PROT_ENC", 'C', 40},    {"PROT_CAN", 'C', 40},    {"DT_EMISSAO", 'C', 10},  {"STATUS", 'C', 254},
      {"MOT_CAN", 'C', 254},    {"SITUAC", 'C', 1},       {"INTEGRADOR", 'C', 3},   {"COMP_VEIC", 'C', 1},
      {"TIPO_CARGA", 'C', 40},   {"PLACA", 'C', 8},        {"RNTRC", 'C', 9},        {"NO_EIXOS", 'N', 2},
  };
  // The trailer and its couplings: PLACA2..5 with their RNTRC and axle count.
  for (const char* n : {"2", "3", "4", "5"}) {
    // Each suffix appends three columns in the order PLACA, RNTRC, NO_EIXOS. That adds 12 columns
    // after NO_EIXOS, running PLACA2, RNTRC2, NO_EIXOS2, PLACA3 and so on, for 68 in all.
    c.push_back({std::string("PLACA") + n, 'C', 8});
    c.push_back({std::string("RNTRC") + n, 'C', 9});
    c.push_back({std::string("NO_EIXOS") + n, 'N', 2});
  }
  // The columns are returned in order, and that order becomes the field order of the written
  // table.
  return c;
}

// Each entry is a name, its columns and its tags, and `{}` means no tags. Names are upper case
// with no extension so that LayoutOf's comparison after dropping ".DBF" can match them. Tag
// expressions are kept as text: "STR(NO_LAN,10)" for a numeric key, "CODIGO_CRT+SERIE_CRT" for
// joined columns, "UPPER(DESCRICAO)".
std::vector<TableLayout> MakeLayouts() {
  return {
      {"DADOSSIS",
       {{"UF", 'C', 2},
        {"EMPRESA", 'C', 60},
        {"CGC", 'C', 18},
        {"END", 'C', 60},
        {"NUMERO", 'C', 10},
        {"COD_MUN", 'C', 7},
        {"CEP", 'C', 9},
        {"TELEFONE", 'C', 15},
        {"CER_DIR", 'C', 60},
        {"CER_SENHA", 'C', 120},
        {"CFG_NFE", 'C', 1},
        {"NFCE_CSC", 'C', 40},
        {"TAM_ITEM", 'N', 2}},
       {}},
      {"DADOS2",
       {{"IPEF_CFG", 'C', 1},
        {"IPEF_TIPO", 'C', 2},
        {"IPEF_USER", 'C', 40},
        {"IPEF_PSW", 'C', 120},
        {"IPEF_HASH", 'C', 254},
        {"SEGUR_CFG", 'C', 1},
        {"SEGUR_TIPO", 'C', 2},
        {"SEGUR_USER", 'C', 40},
        {"SEGUR_PSW", 'C', 120},
        {"SEGUR_COD", 'C', 20}},
       {}},
      {"SICRTC",
       {{"CODIGO_CRT", 'C', 6},
        {"SERIE_CRT", 'C', 3},
        {"SITUAC_CTE", 'C', 1},
        {"CH_CTE", 'C', 44},
        {"SEG_AVERB", 'C', 44},
        {"SEG_CNPJ", 'C', 14},
        {"SEGURADORA", 'C', 40},
        {"SEG_APOL", 'C', 20},
        {"SEG_VCARGA", 'N', 14, 2}},
       {{"SICODCRT", "CODIGO_CRT+SERIE_CRT"}}},
      {"SIMDFE",
       {{"CODIGO_MD", 'C', 9}, {"SERIE", 'C', 3}, {"MAVE_PROTO", 'C', 40}, {"MAVE_DTCHA", 'C', 20}},
       {{"SIMDFE", "CODIGO_MD+SERIE"}}},
      {"SIMDFEREG",
       {{"CODIGO_MD", 'C', 9}, {"SERIE_MD", 'C', 3}, {"CHAVE", 'C', 44}},
       {{"SIMDFEREG", "CODIGO_MD+SERIE_MD"}}},
      {"CLIENTES",
       {{"CODIGO_CLI", 'C', 6},
        {"NOME_CLI", 'C', 60},
        {"CGC_CLI", 'C', 18},
        {"CPF_CLI", 'C', 14},
        {"INSEST_CLI", 'C', 20},
        {"END_CLI", 'C', 60},
        {"NRO_CLI", 'C', 10},
        {"COMPL_CLI", 'C', 30},
        {"BAIRRO_CLI", 'C', 40},
        {"CIDADE_CLI", 'C', 40},
        {"ESTADO_CLI", 'C', 2},
        {"COD_MUN", 'C', 7},
        {"CEP_CLI", 'C', 9},
        {"PAIS_CLI", 'C', 30}},
       {{"CODIGO_CLI", "CODIGO_CLI"}}},
      {"LFGNRE",
       {{"CODIGO_GNR", 'N', 8},
        {"COD_CLI", 'C', 6},
        {"TIPO_REG", 'C', 1},
        {"CHAVE_DFE", 'C', 44},
        {"VENCTO", 'D'},
        {"DT_PGTO", 'D'},
        {"UF_CONTRIB", 'C', 2},
        {"UF_FAVOR", 'C', 2},
        {"VALOR", 'N', 14, 2},
        {"VALOR_OPER", 'N', 14, 2},
        {"PRODUTO", 'C', 4},
        {"COD_REC", 'C', 6},
        {"DET_REC", 'C', 6},
        {"MES_REF", 'N', 2},
        {"ANO_REF", 'N', 4},
        {"NUM_CONV", 'C', 30},
        {"TPDOC_GNR", 'C', 2},
        {"GNRE_ST", 'C', 1},
        {"INS_SUBST", 'C', 20},
        {"RECIBO", 'C', 20},
        {"CHAVE_GNR", 'C', 48},
        {"NUM_GNRE", 'C', 20},
        {"DATA_AUT", 'T'}},
       {{"CODIGO_GNR", "STR(CODIGO_GNR,8)"}}},
      {"SGTIN",
       {{"GTIN", 'C', 14},
        {"DESCRICAO", 'C', 120},
        {"NCM", 'C', 8},
        {"CEST", 'C', 7},
        {"DT_CONSULT", 'T'},
        {"STATUS", 'C', 4},
        {"TIPO_GTIN", 'C', 2},
        {"OBSERVACAO", 'C', 254}},
       {{"GTIN", "GTIN"}}},
      {"ITEM",
       {{"CODITEM", 'C', 5},
        {"DESCRICAO", 'C', 60},
        {"EAN_UNPRO", 'C', 14},
        {"COD_BARRA", 'C', 14},
        {"STATUS_ITM", 'C', 1},
        {"TP_PRODUTO", 'C', 1},
        {"IMPIMG_WEB", 'C', 1}},
       {{"CODITEM", "CODITEM"}, {"SIDESCIT", "UPPER(DESCRICAO)"}}},
      {"SIPARCOD", {{"NO_REG", 'N', 5}, {"CHAVE", 'N', 5}, {"OPCAO", 'C', 254}}, {}},
      {"SOPTRANS", SoptransColumns(), {{"NO_LAN", "STR(NO_LAN,10)"}}},
      {"SIMOTOR",
       {{"CODIGO_MOT", 'C', 6}, {"NOME_MOT", 'C', 60}, {"CPF_MOT", 'C', 14}},
       {{"CODIGO_MOT", "CODIGO_MOT"}}},
      // TPPAGTO holds the payment kind's name or short form ("CONTA_DE_PAGAMENTO",
      // "CC", "pix"); INDENT_PIX the PIX payment's identifier.
      {"SOPTPAG",
       {{"COD_REG", 'N', 10},
        {"COD_PGTO", 'C', 20},
        {"TPPAGTO", 'C', 20},
        {"IND_PAG", 'C', 1},
        {"NUM_PAR", 'N', 3},
        {"DT_VENC", 'D'},
        {"VR_PARC", 'N', 12, 2},
        {"BANCO", 'C', 3},
        {"AGENCIA", 'C', 6},
        {"CONTA", 'C', 15},
        {"CPFCONT", 'C', 14},
        {"CHAVE_PIX", 'C', 77},
        {"INDENT_PIX", 'C', 35}},
       {{"COD_REG", "STR(COD_REG,10)"}}},
      {"CIOTPSP",
       {{"NO_LAN", 'N', 10}, {"TIPO_IPEF", 'N', 1}, {"AMBIENTE", 'C', 1}, {"HASH_IPEF", 'C', 254}},
       {{"NO_LAN", "STR(NO_LAN,10)"}}},
      {"SIESTTRA",
       {{"CODIGO_TRA", 'C', 6},
        {"NOME_TRA", 'C', 60},
        {"CGC_TRA", 'C', 14},
        {"RNTRC", 'C', 9},
        {"PLACA_TRA", 'C', 7}},
       {{"CODIGO_TRA", "CODIGO_TRA"}}},
  };
}

}  // namespace

// Scans the columns in order and returns the first name that matches. The pointer points into this
// layout's `columns` and is no longer valid once that vector changes.
const ColumnLayout* TableLayout::Find(std::string_view column) const {
  for (const ColumnLayout& c : columns)
    if (EqualsIgnoreCase(c.name, column)) return &c;
  return nullptr;
}

const std::vector<TableLayout>& AllLayouts() {
  // A function-local static is initialised once, on the first call, and the language makes that
  // initialisation thread-safe. References handed out by LayoutOf therefore stay valid until the
  // program ends.
  static const std::vector<TableLayout> layouts = MakeLayouts();
  return layouts;
}

const TableLayout& LayoutOf(std::string_view table) {
  // The `size() > 4` test leaves a bare ".DBF" as it is, so it is searched under that name, finds
  // nothing and raises. Only one suffix is removed: "lfgnre.dbf" becomes "lfgnre", which matches
  // LFGNRE, but "A.DBF.DBF" becomes "A.DBF".
  if (table.size() > 4 && EqualsIgnoreCase(table.substr(table.size() - 4), ".DBF")) table.remove_suffix(4);
  for (const TableLayout& layout : AllLayouts())
    if (EqualsIgnoreCase(layout.name, table)) return layout;
  // The message names the table after the suffix has been removed.
  throw platform::Exception("Tabela do ERP sem estrutura conhecida: " + std::string(table));
}

}  // namespace quenlo::erp_tables
