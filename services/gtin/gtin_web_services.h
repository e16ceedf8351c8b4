#pragma once
// The GTIN component's services, created and freed with the component.
#include <memory>

#include "services/gtin/gtin_consulta.h"
#include "services/gtin/gtin_envio_web_service.h"

namespace quenlo {

class TFiscGTIN;

class TWebServicesGTIN {
 public:
  explicit TWebServicesGTIN(TFiscGTIN& owner);

  TGTINConsulta& Consulta() const { return *FConsulta; }
  TGTINEnvioWebService& EnvioWebService() const { return *FEnvioWebService; }

 private:
  std::unique_ptr<TGTINConsulta> FConsulta;
  std::unique_ptr<TGTINEnvioWebService> FEnvioWebService;
};

}  // namespace quenlo
