/*
 * Reads the revenue codes of a configuration reply one "receita" group at a time. The code's
 * attributes and flags fill a new entry. Then, for each list its flags ask for, a fresh sub-reader
 * parses the same group text, and its entries are copied into the code's own lists.
 */
#include "services/gnre/ret_receita.h"

#include <exception>
#include <string>

#include "platform/text/ascii.h"
#include "services/gnre/elemento_exato.h"

namespace quenlo {

namespace {

// Case-insensitive "S": "s" counts as set, while "Sim" or an empty flag do not.
bool Exige(const std::string& texto) { return platform::UpperAscii(texto) == "S"; }

// Runs a sub-reader over one revenue code's text and copies its entries.
template <typename TLeitorLista, typename TLista>
void LerLista(TLeitorLista& leitor, const std::string& texto, TLista TLeitorLista::*listaDoLeitor,
              TLista& destino) {
  leitor.Leitor.Arquivo = texto;
  // Its result is not checked, so entries appended before a failed read are still copied.
  leitor.LerXml();
  TLista& origem = leitor.*listaDoLeitor;
  for (int i = 0; i < origem.Count(); ++i) {
    // Entries are plain records; copy them one by one.
    auto& novo = destino.New();
    novo = origem[i];
  }
}

}  // namespace

bool TRetReceita::LerXml() {
  try {
    if (Leitor.rExtrai(1, "ns1:receitas").empty()) return false;
    int i = 0;
    while (!Leitor.rExtrai(2, "ns1:receita", "", i + 1).empty()) {
      // The group text feeds LerElementoExato and the sub-readers.
      const std::string item = Leitor.Grupo;
      TRetInfReceitaCollectionItem& novo = retReceita.New();
      TRetInfReceita& r = novo.RetInfReceita;
      ++i;
      // A code attribute that is no number gives 0 instead of raising.
      r.codigo = static_cast<int>(Leitor.rAtributo("codigo").TryAsInt64().value_or(0));
      r.descricao = Leitor.rAtributo("descricao").AsString();
      // Courier is read only when "courier" appears anywhere in the group text.
      if (item.find("courier") != std::string::npos)
        r.courier = Leitor.rAtributo("courier").AsString();
      r.exigeContribuinteEmitente = LerElementoExato(item, "ns1:exigeContribuinteEmitente");
      r.exigeDetalhamentoReceita = LerElementoExato(item, "ns1:exigeDetalhamentoReceita");
      r.exigeProduto = LerElementoExato(item, "ns1:exigeProduto");
      r.exigePeriodoReferencia = LerElementoExato(item, "ns1:exigePeriodoReferencia");
      r.exigePeriodoApuracao = LerElementoExato(item, "ns1:exigePeriodoApuracao");
      r.exigeParcela = LerElementoExato(item, "ns1:exigeParcela");
      r.valorExigido = LerElementoExato(item, "ns1:valorExigido");
      r.exigeDocumentoOrigem = LerElementoExato(item, "ns1:exigeDocumentoOrigem");
      r.exigeContribuinteDestinatario = LerElementoExato(item, "ns1:exigeContribuinteDestinatario");
      r.exigeDataVencimento = LerElementoExato(item, "ns1:exigeDataVencimento");
      r.exigeDataPagamento = LerElementoExato(item, "ns1:exigeDataPagamento");
      r.exigeConvenio = LerElementoExato(item, "ns1:exigeConvenio");
      r.exigeCamposAdicionais = LerElementoExato(item, "ns1:exigeCamposAdicionais");

      // New sub-readers for each code: their lists only grow, so reusing one would copy the
      // previous codes' entries again.
      InfDetalhamentoReceita = std::make_unique<TRetDetalhamentoReceita>();
      InfProduto = std::make_unique<TRetProduto>();
      InfPeriodoApuracao = std::make_unique<TRetPeriodoApuracao>();
      InfTipoDocumentoOrigem = std::make_unique<TRetTipoDocumentoOrigem>();
      InfCampoAdicional = std::make_unique<TRetCampoAdicional>();
      if (Exige(r.exigeDetalhamentoReceita))
        LerLista(*InfDetalhamentoReceita, item, &TRetDetalhamentoReceita::retDetalhamentoReceita,
                 novo.retDetalhamentoReceita);
      if (Exige(r.exigeProduto))
        LerLista(*InfProduto, item, &TRetProduto::retProduto, novo.retProduto);
      // Periods are read only when both period flags are set.
      if (Exige(r.exigePeriodoReferencia) && Exige(r.exigePeriodoApuracao))
        LerLista(*InfPeriodoApuracao, item, &TRetPeriodoApuracao::retPeriodoApuracao,
                 novo.retPeriodoApuracao);
      if (Exige(r.exigeDocumentoOrigem))
        LerLista(*InfTipoDocumentoOrigem, item, &TRetTipoDocumentoOrigem::retTipoDocumentoOrigem,
                 novo.retTipoDocumentoOrigem);
      if (Exige(r.exigeCamposAdicionais))
        LerLista(*InfCampoAdicional, item, &TRetCampoAdicional::retCampoAdicional,
                 novo.retCampoAdicional);
    }
    // A reply with no "receita" at all still gives one default entry.
    if (i == 0) retReceita.New();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace quenlo
