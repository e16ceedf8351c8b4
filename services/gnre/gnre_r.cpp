/*
 * Reads one TDadosGNRE element from the reader's text into the guide record it was built with. It
 * takes the layout 2.00 path when the text holds the opening tag with versao="2.00" and the layout
 * 1.00 path otherwise. Both paths narrow the reader's scope with rExtrai(depth, tag) and then read
 * fields inside that scope through small helpers, which turn a missing or unconvertible number
 * into zero. Each campoExtra found adds an item to the record's list through New().
 */
#include "services/gnre/gnre_r.h"

#include <optional>
#include <string>

namespace quenlo {

namespace {

std::string Texto(TLeitor& l, const char* tag) { return l.rCampo(tcStr, tag).AsString(); }

// A missing or non-numeric value reads as 0. The value is converted through int64 and then cast to
// int.
int Inteiro(TLeitor& l, const char* tag) {
  return static_cast<int>(l.rCampo(tcInt, tag).TryAsInt64().value_or(0));
}

// Read as a two-decimal field and converted through double into Money. A missing or unconvertible
// value becomes a zero amount.
platform::Money Decimal(TLeitor& l, const char* tag) {
  return platform::Money::FromDouble(l.rCampo(tcDe2, tag).TryAsDouble().value_or(0.0));
}

// Both a null field and a value that fails TryAsDateTime give a default DateTime.
platform::DateTime Data(TLeitor& l, const char* tag) {
  const TFiscVariant v = l.rCampo(tcDat, tag);
  if (v.IsNull()) return {};
  return v.TryAsDateTime().value_or(platform::DateTime{});
}

// Shared by both layouts. The reader must already be scoped to the reference element.
void LerReferencia(TLeitor& l, TReferencia& r) {
  r.periodo = Inteiro(l, "periodo");
  r.ano = Inteiro(l, "ano");
  r.parcela = Inteiro(l, "parcela");
  r.mes = Texto(l, "mes");
}

}  // namespace

bool TGNRER::LerXml() {
  // The search covers the whole text, so the marker found anywhere in it selects layout 2.00.
  return FLeitor.Arquivo.find("TDadosGNRE versao=\"2.00\"") != std::string::npos ? LerXml2()
                                                                                   : LerXml1();
}

bool TGNRER::LerXml1() {
  TLeitor& l = FLeitor;
  TGNRE& n = *FGNRE;

  // Layout 1.00 reads in three passes over TDadosGNRE. Each nested rExtrai(2, ...) narrows the
  // scope, so the element is extracted again before the next group of fields.
  if (!l.rExtrai(1, "TDadosGNRE").empty()) {
    n.c01_UfFavorecida = Texto(l, "c01_UfFavorecida");
    n.c02_receita = Inteiro(l, "c02_receita");
    n.c25_detalhamentoReceita = Inteiro(l, "c25_detalhamentoReceita");
    n.c26_produto = Inteiro(l, "c26_produto");
    n.c27_tipoIdentificacaoEmitente = Inteiro(l, "c27_tipoIdentificacaoEmitente");
    n.c03_idContribuinteEmitente = Texto(l, "c03_idContribuinteEmitente");
    // The identifier element wraps a CNPJ or CPF child. Type 1 picks CNPJ and any other type picks
    // CPF, replacing the plain text read just above; for example, c27 = 2 reads the CPF child.
    if (!l.rExtrai(2, "c03_idContribuinteEmitente").empty())
      n.c03_idContribuinteEmitente =
          Texto(l, n.c27_tipoIdentificacaoEmitente == 1 ? "CNPJ" : "CPF");

    // Returns to the whole element after the nested identifier scope.
    l.rExtrai(1, "TDadosGNRE");
    n.c28_tipoDocOrigem = Inteiro(l, "c28_tipoDocOrigem");
    n.c04_docOrigem = Texto(l, "c04_docOrigem");
    n.c06_valorPrincipal = Decimal(l, "c06_valorPrincipal");
    n.c10_valorTotal = Decimal(l, "c10_valorTotal");
    n.c14_dataVencimento = Data(l, "c14_dataVencimento");
    n.c15_convenio = Texto(l, "c15_convenio");
    n.c16_razaoSocialEmitente = Texto(l, "c16_razaoSocialEmitente");
    n.c17_inscricaoEstadualEmitente = Texto(l, "c17_inscricaoEstadualEmitente");
    n.c18_enderecoEmitente = Texto(l, "c18_enderecoEmitente");
    n.c19_municipioEmitente = Texto(l, "c19_municipioEmitente");
    n.c20_ufEnderecoEmitente = Texto(l, "c20_ufEnderecoEmitente");
    n.c21_cepEmitente = Texto(l, "c21_cepEmitente");
    n.c22_telefoneEmitente = Texto(l, "c22_telefoneEmitente");
    n.c34_tipoIdentificacaoDestinatario = Inteiro(l, "c34_tipoIdentificacaoDestinatario");
    n.c35_idContribuinteDestinatario = Texto(l, "c35_idContribuinteDestinatario");
    if (!l.rExtrai(2, "c35_idContribuinteDestinatario").empty())
      n.c35_idContribuinteDestinatario =
          Texto(l, n.c34_tipoIdentificacaoDestinatario == 1 ? "CNPJ" : "CPF");

    l.rExtrai(1, "TDadosGNRE");
    n.c36_inscricaoEstadualDestinatario = Texto(l, "c36_inscricaoEstadualDestinatario");
    n.c37_razaoSocialDestinatario = Texto(l, "c37_razaoSocialDestinatario");
    n.c38_municipioDestinatario = Texto(l, "c38_municipioDestinatario");
    n.c33_dataPagamento = Data(l, "c33_dataPagamento");
    n.c42_identificadorGuia = Texto(l, "c42_identificadorGuia");
  }

  // Runs even when TDadosGNRE was not found, because the block above does not return.
  if (!l.rExtrai(1, "c05_referencia").empty()) LerReferencia(l, n.referencia);

  if (l.rExtrai(1, "c39_camposExtras").empty()) return true;
  // The fourth argument is the occurrence number, counted from 1 until rExtrai finds no more.
  for (int i = 1; !l.rExtrai(2, "campoExtra", "", i).empty(); ++i) {
    TCampoExtra& c = n.camposExtras.New()->CampoExtra();
    c.codigo = Inteiro(l, "codigo");
    c.tipo = Texto(l, "tipo");
    c.valor = Texto(l, "valor");
  }
  return true;
}

bool TGNRER::LerXml2() {
  TLeitor& l = FLeitor;
  TGNRE& n = *FGNRE;

  // Unlike layout 1.00, a missing TDadosGNRE ends the read at once and still reports success.
  if (l.rExtrai(1, "TDadosGNRE").empty()) return true;
  n.c01_UfFavorecida = Texto(l, "ufFavorecida");
  bool ok = false;
  // ok is not checked, so an unknown code is stored as whatever StrToTipoGNRE returns for a miss.
  n.tipoGNRE = StrToTipoGNRE(ok, Texto(l, "tipoGnre"));
  n.c33_dataPagamento = Data(l, "dataPagamento");
  n.c42_identificadorGuia = Texto(l, "identificadorGuia");
  n.c10_valorTotal = Decimal(l, "valorGNRE");

  if (!l.rExtrai(2, "contribuinteEmitente").empty()) {
    n.c16_razaoSocialEmitente = Texto(l, "razaoSocial");
    n.c18_enderecoEmitente = Texto(l, "endereco");
    n.c19_municipioEmitente = Texto(l, "municipio");
    n.c20_ufEnderecoEmitente = Texto(l, "uf");
    n.c21_cepEmitente = Texto(l, "cep");
    n.c22_telefoneEmitente = Texto(l, "telefone");
    // CNPJ is tried first with type 1, and an empty CNPJ falls back to CPF with type 2. For
    // example, an identificacao holding only a CPF gives type 2.
    if (!l.rExtrai(3, "identificacao").empty()) {
      n.c03_idContribuinteEmitente = Texto(l, "CNPJ");
      n.c27_tipoIdentificacaoEmitente = 1;
      if (n.c03_idContribuinteEmitente.empty()) {
        n.c03_idContribuinteEmitente = Texto(l, "CPF");
        n.c27_tipoIdentificacaoEmitente = 2;
      }
      n.c17_inscricaoEstadualEmitente = Texto(l, "IE");
    }
  }

  // Missing items, or a missing first item, end the read successfully with only the header and
  // emitente fields filled.
  if (l.rExtrai(2, "itensGNRE").empty()) return true;
  if (l.rExtrai(3, "item").empty()) return true;
  n.c02_receita = Inteiro(l, "receita");
  n.c25_detalhamentoReceita = Inteiro(l, "detalhamentoReceita");
  n.c26_produto = Inteiro(l, "produto");
  n.c14_dataVencimento = Data(l, "dataVencimento");
  n.c15_convenio = Texto(l, "convenio");

  // Everything below is searched inside the first item only: searching the
  // whole item list would let a second item's amounts replace the first's.
  if (!l.rExtrai(4, "documentoOrigem").empty()) {
    // The tipo attribute gives c28; a missing or non-numeric attribute gives 0.
    n.c28_tipoDocOrigem =
        static_cast<int>(l.rAtributo("tipo", "documentoOrigem").TryAsInt64().value_or(0));
    n.c04_docOrigem = Texto(l, "documentoOrigem");
  }

  struct Destino {
    const char* tipo;
    platform::Money TGNRE::*campo;
  };
  // Maps the tipo attribute of each valor element to an amount field of the record. A type not
  // listed is skipped, and a repeated type keeps the last value read; for example, two "11" values
  // leave the second in c06_valorPrincipal.
  static constexpr Destino kValores[] = {
      {"11", &TGNRE::c06_valorPrincipal}, {"12", &TGNRE::ValorFECP},
      {"21", &TGNRE::c10_valorTotal},     {"22", &TGNRE::TotalFECP},
      {"31", &TGNRE::MultaICMS},          {"32", &TGNRE::MultaFECP},
      {"41", &TGNRE::JurosICMS},          {"42", &TGNRE::JurosFECP},
      {"51", &TGNRE::AtualMonetICMS},     {"52", &TGNRE::AtualMonetFECP},
  };
  for (int i = 1; !l.rExtrai(4, "valor", "", i).empty(); ++i) {
    const std::string tipo = l.rAtributo("tipo", "valor").AsString();
    for (const Destino& d : kValores)
      if (tipo == d.tipo) n.*d.campo = Decimal(l, "valor");
  }

  if (!l.rExtrai(4, "referencia").empty()) LerReferencia(l, n.referencia);

  // The destinatario uses the same CNPJ-then-CPF rule as the emitente, one scope level deeper.
  if (!l.rExtrai(4, "contribuinteDestinatario").empty()) {
    n.c37_razaoSocialDestinatario = Texto(l, "razaoSocial");
    n.c38_municipioDestinatario = Texto(l, "municipio");
    if (!l.rExtrai(5, "identificacao").empty()) {
      n.c35_idContribuinteDestinatario = Texto(l, "CNPJ");
      n.c34_tipoIdentificacaoDestinatario = 1;
      if (n.c35_idContribuinteDestinatario.empty()) {
        n.c35_idContribuinteDestinatario = Texto(l, "CPF");
        n.c34_tipoIdentificacaoDestinatario = 2;
      }
      n.c36_inscricaoEstadualDestinatario = Texto(l, "IE");
    }
  }

  // Layout 2.00 extra fields carry no tipo, so only codigo and valor are read.
  if (!l.rExtrai(4, "camposExtras").empty()) {
    for (int i = 1; !l.rExtrai(5, "campoExtra", "", i).empty(); ++i) {
      TCampoExtra& c = n.camposExtras.New()->CampoExtra();
      c.codigo = Inteiro(l, "codigo");
      c.valor = Texto(l, "valor");
    }
  }
  return true;
}

}  // namespace quenlo
