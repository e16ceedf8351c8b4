// The program's insurer providers, as the provider manager creates them.
#include "services/ane/fisc_ane_provider_atm.h"
#include "services/ane/fisc_ane_provider_elt.h"
#include "services/ane/fisc_ane_provider_manager.h"
#include "services/ane/fisc_ane_provider_porto_seguro.h"

namespace quenlo {

// Called on the manager's first use and by RestaurarFabricas. On every call, each entry creates a
// new provider for the given component, passing its address to CriarProvider.
TFabricasProviderANe FabricasPadrao() {
  TFabricasProviderANe fabricas;
  fabricas.ATM = [](TFiscANe& componente) -> IFiscANeProviderRef {
    return CriarProvider<TFiscANeProviderATM>(&componente);
  };
  fabricas.ELT = [](TFiscANe& componente) -> IFiscANeProviderRef {
    return CriarProvider<TFiscANeProviderELT>(&componente);
  };
  fabricas.PortoSeguro = [](TFiscANe& componente) -> IFiscANeProviderRef {
    return CriarProvider<TFiscANeProviderPortoSeguro>(&componente);
  };
  return fabricas;
}

}  // namespace quenlo
