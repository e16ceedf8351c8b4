// fuzz-link: app
// Any reply text goes through the CIOT clients' formatting without a crash,
// and any text written as a value of a line-built ANTT request comes back
// unchanged when the request is parsed: no value can break or add members.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "app/rest/ailog_ciot_api.h"
#include "app/rest/envio_rest.h"
#include "app/rest/json_linhas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quenlo;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string texto = TextoUtf8(bytes);

  TAilogCiotApiV3::FormatarJSON(texto);
  TAilogCiotApiV3::FormatarMensagensJson(texto);

  JsonLinhas json;
  json.Membro("A", JsonLinhas::Texto(texto));
  json.Lista("B").ValorNaLista(JsonLinhas::Texto(texto));
  const auto lido = nlohmann::ordered_json::parse(json.TextoObjeto(true), nullptr, false);
  if (lido.is_discarded() || lido.size() != 2 || lido["A"] != texto || lido["B"][0] != texto) std::abort();
  return 0;
}
