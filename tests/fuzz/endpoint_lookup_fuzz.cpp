// fuzz-link: dfe
// Any endpoint-list text: every lookup ends (redirection loops are caught)
// with a URL or a framework error, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dfe/criar.h"
#include "dfe/exceptions.h"
#include "dfe/fisc_dfe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quenlo;
  auto dfe = Criar<TFiscDFe>();
  dfe->Configuracoes().WebServices().SetParams(
      std::string(reinterpret_cast<const char*>(data), size) + "\n[F_ZZ_H]\nS=x\n");
  for (const char* uf : {"SP", "PE", "A", "ZZ"})
    for (TFiscTipoAmbiente ambiente : {taProducao, taHomologacao})
      for (double pedida : {0.0, 1.0, 2.5}) {
        double versao = pedida;
        std::string url, servico, action;
        try {
          dfe->LerServicoDeParams("F", uf, ambiente, "S", versao, url, servico, action);
          if (url.empty()) __builtin_trap();
        } catch (const EFiscDFeException&) {
        }
      }
  return 0;
}
