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

// A relative company folder is taken from the working directory, so the root
// folder derived from it is a real folder; ERP and absolute paths stay.
TEST(ErpPathsTest, RelativeCompanyFolderResolvesAgainstTheWorkingDirectory) {
  const struct {
    const char* argumento;
    const char* pastaAtual;
    const char* empresa;
  } cases[] = {
      {"FIRMA01", "/srv/erp/SIS", "/srv/erp/SIS/FIRMA01"},
      {"SIS/FIRMA01", "/srv/erp", "/srv/erp/SIS/FIRMA01"},
      {"./FIRMA01/", "/srv/erp/SIS/", "/srv/erp/SIS/FIRMA01"},
      {"SIS\\FIRMA01", "/srv/erp", "/srv/erp/SIS\\FIRMA01"},
      {"/srv/erp/SIS/FIRMA01", "/tmp", "/srv/erp/SIS/FIRMA01"},
      {"C:\\SIS\\FIRMA01", "/tmp", "C:\\SIS\\FIRMA01"},
      {"c:", "/tmp", "c:"},
      {"\\SIS\\FIRMA01", "/tmp", "\\SIS\\FIRMA01"},
      {"", "/tmp", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argumento);
    EXPECT_EQ(PastaEmpresaAbsoluta(c.argumento, c.pastaAtual), c.empresa);
  }
  EXPECT_EQ(PastaRaizErp(PastaEmpresaAbsoluta("FIRMA01", "/srv/erp/SIS")), "/srv/erp/SIS/");
}

}  // namespace
}  // namespace quenlo
