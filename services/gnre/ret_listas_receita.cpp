/*
 * Reads the lists a revenue code carries. The four code-and-description lists share one template
 * that walks the numbered items of a group, and the extra-field list has its own loop. Each reader
 * appends to its collection and returns false when the group is missing or a read raises. Entries
 * appended before such a failure are kept.
 */
#include "services/gnre/ret_listas_receita.h"

#include <exception>

#include "platform/error.h"
#include "services/gnre/elemento_exato.h"

namespace quenlo {

namespace {

// The common reading of a code-and-description list: `entrada` picks the
// entry out of a new list item.
template <typename TLista, typename TEntrada>
bool LerCodigoDescricao(TLeitor& leitor, TLista& lista, const char* grupo, const char* item,
                        TEntrada entrada) {
  try {
    if (leitor.rExtrai(1, grupo).empty()) return false;
    int i = 0;
    // Items are fetched by 1-based position until one comes back empty.
    while (!leitor.rExtrai(2, item, "", i + 1).empty()) {
      // entrada maps the new list item to its entry member, so one loop serves all four lists.
      TRetInfCodigoDescricao& e = entrada(lista.New());
      e.codigo = static_cast<int>(leitor.rCampo(tcInt, "ns1:codigo").AsInt64());
      e.descricao = leitor.rCampo(tcStr, "ns1:descricao").AsString();
      ++i;
    }
    // A group that is present but has no items still yields one default entry, with code 0 and an
    // empty description.
    if (i == 0) lista.New();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

int InteiroEstrito(const std::string& texto) {
  std::size_t usado = 0;
  int valor = 0;
  try {
    valor = std::stoi(texto, &usado);
  } catch (const std::exception&) {
    usado = 0;
  }
  // Stricter than std::stoi alone: it rejects empty text, trailing characters and a leading space.
  // So "12a" (2 of 3 characters used) and " 12" raise, as does a value out of range.
  if (texto.empty() || usado != texto.size() || texto.front() == ' ')
    throw platform::Exception("'" + texto + "' is not a valid integer value");
  return valor;
}

}  // namespace

bool TRetDetalhamentoReceita::LerXml() {
  return LerCodigoDescricao(Leitor, retDetalhamentoReceita, "ns1:detalhamentosReceita",
                            "ns1:detalhamentoReceita",
                            [](auto& it) -> TRetInfCodigoDescricao& { return it.RetDetalhamentoReceita; });
}

bool TRetProduto::LerXml() {
  return LerCodigoDescricao(Leitor, retProduto, "ns1:produtos", "ns1:produto",
                            [](auto& it) -> TRetInfCodigoDescricao& { return it.RetProduto; });
}

bool TRetPeriodoApuracao::LerXml() {
  return LerCodigoDescricao(Leitor, retPeriodoApuracao, "ns1:periodosApuracao",
                            "ns1:periodoApuracao",
                            [](auto& it) -> TRetInfCodigoDescricao& { return it.RetPeriodoApuracao; });
}

bool TRetTipoDocumentoOrigem::LerXml() {
  return LerCodigoDescricao(
      Leitor, retTipoDocumentoOrigem, "ns1:tiposDocumentosOrigem", "ns1:tipoDocumentoOrigem",
      [](auto& it) -> TRetInfCodigoDescricao& { return it.RetTipoDocumentoOrigem; });
}

bool TRetCampoAdicional::LerXml() {
  try {
    if (Leitor.rExtrai(1, "ns1:camposAdicionais").empty()) return false;
    int i = 0;
    while (!Leitor.rExtrai(2, "ns1:campoAdicional", "", i + 1).empty()) {
      // Kept as text for LerElementoExato, which reads codigo and tipo from the item itself.
      const std::string item = Leitor.Grupo;
      TRetInfCampoAdicional& e = retCampoAdicional.New().RetCampoAdicional;
      // Counted before the reads, so an item that raises midway stays appended, partly filled.
      ++i;
      e.obrigatorio = Leitor.rCampo(tcStr, "ns1:obrigatorio").AsString();
      e.codigo = InteiroEstrito(LerElementoExato(item, "ns1:codigo"));
      e.tipo = LerElementoExato(item, "ns1:tipo");
      e.tamanho = static_cast<int>(Leitor.rCampo(tcInt, "ns1:tamanho").AsInt64());
      e.casasDecimais = item.find("ns1:casasDecimais") != std::string::npos
                            ? static_cast<int>(Leitor.rCampo(tcInt, "ns1:casasDecimais").AsInt64())
                            : 0;
      e.titulo = Leitor.rCampo(tcStr, "ns1:titulo").AsString();
    }
    if (i == 0) retCampoAdicional.New();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace quenlo
