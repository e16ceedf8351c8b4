#pragma once
// TfrlGuiaRLRetrato: the guide as a bank payment form on one A4 portrait
// page, three copies one below the other ("1ª via - Banco", "2ª via -
// Contribuinte", "3ª via - Contribuinte/Fisco"), each with the guide's data,
// digitable line, Interleaved 2 of 5 bar code and PIX QR Code (or a note
// that the state issues none).
#include <string>
#include <vector>

#include "services/gnre/frl_guia_rl.h"

namespace quenlo {

class TfrlGuiaRLRetrato : public TfrlGuiaRL {
 public:
  // Vertical place of each copy, and the extra step to the right of copy 3.
  static constexpr double kTopoVia[3] = {0, 330, 666};
  static constexpr double kDeslocamentoVia3 = 1;

 protected:
  void MontarPagina(platform::report::Page& pagina, const TGNRERetorno& guia) override;
};

}  // namespace quenlo
