/*
 * Fetches the tax classification table as JSON with a client bound to a certificate serial, which
 * is read from the company folder's ConfigKP.ini. Then stores the reply in that folder.
 * BaixaClassTrib uses the URL from UrlRest(kUrlClassTrib) when no base address is given.
 * GravaRetornoClassTrib parses the text before touching the file and returns the path it wrote.
 */
#include "app/rest/cclasstrib.h"

#include <cstdio>
#include <fstream>

#include "app/rest/cclasstrib_cert_http_helper.h"
#include "app/rest/json_limitado.h"
#include "app/rest/rest_urls.h"
#include "platform/error.h"
#include "platform/ini/ini_file.h"
#include "platform/path/path.h"

namespace quenlo {

std::string BaixaClassTrib(std::string_view SerialCert, const std::string& enderecoBase) {
  const TCertHTTPHelper cliente(SerialCert);
  const std::string base = enderecoBase.empty() ? UrlRest(kUrlClassTrib) : enderecoBase;
  return cliente.GetJSON(base + std::string(kCaminhoClassTrib));
}

std::string SerieCertificadoClassTrib(std::string_view pastaEmpresa) {
  const platform::IniFile configKp(platform::JoinPath(platform::ToNativePath(pastaEmpresa), "ConfigKP.ini"));
  return configKp.ReadString("CERTIFICADO", "SerieCertificado", "");
}

std::string GravaRetornoClassTrib(std::string_view pastaEmpresa, const std::string& texto) {
  const std::string caminho = platform::ResolveCase(
      platform::JoinPath(platform::ToNativePath(pastaEmpresa), std::string(kArquivoRetornoClassTrib)));
  // A cut-off body must not replace a good table: only complete JSON is
  // written, beside the old file first and then put in its place.
  if (LeJsonLimitado(texto).is_discarded())
    throw platform::Exception("A resposta do serviço de classificação tributária não é um JSON completo; o arquivo " +
                              caminho + " foi mantido como estava.");
  const std::string provisorio = caminho + ".tmp";
  std::ofstream arquivo(provisorio, std::ios::binary | std::ios::trunc);
  arquivo << "\xEF\xBB\xBF" << texto;
  arquivo.close();
  // If writing or renaming fails, the temporary file is deleted and the exception names the
  // target, so the previous file stays in place.
  if (!arquivo || std::rename(provisorio.c_str(), caminho.c_str()) != 0) {
    std::remove(provisorio.c_str());
    throw platform::Exception("Não foi possível gravar o arquivo " + caminho);
  }
  return caminho;
}

}  // namespace quenlo
