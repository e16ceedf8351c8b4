#pragma once
// TFiscGNREGuiaRL: the guide printer of the GNRE component. It prints a
// returned guide, or every returned guide of the linked component, on the
// portrait payment form: to the printer (with an optional print dialog and
// preview) or to PDF files in PathPDF.
#include <string>
#include <vector>

#include "services/gnre/fisc_gnre_guia_class.h"

namespace quenlo {

class TFiscGNREGuiaRL : public TFiscGNREGuiaClass {
 public:
  // Ask for the printer before printing directly.
  bool PrintDialog = true;

  // One guide, or every returned guide of the linked component in order
  // (none prints nothing). Raises platform::Exception without a guide and
  // without a linked component.
  void ImprimirGuia(const TGNRERetorno* guia = nullptr) override;
  // The same to PDF: each guide to PathPDF + the digits of its identifier +
  // "-guia.pdf", or all of them, one page each, to ArquivoPDF when it is set
  // (in PathPDF when it names no folder).
  void ImprimirGuiaPDF(const TGNRERetorno* guia = nullptr) override;

  // The file a guide's PDF goes to.
  std::string NomeArquivoPDF(const TGNRERetorno& guia) const;

 private:
  std::vector<const TGNRERetorno*> GuiasAImprimir(const TGNRERetorno* guia) const;
};

}  // namespace quenlo
