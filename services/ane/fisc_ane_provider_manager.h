#pragma once
// TFiscANeProviderManager: creates the provider of the component's insurer.
//
// The insurer providers register their factories in
// fisc_ane_providers_padrao.cpp (FabricasPadrao); tests may replace a
// factory with DefinirFabrica and put the defaults back with
// RestaurarFabricas.
#include <functional>

#include "services/ane/ane_enums.h"
#include "services/ane/fisc_ane_provider_intf.h"

namespace quenlo {

class TFiscANe;

using TFabricaProviderANe = std::function<IFiscANeProviderRef(TFiscANe& componente)>;

// The factory of each insurer, indexed by TSeguradora (segNenhum has none).
struct TFabricasProviderANe {
  TFabricaProviderANe ATM;
  TFabricaProviderANe ELT;
  TFabricaProviderANe PortoSeguro;
};

// The program's own insurer providers.
TFabricasProviderANe FabricasPadrao();

class TFiscANeProviderManager {
 public:
  // The provider for Seguradora of the component's Geral; an empty reference
  // for segNenhum or an insurer without a provider.
  static IFiscANeProviderRef GetProvider(TFiscANe& componente);

  static void DefinirFabrica(TSeguradora seguradora, TFabricaProviderANe fabrica);
  static void RestaurarFabricas();
};

}  // namespace quenlo
