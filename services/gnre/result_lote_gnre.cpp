/*
 * Reads a GNRE batch result after stripping its namespace prefix, then branches on the version
 * text of the root. Layout 1 splits the "resultado" text into lines and sends each, by its first
 * character, to a header, guide or rejection record. Layout 2.00 walks every "guia" group and
 * fills one guide and its rejections per group. Both layouts append to resGuia and
 * resRejeicaoGuia, and a rejection is tied to its guide by the sequential number.
 */
#include "services/gnre/result_lote_gnre.h"

#include "dfe/enum_conversion.h"
#include "platform/text/ascii.h"
#include "services/gnre/gnre_namespace.h"
#include "services/gnre/layout1_gnre.h"
#include "services/gnre/valores_guia.h"

namespace quenlo {

namespace {

std::string Texto(TLeitor& leitor, const char* tag) { return leitor.rCampo(tcStr, tag).AsString(); }

int Inteiro(TLeitor& leitor, const char* tag) {
  return static_cast<int>(leitor.rCampo(tcInt, tag).AsInt64());
}

platform::Money Valor(TLeitor& leitor, const char* tag) {
  return platform::Money::FromDouble(leitor.rCampo(tcDe2, tag).AsDouble());
}

// Splits on CR, LF or CRLF. A blank line between two lines is kept as an empty string, but a
// trailing line end adds none: "a\r\nb" gives {"a","b"}, "a\n" gives {"a"}, and "" gives no lines.
std::vector<std::string> Linhas(const std::string& texto) {
  std::vector<std::string> linhas;
  std::size_t inicio = 0;
  while (inicio <= texto.size()) {
    std::size_t fim = texto.find_first_of("\r\n", inicio);
    if (fim == std::string::npos) fim = texto.size();
    if (fim > inicio || fim < texto.size()) linhas.push_back(texto.substr(inicio, fim - inicio));
    if (fim < texto.size() && texto[fim] == '\r' && fim + 1 < texto.size() && texto[fim + 1] == '\n')
      ++fim;
    inicio = fim + 1;
  }
  return linhas;
}

}  // namespace

void LerLinhaGuiaLayout1(const std::string& linha, TGuiaCollectionItem& guia) {
  LerCamposGuiaLayout1(TLinhaLayout1(linha), guia);
}

bool TTResultLote_GNRE::LerXml() {
  // Drops every "ns1:" so the tags below are looked up without the prefix; other prefixes stay.
  platform::ReplaceAll(Leitor.Arquivo, "ns1:", "");
  Leitor.Grupo = Leitor.Arquivo;
  const std::string lote = Leitor.rExtrai(1, "TResultLote_GNRE");
  if (lote.empty()) return false;
  bool ok = false;
  ambiente = CodigoParaAmbiente(ok, Texto(Leitor, "ambiente"));
  numeroRecibo = Texto(Leitor, "numeroRecibo");
  // Any root text without versao="2.00" is read as layout 1.
  if (lote.find("versao=\"2.00\"") == std::string::npos) {
    resultado = Texto(Leitor, "resultado");
    if (!Leitor.rExtrai(2, "situacaoProcess").empty()) {
      codigo = Inteiro(Leitor, "codigo");
      descricao = Texto(Leitor, "descricao");
    }
    return LerLayout1();
  }
  if (!Leitor.rExtrai(2, "situacaoProcess").empty()) {
    codigo = Inteiro(Leitor, "codigo");
    descricao = Texto(Leitor, "descricao");
  }
  return LerLayout200();
}

bool TTResultLote_GNRE::LerLayout1() {
  for (const std::string& linha : Linhas(resultado)) {
    if (linha.empty()) continue;
    // The record kind is the line's first character; empty lines and other kinds are skipped.
    const TLinhaLayout1 l(linha);
    switch (linha[0]) {
      case '0':
        LerCabecalhoLayout1(l, resInfoCabec);
        break;
      case '1': {
        TGuiaCollectionItem& guia = resGuia.New();
        guia.TXT = linha;
        guia.Versao = ve100;
        LerCamposGuiaLayout1(l, guia);
        break;
      }
      case '2': {
        TRejeicaoGuiaCollectionItem& rej = resRejeicaoGuia.New();
        // The rejection fields lie side by side: each start is the previous start plus its width,
        // e.g. 6 + 30 = 36.
        rej.Identificador = l.Inteiro(1, 1);
        rej.SequencialGuia = l.Inteiro(2, 4);
        rej.NomeCampo = l.Manter(6, 30);
        rej.CodMotivoRejeicao = l.Inteiro(36, 3);
        rej.DescMotivoRejeicao = l.Manter(39, 355);
        break;
      }
      default:
        break;
    }
  }
  return true;
}

bool TTResultLote_GNRE::LerLayout200() {
  if (Leitor.rExtrai(2, "resultado").empty()) return false;
  pdfGuias = Texto(Leitor, "pdfGuias");
  // Guides are taken by position k from 1 until none is found; k also becomes the sequential
  // number of the guide and of its rejections.
  for (int k = 1;; ++k) {
    const std::string grupo = Leitor.rExtrai(3, "guia", "", k);
    if (grupo.empty()) break;
    TGuiaCollectionItem& g = resGuia.New();
    // Wraps the group in a "guia" root with the XML declaration, version 2.00 and the GNRE
    // namespace, so it can be saved as a guide of its own.
    g.XML = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><guia versao=\"2.00\" xmlns=\"") +
            kNamespaceGNRE + "\">" + grupo + "</guia>";
    g.Versao = ve200;
    g.SequencialGuia = k;
    g.SituacaoGuia = Texto(Leitor, "situacaoGuia");
    g.UFFavorecida = Texto(Leitor, "ufFavorecida");
    g.tipoGnre = Texto(Leitor, "tipoGnre");
    g.DataLimitePagamento = Texto(Leitor, "dataLimitePagamento");
    g.NumeroControle = Texto(Leitor, "nossoNumero");
    g.RepresentacaoNumerica = Texto(Leitor, "linhaDigitavel");
    g.CodigoBarras = Texto(Leitor, "codigoBarras");
    g.qrcodePayload = Texto(Leitor, "qrcodePayload");
    // A later value of type "11" replaces this amount.
    g.ValorPrincipal = Valor(Leitor, "valorGNRE");
    // Read as a number, so leading zeros are lost: "0012" is stored as "12".
    g.IdentificadorGuia = std::to_string(Leitor.rCampo(tcInt, "identificadorGuia").AsInt64());

    if (!Leitor.rExtrai(4, "contribuinteEmitente").empty()) {
      g.DocEmitente = Texto(Leitor, "CNPJ");
      if (!g.DocEmitente.empty()) g.TipoDocEmitente = 2;
      g.RazaoSocialEmitente = Texto(Leitor, "razaoSocial");
      g.EnderecoEmitente = Texto(Leitor, "endereco");
      g.MunicipioEmitente = Texto(Leitor, "municipio");
      g.UFEmitente = Texto(Leitor, "uf");
      g.CEPEmitente = Texto(Leitor, "cep");
      g.TelefoneEmitente = Texto(Leitor, "telefone");
      // With no CNPJ the document falls back to CPF and type 1, even when the CPF is empty too.
      if (g.DocEmitente.empty()) {
        g.DocEmitente = Texto(Leitor, "CPF");
        g.TipoDocEmitente = 1;
      }
    }

    if (!Leitor.rExtrai(4, "itensGNRE").empty()) {
      // Each item overwrites the same guide fields, so with several items the last one's values
      // remain.
      for (int j = 1; !Leitor.rExtrai(5, "item", "", j).empty(); ++j) {
        g.CodReceita = Inteiro(Leitor, "receita");
        g.DataVencimento = Texto(Leitor, "dataVencimento");
        for (int m = 1; !Leitor.rExtrai(6, "documentoOrigem", "", m).empty(); ++m) {
          const int tipo = static_cast<int>(Leitor.rAtributo("tipo").TryAsInt64().value_or(0));
          // Only origin documents of type 10, 22 or 24 are kept, and the last such one wins; a
          // type that is no number counts as 0 and is skipped.
          if (tipo == 10 || tipo == 22 || tipo == 24) g.NumDocOrigem = Texto(Leitor, "documentoOrigem");
        }
        if (!Leitor.rExtrai(6, "contribuinteDestinatario").empty()) {
          g.DocDestinatario = Texto(Leitor, "CNPJ");
          g.TipoDocDestinatario = 2;
          if (g.DocDestinatario.empty()) {
            g.DocDestinatario = Texto(Leitor, "CPF");
            g.TipoDocDestinatario = 1;
          }
        }
        if (!Leitor.rExtrai(6, "referencia").empty())
          g.MesAnoReferencia = Texto(Leitor, "mes") + Texto(Leitor, "ano");
        for (int m = 1; !Leitor.rExtrai(6, "valor", "", m).empty(); ++m) {
          const std::string tipo = Leitor.rAtributo("tipo").AsString();
          const platform::Money v = Valor(Leitor, "valor");
          // Types other than "11" and those AtribuiValorGuia knows are ignored.
          if (tipo == "11")
            g.ValorPrincipal = v;
          else
            AtribuiValorGuia(g, tipo, v);
        }
      }
    }

    if (!Leitor.rExtrai(4, "motivosRejeicao").empty()) {
      for (int j = 1; !Leitor.rExtrai(5, "motivo", "", j).empty(); ++j) {
        TRejeicaoGuiaCollectionItem& rej = resRejeicaoGuia.New();
        rej.SequencialGuia = k;
        rej.CodMotivoRejeicao = Inteiro(Leitor, "codigo");
        rej.DescMotivoRejeicao = Texto(Leitor, "descricao");
        rej.NomeCampo = Texto(Leitor, "campo");
      }
    }
    if (!Leitor.rExtrai(4, "informacoesComplementares").empty())
      g.InfoComplementares = Texto(Leitor, "informacao");
    if (!Leitor.rExtrai(4, "dadosPagamento").empty()) {
      g.dadosPagamento.data = Leitor.rCampo(tcDatHor, "data").AsDateTime();
      g.dadosPagamento.autenticacao = Texto(Leitor, "autenticacao");
      g.dadosPagamento.banco = Texto(Leitor, "banco");
      g.dadosPagamento.agencia = Texto(Leitor, "agencia");
      g.dadosPagamento.txId = Texto(Leitor, "txId");
      g.dadosPagamento.e2eId = Texto(Leitor, "e2eId");
      g.dadosPagamento.pspPagador = Texto(Leitor, "pspPagador");
    }
  }
  return true;
}

}  // namespace quenlo
