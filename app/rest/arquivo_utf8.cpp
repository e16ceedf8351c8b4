/*
 * Writes the text as UTF-8 with a byte-order mark to the resolved native path, raising
 * platform::Exception when the file can't be written.
 */
#include "app/rest/arquivo_utf8.h"

#include <fstream>

#include "platform/error.h"
#include "platform/path/path.h"

namespace quenlo {

void GravaArquivoUtf8ComBom(const std::string& caminho, const std::string& texto) {
  const std::string nativo = platform::ResolveCase(platform::ToNativePath(caminho));
  std::ofstream arquivo(nativo, std::ios::binary | std::ios::trunc);
  if (arquivo) {
    arquivo << "\xEF\xBB\xBF" << texto;
    arquivo.close();
  }
  // An empty path raises even when a stream happened to open.
  if (caminho.empty() || !arquivo) {
    throw platform::Exception("Não foi possível gravar o arquivo \"" + caminho + "\"");
  }
}

}  // namespace quenlo
