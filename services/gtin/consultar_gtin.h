#pragma once
// The consult request: <consGTIN xmlns=".." versao=".."><GTIN>..</GTIN></consGTIN>.
#include <string>

namespace quenlo {

// Namespace of the national NF-e schemas, which the GTIN messages use.
inline constexpr const char* kNameSpaceNFe = "http://www.portalfiscal.inf.br/nfe";

class TConsultarGTIN {
 public:
  std::string GTIN;
  std::string versao;

  // The request element, without line breaks or blanks between the tags.
  std::string GerarXML() const;
};

}  // namespace quenlo
