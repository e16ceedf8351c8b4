/*
 * Holds the defaults for insurers with a web service of their own. The message builders stop the
 * operation through NaoImplementado, and LerMensagens reads nothing. Two static text helpers
 * rewrite the XML declaration and the line breaks.
 */
#include "services/ane/fisc_ane_provider_proprio.h"

#include "dfe/exceptions.h"
#include "dfe/xml_utf8.h"
#include "platform/text/ascii.h"
#include "services/ane/ane_exception.h"
#include "services/ane/fisc_ane.h"

namespace quenlo {

std::string TFiscANeProviderProprio::ConverterParaUTF8(const std::string& xml) {
  // Texts are UTF-8 inside the program: only the declaration changes.
  return ConverterParaXmlUtf8(xml);
}

std::string TFiscANeProviderProprio::TrocarQuebraDeLinha(const std::string& texto,
                                                         const std::string& quebra) {
  // A whitespace-only text comes back unchanged, line breaks included.
  if (platform::Trim(texto).empty()) return texto;
  std::string resultado;
  resultado.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    if (c == '\r') {
      // CR LF counts as one break, so the LF is skipped rather than emitted twice. Example:
      // "a\r\nb\rc" with quebra "|" gives "a|b|c".
      if (i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
      resultado += quebra;
    } else if (c == '\n') {
      resultado += quebra;
    } else {
      resultado += c;
    }
  }
  return resultado;
}

void TFiscANeProviderProprio::NaoImplementado() {
  // The status is set to idle before the throw, so the component is idle when the exception
  // reaches the caller.
  FiscANe().SetStatus(stANeIdle);
  throw EFiscDFeException(kServicoNaoImplementado);
}

void TFiscANeProviderProprio::MontarEnvio(TANeWebserviceResponse&) { NaoImplementado(); }

void TFiscANeProviderProprio::MontarConsulta(TANeWebserviceResponse&) { NaoImplementado(); }

void TFiscANeProviderProprio::LerMensagens(const TFiscXmlNode*, TANeWebserviceResponse&,
                                           const std::string&, const std::string&) {}

}  // namespace quenlo
