/*
 * Converts between the GTIN enumerations and their text or numbers. Each switch has one case per
 * listed value, and the line after it gives a fallback for a value outside the enumeration.
 */
#include "services/gtin/fisc_gtin_conversao.h"

#include "services/gtin/fisc_gtin_exception.h"

namespace quenlo {

std::string LayOutGTINToServico(TLayOutGTIN layout) {
  switch (layout) {
    case LayGTINConsulta: return "GTINConsulta";
  }
  // Reached only for a value outside the enumeration; the result is empty.
  return {};
}

TLayOutGTIN ServicoToLayOutGTIN(const std::string& servico) {
  if (servico == "GTINConsulta") return LayGTINConsulta;
  // Only the exact text matches, so "gtinconsulta" also raises.
  throw EFiscGTINException("Valor string inválido para TLayOutGTIN: " + servico);
}

TSchemaGTIN LayOutGTINToSchema(TLayOutGTIN layout) {
  switch (layout) {
    case LayGTINConsulta: return TSchemaGTIN::schconsGTIN;
  }
  return TSchemaGTIN::schErro;
}

std::string SchemaGTINToStr(TSchemaGTIN schema) {
  switch (schema) {
    case TSchemaGTIN::schconsGTIN: return "consGTIN";
    case TSchemaGTIN::schErro: return "Erro";
  }
  return {};
}

double VersaoGTINToDbl(TVersaoGTIN versao) {
  switch (versao) {
    case TVersaoGTIN::ve100: return 1.00;
  }
  // A version value outside the enumeration gives 0.
  return 0;
}

}  // namespace quenlo
