#pragma once
// TGNRERecibo: one consult of a batch result by its receipt number
// ("GnreResultadoLote"); true when the batch was processed (402).
#include <string>

#include "services/gnre/gnre_consulta_lote.h"

namespace quenlo {

class TGNRERecibo : public TGNREConsultaLote {
 public:
  using TGNREConsultaLote::TGNREConsultaLote;

  std::string ClassName() const override { return "TGNRERecibo"; }

 protected:
  bool TratarResposta() override;
};

}  // namespace quenlo
