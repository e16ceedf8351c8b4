#pragma once
// JSON from outside (replies, requests built from ERP rows) read with a limit
// on nesting. The JSON library parses, prints and frees nested values by
// recursion, so a text of a hundred thousand "[" would exhaust the stack;
// beyond the limit a text counts as not parsing and is shown as received.
#include <string_view>

#include <nlohmann/json.hpp>

namespace quenlo {

// Deeper than any reply or request of the services (they nest a handful of
// levels), far below what the stack can take.
inline constexpr int kProfundidadeMaximaJson = 128;

// True when arrays and objects in `texto` nest at most `limite` levels
// (brackets inside strings don't count).
bool ProfundidadeJsonAceitavel(std::string_view texto, int limite = kProfundidadeMaximaJson);

// The parsed value, or a discarded value (is_discarded()) when the text is
// not JSON or nests too deep.
nlohmann::ordered_json LeJsonLimitado(std::string_view texto);

// `texto` with the superfluous leading zeros of its numbers removed
// ("000111" -> "111", "-007.5" -> "-7.5"); strings are left alone.
std::string NumerosSemZerosAEsquerda(std::string_view texto);

}  // namespace quenlo
