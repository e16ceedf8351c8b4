/*
 * Reads the reception reply: first the root and environment, then the status and receipt groups,
 * each only when present. Any conversion that raises ends the read with false.
 */
#include "services/gnre/ret_lote_gnre.h"

#include <exception>

#include "dfe/enum_conversion.h"

namespace quenlo {

bool TTretLote_GNRE::LerXml() {
  try {
    Leitor.Grupo = Leitor.Arquivo;
    if (Leitor.rExtrai(1, "ns1:TRetLote_GNRE").empty()) return false;
    bool ok = false;
    Ambiente = CodigoParaAmbiente(ok, Leitor.rCampo(tcStr, "ns1:Ambiente").AsString());
    if (!Leitor.rExtrai(2, "ns1:situacaoRecepcao").empty()) {
      codigo = static_cast<int>(Leitor.rCampo(tcInt, "ns1:codigo").AsInt64());
      descricao = Leitor.rCampo(tcStr, "ns1:descricao").AsString();
    }
    // The receipt fields are set only when the "ns1:recibo" group exists; otherwise they keep
    // their previous values.
    if (!Leitor.rExtrai(2, "ns1:recibo").empty()) {
      numero = Leitor.rCampo(tcStr, "ns1:numero").AsString();
      dataHoraRecibo = Leitor.rCampo(tcDatHor, "ns1:dataHoraRecibo").AsDateTime();
      tempoEstimadoProc = static_cast<int>(Leitor.rCampo(tcInt, "ns1:tempoEstimadoProc").AsInt64());
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace quenlo
