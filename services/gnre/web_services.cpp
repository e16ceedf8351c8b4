/*
 * Creates each service once, the first three over the given guide list. Envia chains reception to
 * the result consult, passing on the receipt number and the estimated time. Any failure hands the
 * service's message to GerarException and returns false.
 */
#include "services/gnre/web_services.h"

#include "dfe/criar.h"
#include "services/gnre/fisc_gnre.h"

namespace quenlo {

TWebServices::TWebServices(TFiscGNRE& owner, TGuias& guias)
    : FFiscGNRE(owner),
      FEnviar(Criar<TGNRERecepcao>(owner, guias)),
      FRetorno(Criar<TGNRERetRecepcao>(owner, guias)),
      FRecibo(Criar<TGNRERecibo>(owner, guias)),
      FConsultaUF(Criar<TGNREConsultaUF>(owner)) {}

TWebServices::~TWebServices() = default;

bool TWebServices::Envia() {
  if (!FEnviar->Executar()) {
    FFiscGNRE.GerarException(FEnviar->Msg());
    return false;
  }
  FRetorno->numeroRecibo = FEnviar->numero;
  FRetorno->SettempoEstimadoProc(FEnviar->tempoEstimadoProc());
  // No receipt number means no result consult, and Envia still returns true.
  if (!FRetorno->numeroRecibo.empty() && !FRetorno->Executar()) {
    FFiscGNRE.GerarException(FRetorno->Msg());
    return false;
  }
  return true;
}

bool TWebServices::ConsultaResultadoLote(const std::string& ANumRecibo) {
  FRecibo->numeroRecibo = ANumRecibo;
  if (!FRecibo->Executar()) {
    FFiscGNRE.GerarException(FRecibo->Msg());
    return false;
  }
  return true;
}

}  // namespace quenlo
