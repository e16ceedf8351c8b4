/*
 * Turns any XML text into text that declares UTF-8 exactly once, by checking only the first 50
 * characters and, when they lack a UTF-8 declaration, dropping a leading processing instruction
 * and prepending the standard one.
 */
#include "dfe/xml_utf8.h"

#include "platform/text/ascii.h"

namespace quenlo {

bool XmlDeclaraUtf8(std::string_view xml) {
  // A declaration that begins after the first 50 characters is not seen.
  const std::string head = platform::LowerAscii(xml.substr(0, 50));
  const std::size_t enc = head.find("encoding");
  return enc != std::string::npos && head.find("utf-8", enc) != std::string::npos;
}

std::string RemoverDeclaracaoXml(std::string_view xml) {
  std::size_t start = 0;
  while (start < xml.size() && platform::IsBlank(xml[start])) ++start;
  if (xml.substr(start, 2) != "<?") return std::string(xml);
  const std::size_t end = xml.find("?>", start + 2);
  if (end == std::string_view::npos) return std::string(xml);
  // Blanks before the declaration are kept, e.g. "  <?xml?><a/>" gives "  <a/>".
  return std::string(xml.substr(0, start)) + std::string(xml.substr(end + 2));
}

std::string ConverterParaXmlUtf8(std::string_view xml) {
  if (XmlDeclaraUtf8(xml)) return std::string(xml);
  return std::string(kDeclaracaoXmlUtf8) + RemoverDeclaracaoXml(xml);
}

}  // namespace quenlo
