#pragma once
// Reading one element by its exact name from a reply text, where the plain
// reader would also match longer names that begin alike (exigeProduto and
// exigeProdutoX) or attributes.
#include <string>
#include <string_view>

namespace quenlo {

// The content of the first element named exactly `nome` in `texto`: the start
// tag is "<" + nome followed by a blank or ">", compared without regard to
// case; the content runs to the matching "</" + nome + ">". Empty when there
// is no such element.
std::string LerElementoExato(std::string_view texto, std::string_view nome);

}  // namespace quenlo
