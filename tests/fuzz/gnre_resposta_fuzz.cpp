// fuzz-link: services
// Feeds arbitrary service replies to the GNRE readers: the batch receipt,
// the batch result in both layouts, the state configuration and a returned
// guide loaded from text. The reading's own conversion errors are answers;
// anything else (a crash, a read past a buffer) is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dfe/criar.h"
#include "platform/error.h"
#include "services/gnre/config_uf.h"
#include "services/gnre/fisc_gnre.h"
#include "services/gnre/guias_retorno.h"
#include "services/gnre/resposta_gnre.h"
#include "services/gnre/result_lote_gnre.h"
#include "services/gnre/ret_lote_gnre.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string texto = quenlo::TextoRespostaGNRE(input, "gnreRespostaMsg") + input;

  quenlo::TTretLote_GNRE recibo;
  recibo.Leitor.Arquivo = texto;
  recibo.LerXml();

  quenlo::TTConfigUf config;
  config.Leitor.Arquivo = texto;
  config.LerXml();

  try {
    quenlo::TTResultLote_GNRE resultado;
    resultado.Leitor.Arquivo = texto;
    resultado.LerXml();
  } catch (const quenlo::platform::Exception&) {
  }

  static auto gnre = quenlo::Criar<quenlo::TFiscGNRE>();
  try {
    gnre->GuiasRetorno().Clear();
    gnre->GuiasRetorno().LoadFromString(input);
  } catch (const quenlo::platform::Exception&) {
  }
  quenlo::NomeArquivoSeguro(input);
  return 0;
}
