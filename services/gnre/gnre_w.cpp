/*
 * Builds the TDadosGNRE element of one guide for sending, in layout 1.00 or 2.00 as chosen by the
 * writer's version. Both builders clear the generator's alerts and output, then write groups and
 * fields in a fixed order through TGerador. Each builder reports success only when ListaDeAlertas
 * is empty at the end. Many optional fields are left out when empty, zero or not present, and each
 * party's CNPJ or CPF is checked before it is written. Layout 2.00 also derives the guide's total
 * amount from the FECP and ICMS amounts.
 */
#include "services/gnre/gnre_w.h"

#include <cstdio>

#include "dfe/ssl/dfe_util.h"
#include "platform/text/ascii.h"

namespace quenlo {

namespace {

// Alert descriptions: a field name followed by whose it is.
constexpr const char* kDescUF = "Sigla da UF";
constexpr const char* kDescIE = "Inscrição Estadual";
constexpr const char* kDescMunicipio = "Código IBGE do município";
constexpr const char* kDescCEP = "CEP";
constexpr const char* kDescTelefone = "Telefone";
constexpr const char* kDescRazaoSocial = "Razão social ou Nome";
constexpr const char* kDescCNPJ = "CNPJ(MF)";
constexpr const char* kDescCPF = "CPF";
// The leading space lets Desc append the party straight after a field name.
constexpr const char* kEmitente = " Emitente";
constexpr const char* kDestinatario = " Destinatário";

// Joins a field description and a party suffix; for example, "CEP" and " Emitente" give "CEP
// Emitente".
std::string Desc(const char* campo, const char* quem) { return std::string(campo) + quem; }

// Amounts reach the generator as double.
TFiscVariant Valor(platform::Money m) { return TFiscVariant(m.ToDouble()); }

// A reference group is written when any part is set. periodo counts from 0, so periodo -1 with an
// empty mes and a zero ano and parcela writes no group.
bool ReferenciaPresente(const TReferencia& r) {
  return r.periodo >= 0 || !r.mes.empty() || r.ano > 0 || r.parcela > 0;
}

// Removes every occurrence. Searching again from the erase point also catches a tag that directly
// follows another.
std::string RemoverTodos(std::string texto, const std::string& parte) {
  for (std::size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p))
    texto.erase(p, parte.size());
  return texto;
}

}  // namespace

// Any version other than ve100 builds layout 2.00.
bool TGNREW::GerarXml() { return FVersao == ve100 ? GerarXml1() : GerarXml2(); }

// Opens the identification group but leaves closing it to the caller, who may add fields inside
// first; layout 2.00 adds IE.
void TGNREW::GerarIdentificacao(const std::string& grupo, int tipo, const std::string& id,
                                const std::string& sufixo) {
  FGerador.wGrupo(grupo);
  // Type 1 means CNPJ with 14 characters, and any other type is treated as CPF with 11.
  const bool cnpj = tipo == 1;
  const char* tag = cnpj ? "CNPJ" : "CPF";
  const std::string descricao = Desc(cnpj ? kDescCNPJ : kDescCPF, sufixo.c_str());
  // The tags some callers leave around the number only matter to the check;
  // the element carries the field as it is.
  std::string numero = RemoverTodos(id, std::string("<") + tag + ">");
  numero = RemoverTodos(numero, std::string("</") + tag + ">");
  // An invalid number only adds an alert. The field is still written, so the build returns false
  // even though the output is complete.
  if (!(cnpj ? CNPJValido(numero) : CPFValido(numero)))
    FGerador.wAlerta("", tag, descricao, kMsgInvalido);
  FGerador.wCampo(tcStr, "", tag, cnpj ? 14 : 11, cnpj ? 14 : 11, 1, id, descricao);
}

bool TGNREW::GerarXml1() {
  TGerador& g = FGerador;
  const TGNRE& n = *FGNRE;
  // Clearing both lists keeps alerts and text from an earlier build out of this one.
  g.ListaDeAlertas.clear();
  g.ArquivoFormatoXML.clear();

  g.wGrupo("TDadosGNRE");
  g.wCampo(tcStr, "", "c01_UfFavorecida", 2, 2, 1, n.c01_UfFavorecida,
           Desc(kDescUF, " Favorecida"));
  // c02_receita is written without any presence check, even when it is zero.
  g.wCampo(tcInt, "", "c02_receita", 6, 6, 1, n.c02_receita);
  // In layout 1.00 each optional number is left out when it is zero or negative.
  if (n.c25_detalhamentoReceita > 0)
    g.wCampo(tcInt, "", "c25_detalhamentoReceita", 6, 6, 1, n.c25_detalhamentoReceita);
  if (n.c26_produto > 0) g.wCampo(tcInt, "", "c26_produto", 1, 4, 1, n.c26_produto);
  if (n.c27_tipoIdentificacaoEmitente > 0)
    g.wCampo(tcInt, "", "c27_tipoIdentificacaoEmitente", 1, 1, 1,
             n.c27_tipoIdentificacaoEmitente);
  // GerarIdentificacao opens the c03 group and it is closed here, holding only the CNPJ or CPF.
  if (!n.c03_idContribuinteEmitente.empty()) {
    GerarIdentificacao("c03_idContribuinteEmitente", n.c27_tipoIdentificacaoEmitente,
                       n.c03_idContribuinteEmitente, kEmitente);
    g.wGrupo("/c03_idContribuinteEmitente");
  }
  if (n.c28_tipoDocOrigem > 0)
    g.wCampo(tcInt, "", "c28_tipoDocOrigem", 2, 2, 1, n.c28_tipoDocOrigem);
  if (!n.c04_docOrigem.empty()) g.wCampo(tcStr, "", "c04_docOrigem", 1, 18, 1, n.c04_docOrigem);
  // Amounts are written only when IsPresent holds.
  if (n.c06_valorPrincipal.IsPresent())
    g.wCampo(tcDe2, "", "c06_valorPrincipal", 1, 15, 1, Valor(n.c06_valorPrincipal));
  if (n.c10_valorTotal.IsPresent())
    g.wCampo(tcDe2, "", "c10_valorTotal", 1, 15, 1, Valor(n.c10_valorTotal));
  g.wCampo(tcDat, "", "c14_dataVencimento", 10, 10, 1, n.c14_dataVencimento);
  if (!n.c15_convenio.empty()) g.wCampo(tcStr, "", "c15_convenio", 1, 30, 1, n.c15_convenio);
  if (!n.c16_razaoSocialEmitente.empty())
    g.wCampo(tcStr, "", "c16_razaoSocialEmitente", 1, 60, 1, n.c16_razaoSocialEmitente);
  if (!n.c17_inscricaoEstadualEmitente.empty())
    g.wCampo(tcStr, "", "c17_inscricaoEstadualEmitente", 2, 16, 1,
             n.c17_inscricaoEstadualEmitente, Desc(kDescIE, kEmitente));
  if (!n.c18_enderecoEmitente.empty())
    g.wCampo(tcStr, "", "c18_enderecoEmitente", 1, 60, 1, n.c18_enderecoEmitente);
  if (!n.c19_municipioEmitente.empty())
    g.wCampo(tcStr, "", "c19_municipioEmitente", 1, 5, 1, n.c19_municipioEmitente,
             Desc(kDescMunicipio, kEmitente));
  if (!n.c20_ufEnderecoEmitente.empty())
    g.wCampo(tcStr, "", "c20_ufEnderecoEmitente", 2, 2, 1, n.c20_ufEnderecoEmitente,
             Desc(kDescUF, kEmitente));
  if (!n.c21_cepEmitente.empty())
    g.wCampo(tcStr, "", "c21_cepEmitente", 8, 8, 1, n.c21_cepEmitente, Desc(kDescCEP, kEmitente));
  if (!n.c22_telefoneEmitente.empty())
    g.wCampo(tcStr, "", "c22_telefoneEmitente", 6, 11, 1, n.c22_telefoneEmitente,
             Desc(kDescTelefone, kEmitente));
  if (n.c34_tipoIdentificacaoDestinatario > 0)
    g.wCampo(tcInt, "", "c34_tipoIdentificacaoDestinatario", 1, 1, 1,
             n.c34_tipoIdentificacaoDestinatario);
  // As for c03, GerarIdentificacao opens the group and it is closed here.
  if (!n.c35_idContribuinteDestinatario.empty()) {
    GerarIdentificacao("c35_idContribuinteDestinatario", n.c34_tipoIdentificacaoDestinatario,
                       n.c35_idContribuinteDestinatario, kDestinatario);
    g.wGrupo("/c35_idContribuinteDestinatario");
  }
  if (!n.c36_inscricaoEstadualDestinatario.empty())
    g.wCampo(tcStr, "", "c36_inscricaoEstadualDestinatario", 2, 16, 1,
             n.c36_inscricaoEstadualDestinatario, Desc(kDescIE, kDestinatario));
  if (!n.c37_razaoSocialDestinatario.empty())
    g.wCampo(tcStr, "", "c37_razaoSocialDestinatario", 1, 60, 1, n.c37_razaoSocialDestinatario,
             Desc(kDescRazaoSocial, kDestinatario));
  if (!n.c38_municipioDestinatario.empty())
    g.wCampo(tcStr, "", "c38_municipioDestinatario", 1, 5, 1, n.c38_municipioDestinatario,
             Desc(kDescMunicipio, kDestinatario));
  g.wCampo(tcDat, "", "c33_dataPagamento", 10, 10, 0, n.c33_dataPagamento);

  // Layout 1.00 writes each part of the reference only when that part is set, using the same tests
  // as ReferenciaPresente.
  const TReferencia& r = n.referencia;
  if (ReferenciaPresente(r)) {
    g.wGrupo("c05_referencia");
    if (r.periodo >= 0) g.wCampo(tcInt, "", "periodo", 1, 1, 1, r.periodo);
    if (!r.mes.empty()) g.wCampo(tcInt, "", "mes", 2, 2, 1, r.mes);
    if (r.ano > 0) g.wCampo(tcInt, "", "ano", 4, 4, 1, r.ano);
    if (r.parcela > 0) g.wCampo(tcInt, "", "parcela", 1, 3, 1, r.parcela);
    g.wGrupo("/c05_referencia");
  }

  // Only in layout 1.00 do extra fields carry a tipo.
  if (n.camposExtras.Count() > 0) {
    g.wGrupo("c39_camposExtras");
    for (std::size_t i = 0; i < n.camposExtras.Count(); ++i) {
      const TCampoExtra& c = n.camposExtras.Items(i)->CampoExtra();
      g.wGrupo("campoExtra");
      g.wCampo(tcInt, "", "codigo", 1, 3, 1, c.codigo);
      g.wCampo(tcStr, "", "tipo", 1, 1, 1, c.tipo);
      g.wCampo(tcStr, "", "valor", 1, 100, 1, c.valor);
      g.wGrupo("/campoExtra");
    }
    g.wGrupo("/c39_camposExtras");
  }

  if (!n.c42_identificadorGuia.empty())
    g.wCampo(tcStr, "", "c42_identificadorGuia", 1, 10, 1, n.c42_identificadorGuia);
  g.wGrupo("/TDadosGNRE");
  // True when no alert was raised during this build, including the CNPJ or CPF checks.
  return g.ListaDeAlertas.empty();
}

bool TGNREW::GerarXml2() {
  TGerador& g = FGerador;
  const TGNRE& n = *FGNRE;
  g.ListaDeAlertas.clear();
  g.ArquivoFormatoXML.clear();

  // TGNRER::LerXml searches for this exact opening text to choose its layout 2.00 reader.
  g.wGrupo("TDadosGNRE versao=\"2.00\"");
  g.wCampo(tcStr, "", "ufFavorecida", 2, 2, 1, n.c01_UfFavorecida, Desc(kDescUF, " Favorecida"));
  // Written as its code; for example, tgMultiplosDoc gives "1".
  g.wCampo(tcStr, "", "tipoGnre", 1, 1, 1, TipoGNREToStr(n.tipoGNRE), "Tipo de GNRE");

  // The emitente group depends only on having an identifier. Without one, the name and address are
  // not sent at all.
  if (!n.c03_idContribuinteEmitente.empty()) {
    g.wGrupo("contribuinteEmitente");
    GerarIdentificacao("identificacao", n.c27_tipoIdentificacaoEmitente,
                       n.c03_idContribuinteEmitente, kEmitente);
    g.wCampo(tcStr, "", "IE", 2, 16, 0, n.c17_inscricaoEstadualEmitente,
             Desc(kDescIE, kEmitente));
    // Closes the group GerarIdentificacao opened, after IE was placed inside it.
    g.wGrupo("/identificacao");
    g.wCampo(tcStr, "", "razaoSocial", 1, 60, 0, n.c16_razaoSocialEmitente);
    g.wCampo(tcStr, "", "endereco", 1, 60, 0, n.c18_enderecoEmitente);
    g.wCampo(tcStr, "", "municipio", 1, 5, 0, n.c19_municipioEmitente,
             Desc(kDescMunicipio, kEmitente));
    g.wCampo(tcStr, "", "uf", 2, 2, 0, n.c20_ufEnderecoEmitente, Desc(kDescUF, kEmitente));
    g.wCampo(tcStr, "", "cep", 8, 8, 0, n.c21_cepEmitente, Desc(kDescCEP, kEmitente));
    g.wCampo(tcStr, "", "telefone", 6, 11, 0, n.c22_telefoneEmitente,
             Desc(kDescTelefone, kEmitente));
    g.wGrupo("/contribuinteEmitente");
  }

  // Layout 2.00 always writes exactly one item, which holds all receipt and amount data of the
  // guide.
  g.wGrupo("itensGNRE");
  g.wGrupo("item");
  g.wCampo(tcInt, "", "receita", 6, 6, 1, n.c02_receita);
  g.wCampo(tcInt, "", "detalhamentoReceita", 6, 6, 0, n.c25_detalhamentoReceita);
  if (!n.c04_docOrigem.empty()) {
    // Formats the origin document type with two digits, so 5 becomes tipo="05". The buffer fits
    // any int.
    char tipo[24];
    std::snprintf(tipo, sizeof tipo, "%02d", n.c28_tipoDocOrigem);
    g.wCampo(tcStr, "", "documentoOrigem", 1, 18, 1, n.c04_docOrigem, "", true,
             std::string("tipo=\"") + tipo + "\"");
  }
  // produto goes to the generator even when zero, unlike layout 1.00, which skips it then.
  g.wCampo(tcInt, "", "produto", 1, 4, 0, n.c26_produto);

  const TReferencia& r = n.referencia;
  // Unlike layout 1.00, mes, ano and parcela are handed to the generator even when empty or zero.
  // Only periodo keeps its own check.
  if (ReferenciaPresente(r)) {
    g.wGrupo("referencia");
    if (r.periodo >= 0) g.wCampo(tcInt, "", "periodo", 1, 1, 1, r.periodo);
    g.wCampo(tcStr, "", "mes", 2, 2, 0, r.mes);
    g.wCampo(tcInt, "", "ano", 4, 4, 0, r.ano);
    g.wCampo(tcInt, "", "parcela", 1, 3, 0, r.parcela);
    g.wGrupo("/referencia");
  }

  // The due date is left out when zero, whereas layout 1.00 writes it regardless.
  if (!n.c14_dataVencimento.IsZero())
    g.wCampo(tcDat, "", "dataVencimento", 10, 10, 1, n.c14_dataVencimento);

  struct ValorTipo {
    const char* tipo;
    platform::Money valor;
  };
  // Uses the same type codes as TGNRER's reading table, so a written guide reads back into the
  // same fields.
  const ValorTipo valores[] = {
      {"11", n.c06_valorPrincipal}, {"12", n.ValorFECP},      {"21", n.c10_valorTotal},
      {"22", n.TotalFECP},          {"31", n.MultaICMS},      {"32", n.MultaFECP},
      {"41", n.JurosICMS},          {"42", n.JurosFECP},      {"51", n.AtualMonetICMS},
      {"52", n.AtualMonetFECP},
  };
  // Each present amount becomes a valor element whose tipo attribute names its meaning. Absent
  // amounts are left out.
  for (const ValorTipo& v : valores)
    if (v.valor.IsPresent())
      g.wCampo(tcDe2, "", "valor", 1, 15, 1, Valor(v.valor), "", true,
               std::string("tipo=\"") + v.tipo + "\"");

  g.wCampo(tcStr, "", "convenio", 1, 30, 0, n.c15_convenio);

  // The destinatario group is written only when an identifier exists, and its CNPJ or CPF is
  // checked as for the emitente.
  if (!n.c35_idContribuinteDestinatario.empty()) {
    g.wGrupo("contribuinteDestinatario");
    GerarIdentificacao("identificacao", n.c34_tipoIdentificacaoDestinatario,
                       n.c35_idContribuinteDestinatario, kDestinatario);
    g.wCampo(tcStr, "", "IE", 2, 16, 0, n.c36_inscricaoEstadualDestinatario,
             Desc(kDescIE, kDestinatario));
    g.wGrupo("/identificacao");
    g.wCampo(tcStr, "", "razaoSocial", 1, 60, 0, n.c37_razaoSocialDestinatario,
             Desc(kDescRazaoSocial, kDestinatario));
    g.wCampo(tcStr, "", "municipio", 1, 5, 0, n.c38_municipioDestinatario,
             Desc(kDescMunicipio, kDestinatario));
    g.wGrupo("/contribuinteDestinatario");
  }

  if (n.camposExtras.Count() > 0) {
    g.wGrupo("camposExtras");
    for (std::size_t i = 0; i < n.camposExtras.Count(); ++i) {
      const TCampoExtra& c = n.camposExtras.Items(i)->CampoExtra();
      g.wGrupo("campoExtra");
      g.wCampo(tcInt, "", "codigo", 1, 3, 1, c.codigo);
      g.wCampo(tcStr, "", "valor", 1, 100, 1, c.valor);
      g.wGrupo("/campoExtra");
    }
    g.wGrupo("/camposExtras");
  }

  if (!n.numeroControle.empty())
    g.wCampo(tcStr, "", "numeroControle", 0, 1, 0, n.numeroControle);
  g.wGrupo("/item");
  g.wGrupo("/itensGNRE");

  // FECP plus the ICMS principal (or, without one, the ICMS total); fines,
  // interest and updates are not part of the guide's amount.
  platform::Money valorGNRE = n.ValorFECP.IsPresent() ? n.ValorFECP : platform::Money{};
  // For example, FECP 10.00, principal 100.00 and total 130.00 give 110.00. Without the principal,
  // the result would be 140.00.
  if (n.c06_valorPrincipal.IsPresent())
    valorGNRE = valorGNRE + n.c06_valorPrincipal;
  else if (n.c10_valorTotal.IsPresent())
    valorGNRE = valorGNRE + n.c10_valorTotal;
  if (valorGNRE.IsPresent()) g.wCampo(tcDe2, "", "valorGNRE", 1, 15, 1, Valor(valorGNRE));

  g.wCampo(tcDat, "", "dataPagamento", 10, 10, 0, n.c33_dataPagamento);
  g.wCampo(tcStr, "", "identificadorGuia", 1, 10, 0, n.c42_identificadorGuia);
  g.wGrupo("/TDadosGNRE");
  return g.ListaDeAlertas.empty();
}

}  // namespace quenlo
