// fuzz-link: services
// Feeds arbitrary service replies to the GTIN reply path: the element search
// in the raw reply, the decoding of the result content and the reader.
// Nothing here may raise or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "services/gtin/conteudo_elemento.h"
#include "services/gtin/ret_consultar_gtin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string resposta(reinterpret_cast<const char*>(data), size);
  quenlo::TRetConsultarGTIN ret;
  ret.XmlRetorno = quenlo::XmlDaResposta(quenlo::ConteudoDoElemento(resposta, "ccgConsGTINResponse"));
  ret.LerXml();
  // The whole reply as result content, and a name taken from the input.
  ret.XmlRetorno = quenlo::XmlDaResposta(resposta);
  ret.LerXml();
  quenlo::ConteudoDoElemento(resposta, resposta.substr(0, size % 7));
  return 0;
}
