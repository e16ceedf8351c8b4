// fuzz-link: services
// Any insurer reply: the endorsement client extracts its element, finds a
// SOAP fault or its codigo_html, and any insurer parameter text is read,
// ending with a text or a framework error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dfe/criar.h"
#include "dfe/xml/xml_exception.h"
#include "services/ane/fisc_ane.h"
#include "services/ane/fisc_ane_config_params.h"
#include "services/ane/fisc_ane_webservice.h"

namespace {

template <typename Base>
class TClienteFuzz : public Base {
 public:
  using Base::Base;
  std::string Extrair(const std::string& reply, const std::vector<std::string>& caminho) {
    return this->ExtrairResposta(reply, caminho);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quenlo;
  static auto ane = Criar<TFiscANe>();
  const std::string texto(reinterpret_cast<const char*>(data), size);

  TFiscANeConfigParams params;
  params.SetAsString(texto);
  params.ValorParametro(params.Linhas().empty() ? "" : params.Linhas().front());
  params.ParamTemValor("a", texto.substr(0, 3));

  TFiscANeWebservice::ExtrairHtml(texto);
  TClienteFuzz<TFiscANeWebserviceSoap11> soap(*ane, "POST", texto, tmEnviar, "text/xml");
  TClienteFuzz<TFiscANeWebserviceNoSoap> semEnvelope(*ane, "POST", texto, tmConsultar, "text/xml");
  soap.BaseURL();
  for (const std::vector<std::string>& caminho :
       {std::vector<std::string>{"retorno", "numero"}, std::vector<std::string>{""},
        std::vector<std::string>{}}) {
    try {
      soap.Extrair(texto, caminho);
    } catch (const EFiscDFeException&) {
    } catch (const EFiscXmlException&) {
    }
    try {
      semEnvelope.Extrair(texto, caminho);
    } catch (const EFiscDFeException&) {
    } catch (const EFiscXmlException&) {
    }
  }
  return 0;
}
