/*
 * Binds the shared ambiente and emissão enumerations to their code texts through parallel tables,
 * where each code is its value's ordinal plus one.
 */
#include "dfe/enum_conversion.h"

#include <array>

namespace quenlo {
namespace {
constexpr std::array<std::string_view, 2> kAmbienteTexts = {"1", "2"};
constexpr std::array<TFiscTipoAmbiente, 2> kAmbienteValues = {taProducao, taHomologacao};

constexpr std::array<std::string_view, 9> kEmissaoTexts = {"1", "2", "3", "4", "5",
                                                           "6", "7", "8", "9"};
constexpr std::array<TFiscTipoEmissao, 9> kEmissaoValues = {
    teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine};
}  // namespace

std::string AmbienteParaCodigo(TFiscTipoAmbiente ambiente) {
  return EnumeradoParaTexto<TFiscTipoAmbiente>(ambiente, kAmbienteTexts, kAmbienteValues);
}

TFiscTipoAmbiente CodigoParaAmbiente(bool& ok, std::string_view codigo) {
  // For example "2" gives taHomologacao with ok true, while "3" gives taProducao with ok false.
  return TextoParaEnumerado<TFiscTipoAmbiente>(ok, codigo, kAmbienteTexts, kAmbienteValues);
}

std::string TipoEmissaoParaCodigo(TFiscTipoEmissao tipo) {
  // teOffLine, the ninth value, gives "9".
  return EnumeradoParaTexto<TFiscTipoEmissao>(tipo, kEmissaoTexts, kEmissaoValues);
}

}  // namespace quenlo
