#pragma once
// Whether a downloaded file really is a picture the ERP can show.
#include <string>

namespace quenlo {

// True when the file decodes as a PNG image. Anything else (an HTML error
// page, another image format, a cut-off PNG, a missing file) gives false.
bool ImagemPNGValida(const std::string& arquivo);

}  // namespace quenlo
