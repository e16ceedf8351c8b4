// The guide printer base: its two-way link with the GNRE component from
// either side, the PDF folder and the operations a printer must override;
// and the component's status around mail sending.
#include <gtest/gtest.h>

#include <filesystem>

#include "dfe/criar.h"
#include "dfe/exceptions.h"
#include "services/gnre/fisc_gnre.h"
#include "services/gnre/fisc_gnre_guia_class.h"
#include "tests/dfe/componente_teste.h"
#include "tests/support/temp_dir.h"

namespace quenlo::testing {
namespace {

TEST(FiscGNREGuiaClassTest, LinkFollowsEitherSide) {
  auto a = Criar<TFiscGNRE>();
  auto b = Criar<TFiscGNRE>();
  TFiscGNREGuiaClass p1, p2;

  p1.SetFiscGNRE(a.get());
  EXPECT_EQ(a->GNREGuia(), &p1);
  // Another printer takes the component: the first one loses it.
  a->SetGNREGuia(&p2);
  EXPECT_EQ(p2.FiscGNRE(), a.get());
  EXPECT_EQ(p1.FiscGNRE(), nullptr);
  // The printer moves to another component: the first one loses it.
  p2.SetFiscGNRE(b.get());
  EXPECT_EQ(b->GNREGuia(), &p2);
  EXPECT_EQ(a->GNREGuia(), nullptr);
  // A component that goes away leaves no dangling link.
  b.reset();
  EXPECT_EQ(p2.FiscGNRE(), nullptr);
}

TEST(FiscGNREGuiaClassTest, BaseOperationsRaiseTheirNames) {
  TFiscGNREGuiaClass base;
  try {
    base.ImprimirGuia();
    ADD_FAILURE();
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "Imprimir");
  }
  try {
    base.ImprimirGuiaPDF();
    ADD_FAILURE();
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "ImprimirPDF");
  }
  EXPECT_EQ(base.NumCopias, 1);
  EXPECT_DOUBLE_EQ(base.MargemDireita, 5.1);
}

TEST(FiscGNREGuiaClassTest, PdfFolder) {
  TempDir programa;
  EnvVar env{"QUENLO_PROGRAM_DIR", programa.Path()};
  TFiscGNREGuiaClass impressora;
  EXPECT_EQ(impressora.PathPDF(), programa / "pdf/");
  EXPECT_TRUE(std::filesystem::is_directory(programa / "pdf"));

  impressora.SetPathPDF(programa / "a/b");
  EXPECT_EQ(impressora.PathPDF(), programa / "a/b/");
  EXPECT_TRUE(std::filesystem::is_directory(programa / "a/b"));
}

TEST(FiscGNRETest, StatusAroundMailSending) {
  auto gnre = Criar<TFiscGNRE>();
  std::vector<TStatusFiscGNRE> estados;
  gnre->OnStatusChange = [&] { estados.push_back(gnre->Status()); };
  EXPECT_THROW(gnre->EnviarEmail("a@b.c", "Guia"), EFiscDFeException);
  EXPECT_EQ(estados, (std::vector<TStatusFiscGNRE>{stGNREEmail, stGNREIdle}));
  gnre->SetStatus(stGNREIdle);  // no change, no event
  EXPECT_EQ(estados.size(), 2u);
}

}  // namespace
}  // namespace quenlo::testing
