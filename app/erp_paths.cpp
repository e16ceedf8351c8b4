/*
 * Derives the root and system folders from the company folder text, joins ERP-style paths, and
 * makes a relative company argument absolute using the working directory.
 */
#include "app/erp_paths.h"

#include "app/funcoes.h"

namespace quenlo {

std::string PastaRaizErp(std::string_view pastaEmpresa) {
  // MaiusculaTexto changes a-z only, so byte positions stay the same.
  const std::string maiuscula = MaiusculaTexto(pastaEmpresa);
  // Each "FIRMA" is tried in turn, and the first one preceded by a separator wins:
  // "C:\SIS\XFIRMA\FIRMA01" gives "C:\SIS\XFIRMA\". A match at position 0 never counts.
  for (std::size_t at = maiuscula.find("FIRMA"); at != std::string::npos;
       at = maiuscula.find("FIRMA", at + 1)) {
    if (at > 0 && (maiuscula[at - 1] == '\\' || maiuscula[at - 1] == '/'))
      return std::string(pastaEmpresa.substr(0, at));
  }
  return {};
}

std::string PastaSistemaErp(std::string_view pastaEmpresa) {
  if (TamanhoTexto(pastaEmpresa) > 2) return PastaRaizErp(pastaEmpresa);
  return "C:\\sis";
}

std::string JuntaPastaErp(std::string_view pasta, std::string_view nome) {
  std::string caminho(pasta);
  // The separator is '/' only when the folder has slashes and no backslash: "/dados" + "x" gives
  // "/dados/x", while "C:\SIS" + "x" gives "C:\SIS\x".
  if (!caminho.empty() && caminho.back() != '\\' && caminho.back() != '/')
    caminho += caminho.find('/') != std::string::npos && caminho.find('\\') == std::string::npos ? '/' : '\\';
  caminho += nome;
  return caminho;
}

std::string PastaEmpresaAbsoluta(std::string_view argumento, std::string_view pastaAtual) {
  const bool temDrive = argumento.size() >= 2 && argumento[1] == ':' &&
                        ((argumento[0] >= 'A' && argumento[0] <= 'Z') || (argumento[0] >= 'a' && argumento[0] <= 'z'));
  if (argumento.empty() || argumento.front() == '/' || argumento.front() == '\\' || temDrive || pastaAtual.empty())
    return std::string(argumento);
  std::string_view resto = argumento;
  while (resto.size() >= 2 && resto[0] == '.' && (resto[1] == '/' || resto[1] == '\\')) resto.remove_prefix(2);
  if (resto == ".") resto = {};
  std::string caminho(pastaAtual);
  if (caminho.back() != '/') caminho += '/';
  caminho += resto;
  while (caminho.size() > 1 && caminho.back() == '/') caminho.pop_back();
  return caminho;
}

}  // namespace quenlo
