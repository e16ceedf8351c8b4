/*
 * Looks up IBGE municipalities by code and state codes by abbreviation in the tables compiled into
 * the program. BuscarPorCodigo copies the matching municipality rows into the object's list, which
 * Cidades() reads until the next search. LookupIBGE returns one shared object, so each search
 * replaces the results an earlier caller was reading.
 */
#include "dfe/ssl/dfe_util_ibge.h"

#include <algorithm>

#include "dfe/ssl/dfe_util_ibge_tabela.h"
#include "platform/text/ascii.h"

namespace quenlo {

namespace {
// Linear scan that returns nullptr when no state has the code; a city whose state code is unknown
// keeps an empty UF.
const EstadoIBGE* EstadoPorCodigo(int codigo) {
  for (std::size_t i = 0; i < kQuantidadeEstadosIBGE; ++i)
    if (kEstadosIBGE[i].codigo == codigo) return &kEstadosIBGE[i];
  return nullptr;
}
}  // namespace

int TFiscIBGE::BuscarPorCodigo(int codigo) {
  // Cleared first, so a code with no match leaves an empty list and returns 0.
  cidades_.clear();
  const MunicipioIBGE* begin = kMunicipiosIBGE;
  const MunicipioIBGE* end = kMunicipiosIBGE + kQuantidadeMunicipiosIBGE;
  // lower_bound needs the table sorted by code. It finds the first row whose code is not below
  // `codigo`, and the loop then copies rows while the code stays equal.
  const MunicipioIBGE* it = std::lower_bound(
      begin, end, codigo, [](const MunicipioIBGE& m, int c) { return m.codigo < c; });
  for (; it != end && it->codigo == codigo; ++it) {
    TFiscCidadeIBGE cidade;
    cidade.CodMunicipio = it->codigo;
    cidade.Municipio = it->nome;
    cidade.CodUF = it->codigoUF;
    if (const EstadoIBGE* uf = EstadoPorCodigo(it->codigoUF)) cidade.UF = uf->uf;
    cidades_.push_back(std::move(cidade));
  }
  return static_cast<int>(cidades_.size());
}

int TFiscIBGE::UFToCodUF(std::string_view uf) const {
  const std::string wanted = platform::UpperAscii(platform::Trim(uf));
  for (std::size_t i = 0; i < kQuantidadeEstadosIBGE; ++i)
    if (wanted == kEstadosIBGE[i].uf) return kEstadosIBGE[i].codigo;
  return -1;
}

TFiscIBGE& LookupIBGE(std::string_view /*pastaCache*/) {
  // Used from the window thread only; a function-local static is created once.
  static TFiscIBGE ibge;
  return ibge;
}

}  // namespace quenlo
