#include "dfe/ssl/forma_canonica_xml.h"

#include <libxml/c14n.h>
#include <libxml/xmlIO.h>

#include <memory>

#include "dfe/exceptions.h"

namespace quenlo {

namespace {

struct Subconjunto {
  xmlNodePtr apice;     // null: the whole document
  xmlNodePtr excluido;  // null: nothing left out
};

// Visibility of a node for the canonicaliser. Namespace nodes are judged by
// the element that holds them (`pai`); attributes and other nodes by their
// own ancestry.
int Visivel(void* dados, xmlNodePtr no, xmlNodePtr pai) {
  const auto* s = static_cast<const Subconjunto*>(dados);
  xmlNodePtr atual = (no == nullptr || no->type == XML_NAMESPACE_DECL) ? pai : no;
  for (; atual != nullptr; atual = atual->parent) {
    if (atual == s->excluido) return 0;
    if (atual == s->apice) return 1;
  }
  return s->apice == nullptr ? 1 : 0;
}

struct FecharSaida {
  void operator()(xmlOutputBufferPtr b) const { xmlOutputBufferClose(b); }
};

}  // namespace

std::string FormaCanonicaXml(xmlDocPtr doc, xmlNodePtr apice, xmlNodePtr excluido) {
  const char* kFalha = "Erro ao aplicar transformação C14N";
  if (doc == nullptr) throw EFiscDFeException(kFalha);
  std::unique_ptr<xmlOutputBuffer, FecharSaida> saida(xmlAllocOutputBuffer(nullptr));
  if (!saida) throw EFiscDFeException(kFalha);

  Subconjunto subconjunto{apice, excluido};
  const bool inteiro = apice == nullptr && excluido == nullptr;
  const int escritos =
      xmlC14NExecute(doc, inteiro ? nullptr : &Visivel, inteiro ? nullptr : &subconjunto,
                     XML_C14N_1_0, nullptr, 0, saida.get());
  if (escritos < 0) throw EFiscDFeException(kFalha);
  const xmlChar* conteudo = xmlOutputBufferGetContent(saida.get());
  const size_t tamanho = xmlOutputBufferGetSize(saida.get());
  if (conteudo == nullptr || tamanho == 0) throw EFiscDFeException(kFalha);
  return std::string(reinterpret_cast<const char*>(conteudo), tamanho);
}

}  // namespace quenlo
