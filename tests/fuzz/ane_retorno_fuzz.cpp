// fuzz-link: services
// Arbitrary bytes read as an insurer's reply: the first byte picks the
// reader (ATM, or the ELT / Porto Seguro upload reply), the rest is the
// reply data. A reader must never raise, and a reply that left any error
// must never count as a success; anything else (a crash, a leak, a read past
// a buffer) is a fault too.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "dfe/criar.h"
#include "services/ane/fisc_ane.h"
#include "services/ane/fisc_ane_provider_atm.h"
#include "services/ane/fisc_ane_provider_elt.h"

namespace {

using namespace quenlo;

class LeitorATM : public TFiscANeProviderATM {
 public:
  using TFiscANeProviderATM::LerRetornoEnvio;
  using TFiscANeProviderATM::TFiscANeProviderATM;
};

class LeitorELT : public TFiscANeProviderELT {
 public:
  using TFiscANeProviderELT::LerRetornoEnvio;
  using TFiscANeProviderELT::TFiscANeProviderELT;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::unique_ptr<TFiscANe> ane = Criar<TFiscANe>();
  static auto atm = CriarProvider<LeitorATM>(ane.get());
  static auto elt = CriarProvider<LeitorELT>(ane.get());
  if (size == 0) return 0;

  TANeEnviarResponse& r = ane->WebService().Enviar();
  r.Clear();
  r.Sucesso = true;  // as the pipeline leaves it after a returned call
  r.ArquivoRetorno.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    if (data[0] & 1) elt->LerRetornoEnvio(r);
    else atm->LerRetornoEnvio(r);
  } catch (...) {
    std::abort();
  }
  if (r.Sucesso && !r.Erros.empty()) std::abort();
  return 0;
}
