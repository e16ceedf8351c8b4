/*
 * Builds XML-safe text for the messages the providers write by hand.
 */
#include "services/ane/texto_xml_ane.h"

namespace quenlo {

std::string EscaparTextoXml(std::string_view texto) {
  std::string resultado;
  resultado.reserve(texto.size());
  for (const char c : texto) {
    // Quotes and apostrophes pass through unchanged.
    switch (c) {
      case '&': resultado += "&amp;"; break;
      case '<': resultado += "&lt;"; break;
      case '>': resultado += "&gt;"; break;
      default: resultado += c;
    }
  }
  return resultado;
}

std::string EnvolverEmCData(std::string_view texto) {
  std::string resultado = "<![CDATA[";
  std::size_t inicio = 0;
  // For "a]]>b", the match at 1 appends "a]]", then "]]><![CDATA[", and resumes at ">b". The
  // result is "<![CDATA[a]]]]><![CDATA[>b]]>".
  for (std::size_t pos; (pos = texto.find("]]>", inicio)) != std::string_view::npos;
       inicio = pos + 2) {
    resultado.append(texto.substr(inicio, pos + 2 - inicio));
    resultado += "]]><![CDATA[";
  }
  resultado.append(texto.substr(inicio));
  return resultado + "]]>";
}

}  // namespace quenlo
