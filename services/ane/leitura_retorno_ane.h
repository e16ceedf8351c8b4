#pragma once
// Readers of the insurers' reply elements: a child by its name (any
// namespace prefix) and its content as text, date-time or number.
#include <string>

#include "dfe/xml/xml_document.h"
#include "platform/text/datetime.h"

namespace quenlo {

// The first child named `nome` (prefix ignored); null for a null parent.
const TFiscXmlNode* FilhoANe(const TFiscXmlNode* pai, const std::string& nome);
// The child's trimmed text; "" when it is missing.
std::string TextoFilhoANe(const TFiscXmlNode* pai, const std::string& nome);
// The child's date-time (zero when missing); a malformed date raises.
platform::DateTime DataHoraFilhoANe(const TFiscXmlNode* pai, const std::string& nome);
// The child's number with two decimals (zero when missing or not a number).
double ValorFilhoANe(const TFiscXmlNode* pai, const std::string& nome);

}  // namespace quenlo
