#pragma once
// Base of the GNRE guide printers. It keeps the two-way link with the GNRE
// component (setting either side updates the other; destroying either side
// clears the other's link) and the print settings every printer shares. The
// print operations of the base raise; a printer overrides them.
#include <string>

#include "services/gnre/gnre_retorno.h"

namespace quenlo {

class TFiscGNRE;

class TFiscGNREGuiaClass {
 public:
  TFiscGNREGuiaClass() = default;
  virtual ~TFiscGNREGuiaClass();
  TFiscGNREGuiaClass(const TFiscGNREGuiaClass&) = delete;
  TFiscGNREGuiaClass& operator=(const TFiscGNREGuiaClass&) = delete;

  TFiscGNRE* FiscGNRE() const { return FFiscGNRE; }
  // Links this printer to a component (or unlinks it with null) and mirrors
  // the link on the component's side.
  void SetFiscGNRE(TFiscGNRE* value);

  // Prints one guide, or every returned guide of the linked component when
  // `guia` is null. The base raises platform::Exception("Imprimir").
  virtual void ImprimirGuia(const TGNRERetorno* guia = nullptr);
  // The same as PDF. The base raises platform::Exception("ImprimirPDF").
  virtual void ImprimirGuiaPDF(const TGNRERetorno* guia = nullptr);

  std::string Sistema;
  std::string Usuario;
  std::string ArquivoPDF;
  std::string Impressora;
  bool MostrarPreview = true;
  bool MostrarStatus = true;
  int NumCopias = 1;
  std::string Fax;
  std::string Site;
  std::string Email;
  double MargemInferior = 8.0;
  double MargemSuperior = 8.0;
  double MargemEsquerda = 6.0;
  double MargemDireita = 5.1;

  // The PDF folder: the stored text trimmed, or the program folder + "pdf"
  // when empty; created when missing; ends with "/".
  std::string PathPDF() const;
  // Stored with a trailing "/".
  void SetPathPDF(const std::string& value);

 private:
  friend class TFiscGNRE;
  // Called by the component when it drops or gives up the link.
  void LimparLigacao() { FFiscGNRE = nullptr; }

  TFiscGNRE* FFiscGNRE = nullptr;
  std::string FPathPDF;
};

}  // namespace quenlo
