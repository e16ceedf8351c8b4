/*
 * Resolves service base addresses from the INI file in the program folder, falling back to the
 * built-in defaults.
 */
#include "app/rest/rest_urls.h"

#include "platform/error.h"
#include "platform/ini/ini_file.h"
#include "platform/path/path.h"
#include "platform/text/ascii.h"

namespace quenlo {

namespace {

std::string SemBarraFinal(std::string texto) {
  while (!texto.empty() && texto.back() == '/') texto.pop_back();
  return texto;
}

}  // namespace

std::string CaminhoArquivoUrlsRest() {
  return platform::JoinPath(platform::ProgramFolder(), kArquivoUrlsRest);
}

std::string UrlRest(const RestUrl& url) {
  const std::string arquivo = CaminhoArquivoUrlsRest();
  if (platform::FileExists(arquivo)) {
    const platform::IniFile ini(arquivo);
    std::string valor =
        SemBarraFinal(platform::Trim(ini.ReadString(kSecaoUrlsRest, url.key, "")));
    // A key present but blank falls through to the default, just as an absent file or key does.
    if (!valor.empty()) return valor;
  }
  return std::string(url.padrao);
}

std::string UrlRestInformada(const RestUrl& url) {
  std::string valor = UrlRest(url);
  // Reached for services without a default, such as the Ailog and ANTT ones, while their key is
  // unset.
  if (valor.empty())
    throw platform::Exception("URL não definida para: " + std::string(url.key) + " (informe o endereço na chave " +
                              std::string(url.key) + " da seção [" + std::string(kSecaoUrlsRest) + "] de " +
                              CaminhoArquivoUrlsRest() + ")");
  return valor;
}

}  // namespace quenlo
