/*
 * Consults a batch result once by receipt number and reports success only for code 402.
 */
#include "services/gnre/gnre_recibo.h"

namespace quenlo {

bool TGNRERecibo::TratarResposta() {
  LerResultadoLote();
  FPMsg = descricao;
  return codigo == 402;
}

}  // namespace quenlo
