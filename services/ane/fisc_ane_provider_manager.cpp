/*
 * Keeps one process-wide table of provider factories, filled from FabricasPadrao on first use, and
 * picks the factory matching the component's insurer. DefinirFabrica replaces one entry and
 * RestaurarFabricas rebuilds the whole table, so a replacement lasts until it is restored.
 */
#include "services/ane/fisc_ane_provider_manager.h"

#include "services/ane/fisc_ane.h"

namespace quenlo {
namespace {

TFabricasProviderANe& Fabricas() {
  // A function-local static, built on the first call and shared by GetProvider, DefinirFabrica and
  // RestaurarFabricas.
  static TFabricasProviderANe fabricas = FabricasPadrao();
  return fabricas;
}

}  // namespace

IFiscANeProviderRef TFiscANeProviderManager::GetProvider(TFiscANe& componente) {
  const TFabricasProviderANe& fabricas = Fabricas();
  const TFabricaProviderANe* fabrica = nullptr;
  switch (componente.Configuracoes().Geral().Seguradora()) {
    case segATM: fabrica = &fabricas.ATM; break;
    case segELT: fabrica = &fabricas.ELT; break;
    case segPortoSeguro: fabrica = &fabricas.PortoSeguro; break;
    case segNenhum: break;
  }
  // An unset or emptied std::function gives an empty reference instead of being called.
  return fabrica && *fabrica ? (*fabrica)(componente) : IFiscANeProviderRef();
}

void TFiscANeProviderManager::DefinirFabrica(TSeguradora seguradora, TFabricaProviderANe fabrica) {
  switch (seguradora) {
    case segATM: Fabricas().ATM = std::move(fabrica); break;
    case segELT: Fabricas().ELT = std::move(fabrica); break;
    case segPortoSeguro: Fabricas().PortoSeguro = std::move(fabrica); break;
    case segNenhum: break;
  }
}

void TFiscANeProviderManager::RestaurarFabricas() { Fabricas() = FabricasPadrao(); }

}  // namespace quenlo
