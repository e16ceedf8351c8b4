#pragma once
// TTretLote_GNRE: reader of the reply to a batch reception (status code and
// description, receipt number, its time and the estimated processing time).
#include <string>

#include "dfe/enums.h"
#include "dfe/xml/leitor.h"
#include "platform/text/datetime.h"

namespace quenlo {

class TTretLote_GNRE {
 public:
  TFiscTipoAmbiente Ambiente = taProducao;
  TLeitor Leitor;
  int codigo = 0;
  std::string descricao;
  std::string numero;  // receipt number
  platform::DateTime dataHoraRecibo;
  int tempoEstimadoProc = 0;

  // Reads Leitor.Arquivo; false when the root "ns1:TRetLote_GNRE" is missing
  // or a field can't be converted (fields read so far keep their values).
  bool LerXml();
};

}  // namespace quenlo
