/*
 * Finds an element by exact, case-insensitive tag name. It searches an upper-cased copy and cuts
 * the content from the original text at the same offsets, which stay aligned because ASCII
 * upper-casing keeps the length.
 */
#include "services/gnre/elemento_exato.h"

#include "platform/text/ascii.h"

namespace quenlo {

std::string LerElementoExato(std::string_view texto, std::string_view nome) {
  const std::string alto = platform::UpperAscii(texto);
  const std::string inicio = "<" + platform::UpperAscii(nome);
  const std::string fim = "</" + platform::UpperAscii(nome) + ">";
  std::size_t p = alto.find(inicio);
  while (p != std::string::npos) {
    const std::size_t depois = p + inicio.size();
    // Example: for nome "exige", the tag "<exigeProduto>" fails here because P follows the name,
    // and the search resumes after it.
    if (depois < alto.size() && (alto[depois] == ' ' || alto[depois] == '>')) {
      const std::size_t gt = alto.find('>', depois);
      if (gt == std::string::npos) return {};
      if (alto[gt - 1] == '/') return {};  // self-closed: no content
      const std::size_t q = alto.find(fim, gt + 1);
      if (q == std::string::npos) return {};
      return platform::Trim(texto.substr(gt + 1, q - gt - 1));
    }
    p = alto.find(inicio, depois);
  }
  return {};
}

}  // namespace quenlo
