#pragma once
// Writes one guide as a TDadosGNRE element in layout 1.00 or 2.00, checking
// every value and collecting alerts in the writer's list instead of raising.
#include <string>

#include "dfe/xml/gerador.h"
#include "services/gnre/gnre.h"

namespace quenlo {

class TGNREW {
 public:
  explicit TGNREW(TGNRE* aOwner) : FGNRE(aOwner) {}

  TGerador& Gerador() { return FGerador; }
  const TGerador& Gerador() const { return FGerador; }
  TGNRE* GNRE() const { return FGNRE; }
  TVersaoGNRE Versao() const { return FVersao; }
  void SetVersao(TVersaoGNRE valor) { FVersao = valor; }

  // Clears the writer's text and alerts and writes the guide in the layout
  // of Versao; true when no alert was added. The text is then in
  // Gerador().ArquivoFormatoXML and the alerts in Gerador().ListaDeAlertas.
  bool GerarXml();
  std::string ObterNomeArquivo() const { return {}; }

 private:
  bool GerarXml1();
  bool GerarXml2();
  // The CNPJ or CPF element chosen by `tipo` (1 = CNPJ), checked for
  // validity; layout 2.00 adds IE inside the same group.
  void GerarIdentificacao(const std::string& grupo, int tipo, const std::string& id,
                          const std::string& sufixo);

  TGerador FGerador;
  TGNRE* FGNRE;
  TVersaoGNRE FVersao = ve100;
};

}  // namespace quenlo
