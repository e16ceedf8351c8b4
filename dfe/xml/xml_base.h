#pragma once
// Typed readers over the document model: the text of a node or attribute
// turned into a value by a field type code.
#include <string>

#include "dfe/xml/fisc_variant.h"
#include "dfe/xml/tipo_campo.h"
#include "dfe/xml/xml_document.h"

namespace quenlo {

// The parts of an XML signature a reply carries.
struct TFiscAssinatura {
  std::string URI;
  std::string DigestValue;
  std::string SignatureValue;
  std::string X509Certificate;
};

// The trimmed content of the node converted by `Tipo`; a null node reads as
// the empty text. Dates and fixed-position times raise the platform's
// conversion error when malformed; numbers never raise (0 instead).
TFiscVariant LerConteudoNo(const TFiscXmlNode* ANode, TFiscTipoCampo Tipo);
// The attribute's content, trimmed; "" for a null attribute.
std::string LerConteudoAtributo(const TFiscXmlAttribute* AAttribute);
// The "CNPJ" child's text, or the "CPF" child's when that is blank.
std::string LerCNPJCPFNo(const TFiscXmlNode* ANode);
// Fills the record from a Signature element; missing parts stay empty.
void LerAssinaturaNo(const TFiscXmlNode* ANode, TFiscAssinatura& Assinatura);

}  // namespace quenlo
