/*
 * Builds the consult and the generic send services for one component through the two-phase Criar;
 * both are freed with this holder.
 */
#include "services/gtin/gtin_web_services.h"

#include "dfe/criar.h"

namespace quenlo {

TWebServicesGTIN::TWebServicesGTIN(TFiscGTIN& owner)
    : FConsulta(Criar<TGTINConsulta>(owner)),
      FEnvioWebService(Criar<TGTINEnvioWebService>(owner)) {}

}  // namespace quenlo
