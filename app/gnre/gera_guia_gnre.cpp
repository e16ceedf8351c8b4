/*
 * Builds the single guide the GNRE component sends from one LFGNRE row. BuscaGuiaGNRE opens the
 * data module's auxiliary query on that row, joined to its customer, and reopens the company
 * query. PreencheGuiaGNRE then reads both open queries field by field into a new guide, so it
 * relies on that lookup and on nothing else reusing adsq_Auxiliar in between. The extra field
 * comes from one of two static tables, chosen by environment, and is the first rule matching the
 * state and revenue code. Failures opening adsq_Auxiliar are shown as messages rather than raised.
 */
#include "app/gnre/gera_guia_gnre.h"

#include <array>
#include <cstdint>
#include <initializer_list>

#include "app/dtm_dfe.h"
#include "platform/text/number.h"
#include "platform/ui/ui.h"
#include "services/gnre/configuracoes_gnre.h"
#include "services/gnre/fisc_gnre.h"
#include "services/gnre/guias.h"

namespace quenlo {
namespace {

// One rule of the tables below: in state uf, each listed revenue code gets extra field codigo of
// type tipo. A state may appear in several rules with different codes.
struct RegraExtra {
  const char* uf;
  std::initializer_list<const char*> receitas;
  int codigo;
  const char* tipo;
};

// Sergipe is listed as "SE": the states are matched by their abbreviation.
const RegraExtra kProducao[] = {
    {"AC", {"100080"}, 69, "T"},
    {"AC", {"100099"}, 76, "T"},
    {"AC", {"100102"}, 120, "T"},
    {"AL", {"600016"}, 65, "T"},
    {"AM", {"100021", "100099", "100129"}, 12, "T"},
    {"AM", {"100030"}, 95, "T"},
    {"AM", {"100102"}, 96, "T"},
    {"AP", {"100030"}, 103, "T"},
    {"AP", {"100099", "100102"}, 47, "T"},
    {"BA", {"100102", "100129"}, 86, "T"},
    {"GO", {"100099", "100102", "100129"}, 102, "T"},
    {"MA", {"100030"}, 93, "T"},
    {"MA", {"100056", "100080", "100099", "100102", "100129"}, 94, "T"},
    {"MS", {"100099"}, 27, "T"},
    {"MS", {"100030", "100102", "100129"}, 88, "T"},
    {"MT", {"100099"}, 17, "T"},
    {"MT", {"100102", "100129"}, 108, "T"},
    {"PB", {"100099", "100129"}, 30, "T"},
    {"PB", {"100030", "100102"}, 99, "T"},
    {"PE", {"100099"}, 9, "T"},
    {"PE", {"100102", "100129"}, 92, "T"},
    {"PR", {"100102"}, 107, "T"},
    {"RJ", {"100099", "100102"}, 117, "D"},
    {"RN", {"100099", "100102", "100129"}, 97, "T"},
    {"RO", {"100099", "100102", "100129"}, 83, "T"},
    {"RR", {"100099", "100102"}, 36, "T"},
    {"RS", {"100099", "100102", "100129"}, 74, "T"},
    {"SC", {"100099", "100102"}, 84, "T"},
    {"SE", {"100030", "100099", "100102", "100129"}, 77, "T"},
    {"SE", {"100056"}, 115, "D"},
    {"TO", {"100099", "100102", "100129"}, 80, "T"},
};

// Every environment other than taProducao uses this table, and its field codes need not match
// production's: AC with 100099 gets 93 here and 76 there.
const RegraExtra kHomologacao[] = {
    {"AC", {"100099"}, 93, "T"},
    {"AM", {"100099"}, 26, "T"},
    {"AM", {"100030"}, 114, "T"},
    {"AP", {"100099", "100102"}, 49, "T"},
    {"AP", {"100030"}, 137, "T"},
    {"BA", {"100030"}, 108, "T"},
    {"CE", {"100137"}, 35, "N"},
    {"GO", {"100099", "100102"}, 121, "T"},
    {"MA", {"100030", "100056", "100080", "100102"}, 113, "T"},
    {"MS", {"100056"}, 43, "T"},
    {"MT", {"100099"}, 38, "T"},
    {"PA", {"100099", "100102"}, 87, "T"},
    {"PA", {"100030"}, 90, "T"},
    {"PB", {"100099"}, 34, "T"},
    {"PB", {"100102"}, 120, "T"},
    {"PE", {"100099"}, 21, "T"},
    {"PE", {"100102", "100129"}, 110, "T"},
    {"PE", {"100030"}, 109, "T"},
    {"PR", {"100102"}, 66, "T"},
    {"RJ", {"100099", "100102"}, 132, "D"},
    {"RN", {"100099", "100102", "100129"}, 116, "T"},
    {"RO", {"100099", "100102", "100148"}, 52, "T"},
    {"RR", {"100099", "100102"}, 50, "T"},
    {"RS", {"100099", "100102", "100129"}, 91, "T"},
    {"SC", {"100080", "100099", "100102"}, 96, "T"},
    {"SE", {"100030", "100099", "100129"}, 89, "T"},
    {"SE", {"100102"}, 94, "T"},
    {"SE", {"100056"}, 144, "D"},
    {"TO", {"100048", "100099", "100102", "100110", "100129", "100137"}, 107, "T"},
};

// Scans the rules in table order and returns the first one whose state and one of whose revenue
// codes match exactly. Nothing is trimmed or case-folded, so "ac" or "100099 " matches nothing.
template <std::size_t N>
const RegraExtra* Procura(const RegraExtra (&regras)[N], std::string_view receita, std::string_view uf) {
  for (const RegraExtra& regra : regras) {
    if (uf != regra.uf) continue;
    for (const char* codigo : regra.receitas)
      if (receita == codigo) return &regra;
  }
  return nullptr;
}

// Both "Erro no SQL: x" and "x" are shown as "Erro no SQL: x".
void MostraErroSql(const std::exception& falha) {
  // The database's own errors already start with the prefix: shown once.
  constexpr std::string_view kPrefixo = "Erro no SQL: ";
  std::string_view texto = falha.what();
  if (texto.starts_with(kPrefixo)) texto.remove_prefix(kPrefixo.size());
  platform::CurrentUi().Message(std::string(kPrefixo) + std::string(texto));
}

// Only spaces are removed, not tabs, and empty or all-space input gives "". For "  42 " the tail
// is cut after index 3, then substr(2) gives "42".
std::string Trim(std::string texto) {
  const auto inicio = texto.find_first_not_of(' ');
  if (inicio == std::string::npos) return "";
  texto.erase(texto.find_last_not_of(' ') + 1);
  return texto.substr(inicio);
}

// Characters of `texto` from the 1-based position `de`, at most `n`.
std::string Copia(const std::string& texto, std::size_t de, std::size_t n) {
  // A start of 0 or past the end yields "" instead of throwing, and substr clips n: Copia("12345",
  // 3, 5) gives "345".
  if (de < 1 || de > texto.size()) return "";
  return texto.substr(de - 1, n);
}

// The reference month as the guide carries it: two digits. A month kept in
// a numeric column reads "3", which the services refuse; a text column is
// taken as the ERP wrote it.
std::string MesReferencia(const platform::db::Field& campo) {
  const std::string texto = campo.AsString();
  // Only numeric column types are read back as integers and zero-padded: 3 becomes "03" and 12
  // stays "12". Empty text is returned as is.
  const bool numerico = campo.DataType() == 'N' || campo.DataType() == 'F' || campo.DataType() == 'I';
  if (texto.empty() || !numerico) return texto;
  const std::int64_t mes = campo.AsInteger();
  return mes >= 0 && mes < 10 ? "0" + std::to_string(mes) : std::to_string(mes);
}

}  // namespace

std::optional<TCampoExtra> RegraCampoExtraGNRE(TFiscTipoAmbiente ambiente, std::string_view receita,
                                               std::string_view uf, std::string_view chaveAcesso,
                                               std::string_view dataEmissao) {
  // For example, RJ with 100102 in production gives code 117 of type "D", so the value is the
  // issue date. Any type other than "D" carries the access key.
  const RegraExtra* regra =
      ambiente == taProducao ? Procura(kProducao, receita, uf) : Procura(kHomologacao, receita, uf);
  if (!regra) return std::nullopt;
  TCampoExtra campo;
  campo.codigo = regra->codigo;
  campo.tipo = regra->tipo;
  campo.valor = std::string(campo.tipo == "D" ? dataEmissao : chaveAcesso);
  return campo;
}

void VinculaCodigoGuia(platform::db::Query& query, std::string_view codigoGuia) {
  // "  15 " binds 15. Empty or non-numeric text clears the parameter, so it binds NULL and the
  // WHERE finds no row.
  const auto numero = platform::TryParseInt(Trim(std::string(codigoGuia)));
  if (numero)
    query.ParamByName("CODIGO").SetAsInteger(*numero);
  else
    query.ParamByName("CODIGO").Clear();
}

void BuscaGuiaGNRE(Tdtm_DFE& dtm, std::string_view codigoGuia) {
  auto& q = dtm.adsq_Auxiliar;
  // The query is closed before its statement is replaced, since it may still be open from an
  // earlier lookup.
  q.Close();
  q.ClearSql();
  // The code is bound, never written into the statement: it comes from the
  // command line.
  q.AddSql("SELECT COD_CLI, CIDADE_CLI, ESTADO_CLI, CGC_CLI, CPF_CLI, NOME_CLI, INSEST_CLI,");
  q.AddSql("COD_MUN, CHAVE_DFE, VENCTO, DT_PGTO, UF_CONTRIB, UF_FAVOR, VALOR, PRODUTO,");
  q.AddSql("COD_REC, VALOR_OPER, MES_REF, ANO_REF, NUM_CONV, DET_REC, TIPO_REG, TPDOC_GNR, GNRE_ST, INS_SUBST");
  q.AddSql("FROM LFGNRE G");
  q.AddSql("LEFT JOIN CLIENTES ON COD_CLI = CODIGO_CLI");
  q.AddSql("WHERE CODIGO_GNR = :CODIGO");
  // A failing bind or open is shown and not raised, and the company query is still reopened
  // afterwards.
  try {
    VinculaCodigoGuia(q, codigoGuia);
    q.Open();
  } catch (const std::exception& falha) {
    MostraErroSql(falha);
  }
  // This is outside the try, so a failure of the company query is raised to the caller.
  dtm.adsq_DADOSSIS.Close();
  dtm.adsq_DADOSSIS.Open();
}

// This reuses adsq_Auxiliar and closes it afterwards, so a guide lookup done earlier is no longer
// open after this call.
std::string BuscaReciboGNRE(Tdtm_DFE& dtm, std::string_view codigoGuia) {
  auto& q = dtm.adsq_Auxiliar;
  std::string recibo;
  try {
    q.Close();
    q.SetSql("SELECT * FROM LFGNRE WHERE CODIGO_GNR = :CODIGO");
    VinculaCodigoGuia(q, codigoGuia);
    q.Open();
    if (!q.IsEmpty()) recibo = q.FieldByName("RECIBO").AsString();
    q.Close();
  } catch (const std::exception& falha) {
    MostraErroSql(falha);
  }
  return recibo;
}

void PreencheGuiaGNRE(Tdtm_DFE& dtm, TFiscGNRE& fiscGNRE, std::string_view codigoGuia) {
  // Clearing first means each successful call leaves the list holding only the guide built here.
  fiscGNRE.Guias().Clear();
  BuscaGuiaGNRE(dtm, codigoGuia);
  auto& q = dtm.adsq_Auxiliar;
  auto& empresa = dtm.adsq_DADOSSIS;
  const auto texto = [&](const char* campo) { return q.FieldByName(campo).AsString(); };
  const auto textoEmpresa = [&](const char* campo) { return empresa.FieldByName(campo).AsString(); };

  // The recipient defaults to type 2 with CPF_CLI. A non-empty CGC_CLI switches it to type 1 with
  // that document, even when CPF_CLI is filled.
  int tipoDestinatario = 2;
  std::string documentoDestinatario = texto("CPF_CLI");
  if (!texto("CGC_CLI").empty()) {
    tipoDestinatario = 1;
    documentoDestinatario = texto("CGC_CLI");
  }
  // Empty PRODUTO text gives 0, and 0 leaves c26_produto unset further down.
  const int produto = texto("PRODUTO").empty() ? 0 : static_cast<int>(q.FieldByName("PRODUTO").AsInteger());

  // The web service state is taken from UF_CONTRIB, while UF_FAVOR goes into the guide.
  fiscGNRE.Configuracoes().WebServices().SetUF(texto("UF_CONTRIB"));
  TGNRE& g = fiscGNRE.Guias().Add()->GNRE();
  g.c01_UfFavorecida = texto("UF_FAVOR");
  g.tipoGNRE = tgSimples;
  g.c02_receita = static_cast<int>(q.FieldByName("COD_REC").AsInteger());
  g.c03_idContribuinteEmitente = textoEmpresa("CGC");
  const int tipoDoc = static_cast<int>(q.FieldByName("TPDOC_GNR").AsInteger());
  const std::string chave = texto("CHAVE_DFE");
  // Types 22, 23 and 24 take the whole key. Any other type takes six characters from position 29,
  // so a 44-character key yields characters 29 to 34 and a key shorter than 29 yields "".
  g.c04_docOrigem = (tipoDoc == 22 || tipoDoc == 23 || tipoDoc == 24) ? chave : Copia(chave, 29, 6);
  g.c06_valorPrincipal = q.FieldByName("VALOR_OPER").AsCurrency();
  g.c10_valorTotal = q.FieldByName("VALOR").AsCurrency();
  g.c14_dataVencimento = q.FieldByName("VENCTO").AsDateTime();
  g.c15_convenio = texto("NUM_CONV");
  g.c16_razaoSocialEmitente = textoEmpresa("EMPRESA");
  // The substitute's inscription is used only when GNRE_ST is exactly "S"; otherwise the field is
  // blank.
  g.c17_inscricaoEstadualEmitente = texto("GNRE_ST") == "S" ? texto("INS_SUBST") : "";
  g.c18_enderecoEmitente = textoEmpresa("END") + ", " + textoEmpresa("NUMERO");
  // This takes characters 3 to 7 of the company's COD_MUN, and the customer's COD_MUN gets the
  // same cut at c38.
  g.c19_municipioEmitente = Copia(textoEmpresa("COD_MUN"), 3, 5);
  g.c20_ufEnderecoEmitente = textoEmpresa("UF");
  std::string cep = textoEmpresa("CEP");
  // Only the first hyphen is removed from the postal code.
  if (const auto hifen = cep.find('-'); hifen != std::string::npos) cep.erase(hifen, 1);
  g.c21_cepEmitente = cep;
  g.c22_telefoneEmitente = textoEmpresa("TELEFONE");
  // The field is set only when the DET_REC text is non-empty; otherwise the guide keeps its
  // default.
  if (!texto("DET_REC").empty()) g.c25_detalhamentoReceita = static_cast<int>(q.FieldByName("DET_REC").AsInteger());
  g.c27_tipoIdentificacaoEmitente = 1;
  g.c28_tipoDocOrigem = tipoDoc;
  if (produto != 0) g.c26_produto = produto;
  g.c33_dataPagamento = q.FieldByName("DT_PGTO").AsDateTime();
  g.c34_tipoIdentificacaoDestinatario = tipoDestinatario;
  g.c35_idContribuinteDestinatario = documentoDestinatario;
  g.c36_inscricaoEstadualDestinatario = "";
  g.c37_razaoSocialDestinatario = texto("NOME_CLI");
  g.c38_municipioDestinatario = Copia(texto("COD_MUN"), 3, 5);
  // Period 0 and installment 1 are the same for every guide.
  g.referencia.periodo = 0;
  g.referencia.mes = MesReferencia(q.FieldByName("MES_REF"));
  g.referencia.ano = static_cast<int>(q.FieldByName("ANO_REF").AsInteger());
  g.referencia.parcela = 1;
  g.c42_identificadorGuia = std::string(codigoGuia);

  // The date comes from the data module's clock and is used only when the matching rule has type
  // "D".
  const std::string dataEmissao = dtm.Relogio().Now().Format("yyyy-mm-dd");
  // COD_REC is passed as text and matched against the favoured state. At most one extra field is
  // added, and none when no rule matches.
  if (auto campo = RegraCampoExtraGNRE(fiscGNRE.Configuracoes().WebServices().Ambiente(), texto("COD_REC"),
                                       texto("UF_FAVOR"), chave, dataEmissao))
    g.camposExtras.New()->SetCampoExtra(*campo);
}

}  // namespace quenlo
