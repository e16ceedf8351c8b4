/*
 * Writes the XML request for a state's GNRE configuration into the generator: environment code,
 * state abbreviation and, when given, a revenue code. For the courier revenue code, a courier flag
 * is spliced into the receita tag after it has been written.
 */
#include "services/gnre/cons_config_uf.h"

#include "dfe/enum_conversion.h"
#include "platform/text/ascii.h"
#include "services/gnre/gnre_namespace.h"

namespace quenlo {

bool TConsConfigUF::GerarXML() {
  // Clearing text and alerts makes each call start fresh, so the result reflects only this run's
  // alerts.
  Gerador.ArquivoFormatoXML.clear();
  Gerador.ListaDeAlertas.clear();
  Gerador.wGrupo(std::string("TConsultaConfigUf xmlns=\"") + kNamespaceGNRE + "\"");
  Gerador.wCampo(tcStr, "", "ambiente", 1, 1, 1, AmbienteParaCodigo(Ambiente),
                 "Identificação do Ambiente");
  Gerador.wCampo(tcStr, "", "uf", 2, 2, 1, UF, "Sigla da UF");
  if (Receita > 0) {
    Gerador.wCampo(tcInt, "", "receita", 6, 6, 1, Receita);
    if (Receita == kReceitaCourier) {
      const bool courier = platform::UpperAscii(EmpresaCourier) == "S";
      std::string& xml = Gerador.ArquivoFormatoXML;
      const std::string de = "<receita";
      const std::string para = courier ? "<receita  courier=\"S\" " : "<receita  courier=\"N\" ";
      // Each "<receita" becomes "<receita  courier=\"S\" ", or "N" when EmpresaCourier is anything
      // but s or S. The search resumes past the inserted text, so the new text is never matched
      // again.
      for (std::size_t p = xml.find(de); p != std::string::npos; p = xml.find(de, p + para.size()))
        xml.replace(p, de.size(), para);
    }
  }
  Gerador.wGrupo("/TConsultaConfigUf");
  return Gerador.ListaDeAlertas.empty();
}

}  // namespace quenlo
