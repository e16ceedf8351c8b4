#pragma once
// Text search for an element in a reply that need not be well-formed as a
// whole: the content of the first element of a local name, whatever its
// namespace prefix, names compared without regard to case.
#include <string>
#include <string_view>

namespace quenlo {

// The text between the opening and the matching closing tag (tags
// excluded), or empty when the element is missing, empty or not closed.
std::string ConteudoDoElemento(std::string_view xml, std::string_view nomeLocal);

}  // namespace quenlo
