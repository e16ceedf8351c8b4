#include "app/erp_paths.h"

#include <gtest/gtest.h>

namespace quenlo {
namespace {

TEST(ErpPathsTest, SystemAndRootFoldersFromTheCompanyFolder) {
  const struct {
    const char* empresa;
    const char* sistema;
    const char* raiz;
  } cases[] = {
      {"C:\\SIS\\FIRMA01", "C:\\SIS\\", "C:\\SIS\\"},
      {"C:\\SIS\\firma01", "C:\\SIS\\", "C:\\SIS\\"},          // found in upper case, spelling kept
      {"c:\\Sis\\Firma01\\", "c:\\Sis\\", "c:\\Sis\\"},
      {"C:\\DADOS\\EMP01", "", ""},                            // no FIRMA folder
      {"C:", "C:\\sis", ""},                                    // a bare drive: the program's drive
      {"", "C:\\sis", ""},
      {"C:\\X\\SISFIRMA\\FIRMA01", "C:\\X\\SISFIRMA\\", "C:\\X\\SISFIRMA\\"},  // FIRMA inside a name doesn't count
      {"/srv/erp/SIS/FIRMA01", "/srv/erp/SIS/", "/srv/erp/SIS/"},
      {"FIRMA01", "", ""},                                      // no separator before FIRMA
      {"C:\\SIS\\FIRMA", "C:\\SIS\\", "C:\\SIS\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.empresa);
    EXPECT_EQ(PastaSistemaErp(c.empresa), c.sistema);
    EXPECT_EQ(PastaRaizErp(c.empresa), c.raiz);
  }
}

TEST(ErpPathsTest, JoiningPutsOneSeparatorOfTheFoldersKind) {
  const struct {
    const char* pasta;
    const char* nome;
    const char* caminho;
  } cases[] = {
      {"C:\\SIS\\", "TABRIX.INI", "C:\\SIS\\TABRIX.INI"},
      {"C:\\SIS", "TABRIX.INI", "C:\\SIS\\TABRIX.INI"},
      {"", "TABRIX.INI", "TABRIX.INI"},
      {"/srv/erp/SIS", "TABRIX.INI", "/srv/erp/SIS/TABRIX.INI"},
      {"/srv/erp/SIS/", "TABRIX.INI", "/srv/erp/SIS/TABRIX.INI"},
  };
  for (const auto& c : cases) EXPECT_EQ(JuntaPastaErp(c.pasta, c.nome), c.caminho) << c.pasta;
}

}  // namespace
}  // namespace quenlo
