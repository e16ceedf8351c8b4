#pragma once
// What the guide list needs from the GNRE component that owns it, beyond the
// fiscal component base (configuration, gateway, file writer, mail). The GNRE
// component derives from TFiscDFe and from this interface; the guide list
// accepts no other owner.
#include <string>

#include "services/gnre/gnre_conversao.h"

namespace quenlo {

class TDonoGuias {
 public:
  virtual ~TDonoGuias() = default;

  // The schema file of a layout at a service version ("" when the layout has
  // no schema name).
  virtual std::string GerarNomeArqSchema(TLayOutGNRE aLayOut, double versaoServico) = 0;

  // The linked guide printer. ImprimirGuia/ImprimirGuiaPDF print with no
  // guide argument; PathPDF is the printer's PDF folder. The three are only
  // called when TemGuiaImpressora() is true.
  virtual bool TemGuiaImpressora() const = 0;
  virtual void ImprimirGuia() = 0;
  virtual void ImprimirGuiaPDF() = 0;
  virtual std::string PathPDFGuiaImpressora() const = 0;
};

}  // namespace quenlo
