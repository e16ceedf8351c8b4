#pragma once
// The process-wide IBGE locality lookup: municipalities by code and state
// codes by abbreviation, over the table the program carries. Nothing is
// downloaded; the cache file name is kept for callers that set it, but no
// cache is written.
#include <string>
#include <string_view>
#include <vector>

namespace quenlo {

struct TFiscCidadeIBGE {
  int CodMunicipio = 0;
  std::string Municipio;  // UTF-8
  int CodUF = 0;
  std::string UF;         // two-letter abbreviation
};

class TFiscIBGE {
 public:
  // Fills Cidades with the municipalities of that code; returns how many.
  int BuscarPorCodigo(int codigo);
  const std::vector<TFiscCidadeIBGE>& Cidades() const { return cidades_; }
  // The state's IBGE code, -1 when the abbreviation has none (any case).
  int UFToCodUF(std::string_view uf) const;

  std::string CacheArquivo = "FiscIBGE.txt";

 private:
  std::vector<TFiscCidadeIBGE> cidades_;
};

// The shared lookup object, created on first use. `pastaCache` blank means
// the program's folder; it only names where a cache would live.
TFiscIBGE& LookupIBGE(std::string_view pastaCache = "");

}  // namespace quenlo
