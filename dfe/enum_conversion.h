#pragma once
// Conversion between enumerated values and their code texts over two
// parallel tables, as every document family uses for its own enumerations.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "dfe/enums.h"
#include "platform/text/ascii.h"

namespace quenlo {

// Walks the whole table; the last entry whose text matches (without case)
// wins. No match: ok is false and the table's first value is returned.
template <typename E>
E TextoParaEnumerado(bool& ok, std::string_view text, std::span<const std::string_view> texts,
                     std::span<const E> values) {
  std::ptrdiff_t found = -1;
  const std::size_t n = texts.size() < values.size() ? texts.size() : values.size();
  for (std::size_t i = 0; i < n; ++i)
    if (platform::EqualsIgnoreCase(text, texts[i])) found = static_cast<std::ptrdiff_t>(i);
  ok = found >= 0;
  return ok ? values[static_cast<std::size_t>(found)] : values.front();
}

// The last entry whose value matches gives the text; no match gives "".
template <typename E>
std::string EnumeradoParaTexto(E value, std::span<const std::string_view> texts,
                               std::span<const E> values) {
  std::string result;
  const std::size_t n = texts.size() < values.size() ? texts.size() : values.size();
  for (std::size_t i = 0; i < n; ++i)
    if (values[i] == value) result = std::string(texts[i]);
  return result;
}

std::string AmbienteParaCodigo(TFiscTipoAmbiente ambiente);
TFiscTipoAmbiente CodigoParaAmbiente(bool& ok, std::string_view codigo);
std::string TipoEmissaoParaCodigo(TFiscTipoEmissao tipo);

}  // namespace quenlo
