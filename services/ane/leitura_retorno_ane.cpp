/*
 * Reads a reply child found under its parent by name, whatever its namespace prefix. It converts
 * that child's content through LerConteudoNo to text, a date-time or a two-decimal number, and
 * supplies a default when the child is missing.
 */
#include "services/ane/leitura_retorno_ane.h"

#include "dfe/xml/xml_base.h"

namespace quenlo {

const TFiscXmlNode* FilhoANe(const TFiscXmlNode* pai, const std::string& nome) {
  return pai ? pai->Childrens().FindAnyNs(nome) : nullptr;
}

std::string TextoFilhoANe(const TFiscXmlNode* pai, const std::string& nome) {
  // A missing child reaches LerConteudoNo as null.
  return LerConteudoNo(FilhoANe(pai, nome), tcStr).AsString();
}

platform::DateTime DataHoraFilhoANe(const TFiscXmlNode* pai, const std::string& nome) {
  // When there is no value, the result is a default-constructed DateTime.
  return LerConteudoNo(FilhoANe(pai, nome), tcDatHor).TryAsDateTime().value_or(platform::DateTime());
}

double ValorFilhoANe(const TFiscXmlNode* pai, const std::string& nome) {
  return LerConteudoNo(FilhoANe(pai, nome), tcDe2).TryAsDouble().value_or(0.0);
}

}  // namespace quenlo
