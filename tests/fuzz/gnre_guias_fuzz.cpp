// fuzz-link: services
// Arbitrary texts loaded into the GNRE guide list: as guide batches (read in
// both layouts and generated again) and as guide INI text (read, generated
// and written back). The documented answers to bad input are the platform's
// exceptions (unreadable dates, values that can't be written); a crash, a
// hang or a read past a buffer is a fault.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "dfe/criar.h"
#include "dfe/fisc_dfe.h"
#include "platform/error.h"
#include "services/gnre/configuracoes_gnre.h"
#include "services/gnre/dono_guias.h"
#include "services/gnre/guias.h"

namespace {

class ComponenteGNRE : public quenlo::TFiscDFe, public quenlo::TDonoGuias {
 public:
  std::string GetNomeModeloDFe() override { return "GNRE"; }
  std::string GerarNomeArqSchema(quenlo::TLayOutGNRE, double) override { return {}; }
  bool TemGuiaImpressora() const override { return false; }
  void ImprimirGuia() override {}
  void ImprimirGuiaPDF() override {}
  std::string PathPDFGuiaImpressora() const override { return {}; }

 protected:
  std::unique_ptr<quenlo::TConfiguracoes> CriarConfiguracoes() override {
    return quenlo::Criar<quenlo::TConfiguracoesGNRE>(this);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quenlo;
  static std::unique_ptr<ComponenteGNRE> componente = [] {
    auto c = Criar<ComponenteGNRE>();
    static_cast<TConfiguracoesGNRE&>(c->Configuracoes()).Arquivos().SetSalvar(false);
    return c;
  }();
  auto& conf = static_cast<TConfiguracoesGNRE&>(componente->Configuracoes());
  conf.Geral().SetVersaoDF(size % 2 == 0 ? ve100 : ve200);

  const std::string input(reinterpret_cast<const char*>(data), size);
  TGuias guias(componente.get());
  try {
    guias.LoadFromString(input, true);
  } catch (const platform::Exception&) {
  }
  // Always INI text, never a file name: the prefix holds "[", "]" and "=".
  try {
    if (guias.LoadFromIni("[Complemento]\nproduto=1\n" + input)) guias.GerarIni();
  } catch (const platform::Exception&) {
  }
  return 0;
}
