#include "app/checa_indices_tag.h"

#include <string>

#include "app/dtm_dfe.h"
#include "platform/ini/ini_file.h"
#include "platform/path/path.h"
#include "platform/ui/ui.h"

namespace quenlo {

void eChecaIndicesTag(const std::vector<platform::db::Table*>& tabelas, std::string_view arquivoIni) {
  platform::Ui& ui = platform::CurrentUi();
  if (arquivoIni.empty()) {
    ui.Message("Favor informar o Nome do arquivo ini em:\reChecaIndicesTag", platform::MessageKind::Warning);
    return;
  }
  std::string caminho;
  if (arquivoIni.find(":\\") != std::string_view::npos || arquivoIni.front() == '/')
    caminho = platform::ToNativePath(arquivoIni);
  else
    caminho = platform::JoinPath(platform::ProgramFolder(), arquivoIni);
  if (!platform::FileExists(caminho))
    ui.Message("Arquivo não encontrado:" + caminho, platform::MessageKind::Warning);

  const platform::IniFile ini(caminho);
  if (!ini.ReadBool("GERAL", "TAGCDX_NOME_TABELA", false)) return;
  for (platform::db::Table* tabela : tabelas)
    if (!tabela->IndexFiles().empty()) tabela->IndexFiles().clear();
}

void eChecaIndicesTag(Tdtm_DFE& dataModule, std::string_view arquivoIni) {
  eChecaIndicesTag(dataModule.Tabelas(), arquivoIni);
}

}  // namespace quenlo
