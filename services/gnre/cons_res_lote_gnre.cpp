/*
 * Writes the XML request that asks for a batch result by receipt number, and reports whether the
 * generator raised no alert.
 */
#include "services/gnre/cons_res_lote_gnre.h"

#include "dfe/enum_conversion.h"
#include "services/gnre/gnre_namespace.h"

namespace quenlo {

bool TConsResLoteGNRE::GerarXML() {
  Gerador.ArquivoFormatoXML.clear();
  Gerador.ListaDeAlertas.clear();
  Gerador.wGrupo(std::string("TConsLote_GNRE xmlns=\"") + kNamespaceGNRE + "\"");
  Gerador.wCampo(tcStr, "", "ambiente", 1, 1, 1, AmbienteParaCodigo(ambiente),
                 "Identificação do Ambiente");
  Gerador.wCampo(tcNumStr, "", "numeroRecibo", 10, 14, 1, numeroRecibo, "Numero do recibo");
  // Written only when the flag is on; otherwise the element is left out entirely.
  if (IncluirPDFGuias) Gerador.wCampo(tcStr, "", "incluirPDFGuias", 1, 1, 1, "S");
  Gerador.wGrupo("/TConsLote_GNRE");
  return Gerador.ListaDeAlertas.empty();
}

}  // namespace quenlo
