/*
 * Applies the ERP's index layout from its INI file to the table list and can then check each
 * table's indexes against its records. The INI step runs first and may empty the index-file lists,
 * so the check opens each table with the lists it will really use. Problems are reported through
 * messages or atypical situations rather than thrown.
 */
#include "app/checa_indices_tag.h"

#include <string>

#include "app/dtm_dfe.h"
#include "app/situacao_atipica.h"
#include "platform/db/db_error.h"
#include "platform/db/dbf_file.h"
#include "platform/ini/ini_file.h"
#include "platform/path/path.h"
#include "platform/ui/ui.h"

namespace quenlo {

namespace {

void ChecaConsistencia(const std::vector<platform::db::Table*>& tabelas, std::string_view pastaTabelas) {
  const std::string pasta = platform::ToNativePath(pastaTabelas);
  for (platform::db::Table* tabela : tabelas) {
    const std::string caminho = platform::JoinPath(pasta, platform::ToNativePath(tabela->TableName()));
    // Tables with no file in the folder, under either the bare name or the name plus ".dbf", are
    // skipped.
    if (!platform::FileExists(caminho) && !platform::FileExists(caminho + ".dbf")) continue;
    // A missing index file is the table's open's to report, when it is used.
    bool indicesPresentes = true;
    for (const std::string& indice : tabela->IndexFiles()) {
      const std::string arquivo = platform::JoinPath(pasta, platform::ToNativePath(indice));
      // If any listed index file is missing, under its name or with ".cdx", the table is skipped
      // without being opened.
      indicesPresentes = indicesPresentes && (platform::FileExists(arquivo) || platform::FileExists(arquivo + ".cdx"));
    }
    if (!indicesPresentes) continue;
    try {
      platform::db::DbfFile::Options opcoes;
      opcoes.indexFiles = tabela->IndexFiles();
      auto arquivo = platform::db::DbfFile::Open(caminho, opcoes);
      arquivo->Indexes().VerifyAgainst(arquivo->RecordCount());
    } catch (const platform::db::DbError& e) {
      MostraSituacaoAtipica(e.what());
    }
  }
}

}  // namespace

void eChecaIndicesTag(const std::vector<platform::db::Table*>& tabelas, std::string_view arquivoIni,
                      std::string_view pastaTabelas) {
  platform::Ui& ui = platform::CurrentUi();
  if (arquivoIni.empty()) {
    ui.Message("Favor informar o Nome do arquivo ini em:\reChecaIndicesTag", platform::MessageKind::Warning);
    return;
  }
  std::string caminho;
  // front() is safe because an empty name has already returned. A name containing ":\" or starting
  // with '/' is taken as given, and any other name is joined to the program folder.
  if (arquivoIni.find(":\\") != std::string_view::npos || arquivoIni.front() == '/')
    caminho = platform::ToNativePath(arquivoIni);
  else
    caminho = platform::JoinPath(platform::ProgramFolder(), arquivoIni);
  // The warning does not stop the run; the INI is still opened and the rest still runs.
  if (!platform::FileExists(caminho))
    ui.Message("Arquivo não encontrado:" + caminho, platform::MessageKind::Warning);

  const platform::IniFile ini(caminho);
  if (ini.ReadBool("GERAL", "TAGCDX_NOME_TABELA", false))
    for (platform::db::Table* tabela : tabelas)
      if (!tabela->IndexFiles().empty()) tabela->IndexFiles().clear();
  if (!pastaTabelas.empty()) ChecaConsistencia(tabelas, pastaTabelas);
}

void eChecaIndicesTag(Tdtm_DFE& dataModule, std::string_view arquivoIni, std::string_view pastaTabelas) {
  // Forwards the data module's table list to the list overload.
  eChecaIndicesTag(dataModule.Tabelas(), arquivoIni, pastaTabelas);
}

}  // namespace quenlo
