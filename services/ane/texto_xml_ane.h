#pragma once
// How the insurer providers put texts into the messages they build by hand.
#include <string>
#include <string_view>

namespace quenlo {

// & < > as character references, so a value can't close or open an element.
std::string EscaparTextoXml(std::string_view texto);

// The text inside one CDATA section; a "]]>" in it is split across two
// sections so it can't end the section early.
std::string EnvolverEmCData(std::string_view texto);

}  // namespace quenlo
