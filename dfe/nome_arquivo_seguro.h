#pragma once
// The rule that keeps a name taken from a reply or a table inside the folder
// it is saved in: the name can only ever be one file name.
#include <string>
#include <string_view>

namespace quenlo {

// `nome` made safe to be one file name: path separators ('/', '\\'), the
// drive colon and control characters become '_', and "." or ".." become "_".
std::string NomeArquivoSeguro(std::string_view nome);

}  // namespace quenlo
