#pragma once
// Fills a guide record from a TDadosGNRE element; the layout read is
// recognised from the text (opening tag `TDadosGNRE versao="2.00"` means
// layout 2.00, anything else layout 1.00).
#include "dfe/xml/leitor.h"
#include "services/gnre/gnre.h"

namespace quenlo {

class TGNRER {
 public:
  explicit TGNRER(TGNRE* aOwner) : FGNRE(aOwner) {}

  // The document text is Leitor().Arquivo, set before LerXml.
  TLeitor& Leitor() { return FLeitor; }
  TGNRE* GNRE() const { return FGNRE; }
  TVersaoGNRE Versao() const { return FVersao; }
  void SetVersao(TVersaoGNRE valor) { FVersao = valor; }

  // Always true. A date not written as YYYY-MM-DD raises the platform's
  // conversion error; the fields read before it keep their new values.
  bool LerXml();

 private:
  bool LerXml1();
  bool LerXml2();

  TLeitor FLeitor;
  TGNRE* FGNRE;
  TVersaoGNRE FVersao = ve100;
};

}  // namespace quenlo
