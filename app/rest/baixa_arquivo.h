#pragma once
// A plain download of one address into one file, the way a browser-less
// program fetches a picture: whatever the server answers (an error page
// included) is written, and only an empty file counts as a failed download.
#include <string>

namespace quenlo {

// GET `url` (redirections followed, the environment's proxy settings, the
// program's file name as user agent) and writes the answer's body into
// `arquivo`, created or replaced. True when the file is not empty afterwards;
// a connection failure leaves an empty file and gives false, as does any
// failure to write the file. Never throws.
bool BaixaArquivo(const std::string& url, const std::string& arquivo);

}  // namespace quenlo
