#pragma once
// Canonical XML 1.0 without comments, as XML signatures digest and sign it.
#include <libxml/tree.h>

#include <string>

namespace quenlo {

// The canonical form of `apice`'s subtree taken in place, so that the
// namespaces and xml: attributes it inherits are rendered the way a verifier
// renders the referenced element; the whole document when `apice` is null.
// The subtree of `excluido` (an enveloped signature), when given, is left
// out. Raises EFiscDFeException "Erro ao aplicar transformação C14N" when
// the transformation fails or gives nothing.
std::string FormaCanonicaXml(xmlDocPtr doc, xmlNodePtr apice, xmlNodePtr excluido = nullptr);

}  // namespace quenlo
