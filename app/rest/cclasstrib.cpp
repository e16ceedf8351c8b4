#include "app/rest/cclasstrib.h"

#include <fstream>

#include "app/rest/cclasstrib_cert_http_helper.h"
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
  std::ofstream arquivo(caminho, std::ios::binary | std::ios::trunc);
  arquivo << "\xEF\xBB\xBF" << texto;
  arquivo.close();
  if (!arquivo) throw platform::Exception("Não foi possível gravar o arquivo " + caminho);
  return caminho;
}

}  // namespace quenlo
