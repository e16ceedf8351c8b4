#include "app/rest/rest_urls.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/app/rest/program_folder_override.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using testing::ProgramFolderOverride;
using testing::TempDir;
using testing::WriteFileBytes;

TEST(UrlRest, DefaultsWhenNoFileBesideTheProgram) {
  TempDir pasta;
  ProgramFolderOverride programa(pasta.Path());
  EXPECT_EQ(UrlRest(kUrlAilogProducao), kUrlAilogProducao.padrao);
  EXPECT_EQ(UrlRest(kUrlClassTrib), kUrlClassTrib.padrao);
}

TEST(UrlRest, FileReplacesOnlyTheKeysItHolds) {
  struct Caso {
    const char* conteudo;
    RestUrl url;
    std::string esperado;
  };
  const Caso casos[] = {
      {"[REST]\r\nAilogProducao=https://127.0.0.1:8443/AilogBankService\r\n", kUrlAilogProducao,
       "https://127.0.0.1:8443/AilogBankService"},
      // Key and section names match without regard to case; blanks and the
      // trailing slash go, so callers can append "/api/..." safely.
      {"[rest]\nanttproducao =  https://127.0.0.1:9/pefServices/api/  \n", kUrlAnttProducao,
       "https://127.0.0.1:9/pefServices/api"},
      // An empty value keeps the default rather than sending to "" + path.
      {"[REST]\nImagensProdutos=\n", kUrlImagensProdutos, std::string(kUrlImagensProdutos.padrao)},
      // Another key's value doesn't leak.
      {"[REST]\nAilogProducao=https://x\n", kUrlAilogHomologacao,
       std::string(kUrlAilogHomologacao.padrao)},
  };
  for (const Caso& caso : casos) {
    TempDir pasta;
    ProgramFolderOverride programa(pasta.Path());
    WriteFileBytes(pasta / "QuenloREST.ini", caso.conteudo);
    EXPECT_EQ(UrlRest(caso.url), caso.esperado) << caso.conteudo;
  }
}

TEST(UrlRest, FileNameMatchesWithoutRegardToCase) {
  TempDir pasta;
  ProgramFolderOverride programa(pasta.Path());
  WriteFileBytes(pasta / "quenlorest.INI", "[REST]\nClassTrib=https://127.0.0.1:1\n");
  EXPECT_EQ(UrlRest(kUrlClassTrib), "https://127.0.0.1:1");
}

}  // namespace
}  // namespace quenlo
