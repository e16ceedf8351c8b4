#pragma once
// A plain download of one address into one file, the way a browser-less
// program fetches a picture: whatever the server answers (an error page
// included) is written, and only an empty file counts as a failed download.
#include <cstdint>
#include <string>

namespace quenlo {

// Bounds of one download. A product picture is a few hundred kilobytes; an
// answer beyond these is no picture worth waiting for.
struct LimitesDownload {
  std::int64_t bytes = std::int64_t{16} * 1024 * 1024;
  std::int64_t milissegundos = 30000;  // the whole download, redirections included
};

// GET `url` (redirections followed, the environment's proxy settings, the
// program's file name as user agent) and writes the answer's body into
// `arquivo`, created or replaced, block by block as it arrives; the window's
// events are processed meanwhile. True when the file is not empty
// afterwards. A failed connection, an answer cut off (beyond `limites`, or
// broken) or a failure to write the file gives false and leaves no file.
// Never throws.
bool BaixaArquivo(const std::string& url, const std::string& arquivo, const LimitesDownload& limites = {});

}  // namespace quenlo
