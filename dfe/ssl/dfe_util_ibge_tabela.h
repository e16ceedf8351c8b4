#pragma once
// The IBGE state and municipality tables the program carries (generated from
// data/ibge by data/ibge/gerar_tabela.py). Both are sorted by code.
#include <cstddef>

namespace quenlo {

struct EstadoIBGE {
  int codigo;
  const char* uf;    // two-letter abbreviation
  const char* nome;  // UTF-8
};

struct MunicipioIBGE {
  int codigo;    // seven digits, the first two being the state's code
  int codigoUF;
  const char* nome;  // UTF-8
};

extern const EstadoIBGE kEstadosIBGE[];
extern const std::size_t kQuantidadeEstadosIBGE;
extern const MunicipioIBGE kMunicipiosIBGE[];
extern const std::size_t kQuantidadeMunicipiosIBGE;

}  // namespace quenlo
