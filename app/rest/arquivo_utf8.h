#pragma once
// Saving a text file as UTF-8 with a byte-order mark, the way the CIOT logs
// and the downloaded JSON are written.
#include <string>

namespace quenlo {

// Creates or replaces the file (an ERP path or a native one). Raises
// platform::Exception naming the file when it can't be written.
void GravaArquivoUtf8ComBom(const std::string& caminho, const std::string& texto);

}  // namespace quenlo
