#pragma once
// TWebServices: the GNRE component's services, and the batch send and the
// result consult built on them.
#include <memory>
#include <string>

#include "services/gnre/gnre_consulta_uf.h"
#include "services/gnre/gnre_envio_web_service.h"
#include "services/gnre/gnre_recepcao.h"
#include "services/gnre/gnre_recibo.h"
#include "services/gnre/gnre_ret_recepcao.h"

namespace quenlo {

class TFiscGNRE;
class TGuias;

class TWebServices {
 public:
  // The first three services send and consult the given guide list.
  TWebServices(TFiscGNRE& owner, TGuias& guias);
  ~TWebServices();
  TWebServices(const TWebServices&) = delete;
  TWebServices& operator=(const TWebServices&) = delete;

  TFiscGNRE& FiscGNRE() const { return FFiscGNRE; }
  TGNRERecepcao& Enviar() const { return *FEnviar; }
  TGNRERetRecepcao& Retorno() const { return *FRetorno; }
  TGNRERecibo& Recibo() const { return *FRecibo; }
  TGNREConsultaUF& ConsultaUF() const { return *FConsultaUF; }
  // Not created nor freed by the holder; empty unless the caller sets it.
  TGNREEnvioWebService* EnvioWebService() const { return FEnvioWebService; }
  void SetEnvioWebService(TGNREEnvioWebService* valor) { FEnvioWebService = valor; }

  // Sends the batch, then waits for its result when a receipt came back.
  // Raises with the service's message when the batch is not accepted or its
  // result is not a processed batch with saved guides.
  bool Envia();
  // One consult of a batch result by receipt; raises unless processed (402).
  bool ConsultaResultadoLote(const std::string& ANumRecibo);

 private:
  TFiscGNRE& FFiscGNRE;
  std::unique_ptr<TGNRERecepcao> FEnviar;
  std::unique_ptr<TGNRERetRecepcao> FRetorno;
  std::unique_ptr<TGNRERecibo> FRecibo;
  std::unique_ptr<TGNREConsultaUF> FConsultaUF;
  TGNREEnvioWebService* FEnvioWebService = nullptr;
};

}  // namespace quenlo
