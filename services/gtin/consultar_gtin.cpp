#include "services/gtin/consultar_gtin.h"

namespace quenlo {
namespace {

// The GTIN and version are digits in practice; anything else must still not
// break the request's markup.
std::string EscaparXml(const std::string& texto) {
  std::string saida;
  for (char c : texto) {
    switch (c) {
      case '&': saida += "&amp;"; break;
      case '<': saida += "&lt;"; break;
      case '>': saida += "&gt;"; break;
      case '"': saida += "&quot;"; break;
      default: saida += c;
    }
  }
  return saida;
}

}  // namespace

std::string TConsultarGTIN::GerarXML() const {
  return std::string("<consGTIN xmlns=\"") + kNameSpaceNFe + "\" versao=\"" + EscaparXml(versao) +
         "\"><GTIN>" + EscaparXml(GTIN) + "</GTIN></consGTIN>";
}

}  // namespace quenlo
