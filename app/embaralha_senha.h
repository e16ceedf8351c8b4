#pragma once
// The proxy password stands scrambled in the company's CONFIGKP.INI: a
// reversible substitution of the printable ASCII characters (each moved 17
// places round the 94 characters from '!' to '~'). Other characters, the
// blank included, stay as they are, so DesembaralhaSenha(EmbaralhaSenha(x))
// is x for every text.
#include <string>
#include <string_view>

namespace quenlo {

std::string EmbaralhaSenha(std::string_view senha);
std::string DesembaralhaSenha(std::string_view senha);

}  // namespace quenlo
