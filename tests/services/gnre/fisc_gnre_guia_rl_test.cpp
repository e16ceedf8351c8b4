/*
 * Tests the report-based GNRE guide printer against a real component's list of returned guides.
 * The fixture links the printer to a fresh component and points its PDF folder at a temporary
 * directory. Each test fills the returned-guide list through AdicionarGuia, prints from the
 * printer or from the list, and reads the words back out of the PDFs to see which guide landed in
 * which file and on which page.
 */
#include "services/gnre/fisc_gnre_guia_rl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "dfe/criar.h"
#include "platform/error.h"
#include "services/gnre/fisc_gnre.h"
#include "services/gnre/guias_retorno.h"
#include "tests/services/gnre/guia_retorno_exemplo.h"
#include "tests/support/gui_application.h"
#include "tests/support/message_of.h"
#include "tests/support/pdf_words.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using testing::FindWord;
using testing::ReadPdfWords;

class ImpressoraGuiaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Called first, so the application object exists before any report is built.
    testing::GuiApplication();
    gnre = Criar<TFiscGNRE>();
    // Linking makes the component's returned guides the printer's source whenever no guide is
    // passed.
    impressora.SetFiscGNRE(gnre.get());
    impressora.SetPathPDF(pasta.Path());
  }
  void AdicionarGuia(const std::string& identificador, const std::string& razaoSocial) {
    TGuiaRetorno& item = gnre->GuiasRetorno().Add();
    // Starts from the shared example guide so every field is filled, then changes only what the
    // test looks for.
    item.GNRE = testing::GuiaRetornoExemplo();
    item.GNRE.IdentificadorGuia = identificador;
    item.GNRE.RazaoSocialEmitente = razaoSocial;
  }

  testing::TempDir pasta;
  TFiscGNREGuiaRL impressora;
  // Declared after the printer, so it is destroyed first and the printer's link to it is cleared
  // rather than left dangling.
  std::unique_ptr<TFiscGNRE> gnre;
};

TEST_F(ImpressoraGuiaTest, EachReturnedGuideGoesToItsOwnPdf) {
  AdicionarGuia("12345", "PRIMEIRA");
  AdicionarGuia("98-76", "SEGUNDA");
  impressora.ImprimirGuiaPDF();
  const auto primeira = ReadPdfWords(pasta / "12345-guia.pdf");
  // The hyphen is dropped from the identifier in the file name: 98-76 becomes 9876-guia.pdf.
  const auto segunda = ReadPdfWords(pasta / "9876-guia.pdf");
  EXPECT_NE(FindWord(primeira, "PRIMEIRA"), nullptr);
  // Each file holds only its own guide.
  EXPECT_EQ(FindWord(primeira, "SEGUNDA"), nullptr);
  EXPECT_NE(FindWord(segunda, "SEGUNDA"), nullptr);
}

TEST_F(ImpressoraGuiaTest, NamedPdfFileHoldsEveryGuideOnePageEach) {
  AdicionarGuia("1", "PRIMEIRA");
  AdicionarGuia("2", "SEGUNDA");
  struct Case {
    std::string arquivoPDF, esperado;
  } cases[] = {
      {"lote.pdf", pasta / "lote.pdf"},
      {pasta / "outra/lote2.pdf", pasta / "outra/lote2.pdf"},
  };
  // The test creates the subfolder named in the second case itself.
  std::filesystem::create_directories(pasta / "outra");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arquivoPDF);
    // A bare file name lands in the PDF folder; a full path is used as it stands.
    impressora.ArquivoPDF = c.arquivoPDF;
    impressora.ImprimirGuiaPDF();
    const auto words = ReadPdfWords(c.esperado);
    const auto* primeira = FindWord(words, "PRIMEIRA");
    const auto* segunda = FindWord(words, "SEGUNDA");
    ASSERT_NE(primeira, nullptr);
    ASSERT_NE(segunda, nullptr);
    // Each guide gets its own page in the shared file, in list order.
    EXPECT_EQ(primeira->page, 1);
    EXPECT_EQ(segunda->page, 2);
  }
  // A guide given prints alone to the named file.
  const TGNRERetorno avulsa = testing::GuiaRetornoExemplo();
  impressora.ArquivoPDF = "avulsa.pdf";
  // Given a guide, the printer ignores the list and prints just that one, to the current
  // ArquivoPDF.
  impressora.ImprimirGuiaPDF(&avulsa);
  EXPECT_NE(FindWord(ReadPdfWords(pasta / "avulsa.pdf"), "TRANSPORTES"), nullptr);
}

TEST_F(ImpressoraGuiaTest, EmptyPdfFolderMeansTheProgramFolderPdf) {
  testing::TempDir programa;
  // The variable is saved and put back after printing, so later tests see the program folder they
  // had before.
  const char* anterior = std::getenv("QUENLO_PROGRAM_DIR");
  const std::string guardado = anterior ? anterior : "";
  ::setenv("QUENLO_PROGRAM_DIR", programa.Path().c_str(), 1);
  // An empty path falls back to the program folder's pdf subfolder, so the variable must already
  // be set when printing.
  impressora.SetPathPDF("");
  const TGNRERetorno guia = testing::GuiaRetornoExemplo();
  impressora.ImprimirGuiaPDF(&guia);
  if (anterior) ::setenv("QUENLO_PROGRAM_DIR", guardado.c_str(), 1);
  else ::unsetenv("QUENLO_PROGRAM_DIR");
  // The check runs after the variable is restored, because the path comes from the saved TempDir.
  EXPECT_NE(FindWord(ReadPdfWords(programa / "pdf/0012345-guia.pdf"), "TRANSPORTES"), nullptr);
}

TEST_F(ImpressoraGuiaTest, NothingToPrintAndPrintingFailures) {
  // An empty returned-guide list prints nothing and raises nothing.
  EXPECT_NO_THROW(impressora.ImprimirGuia());
  EXPECT_NO_THROW(impressora.ImprimirGuiaPDF());
  // An empty list writes no file at all.
  EXPECT_TRUE(std::filesystem::is_empty(pasta.Path()));

  // Headless preview of every guide returns.
  AdicionarGuia("1", "PRIMEIRA");
  // MostrarPreview is still at its default here, so this call takes the preview path, which
  // returns in a headless run.
  EXPECT_NO_THROW(impressora.ImprimirGuia());

  // Printing directly on a printer that does not exist fails.
  impressora.MostrarPreview = false;
  impressora.Impressora = "Impressora Inexistente";
  // With preview off the printer is looked up by name, and an unknown name is quoted in the
  // message.
  EXPECT_EQ(testing::MessageOf<platform::Exception>([&] { impressora.ImprimirGuia(); }),
            "Impressora não encontrada: Impressora Inexistente");

  // Without a guide and without a component there is nothing to take guides from.
  TFiscGNREGuiaRL solta;
  // Both operations are called through member pointers with a null guide, so neither a guide nor a
  // component is there to fall back on.
  for (auto acao : {&TFiscGNREGuiaRL::ImprimirGuia, &TFiscGNREGuiaRL::ImprimirGuiaPDF})
    EXPECT_EQ(testing::MessageOf<platform::Exception>([&] { (solta.*acao)(nullptr); }),
              "Componente FiscGNRE não associado.");
}

TEST_F(ImpressoraGuiaTest, ReturnedGuideListPrintsThroughTheLinkedPrinter) {
  AdicionarGuia("777", "PELA LISTA");
  // The list's ImprimirPDF goes through the component to the linked printer, so the file lands in
  // the fixture's folder.
  gnre->GuiasRetorno().ImprimirPDF();
  EXPECT_NE(FindWord(ReadPdfWords(pasta / "777-guia.pdf"), "LISTA"), nullptr);
  // A new identifier gives a new file name, which shows the item-level call prints the guide's
  // current data.
  gnre->GuiasRetorno().GetItem(0).GNRE.IdentificadorGuia = "778";
  gnre->GuiasRetorno().GetItem(0).ImprimirPDF();
  EXPECT_TRUE(std::filesystem::exists(pasta / "778-guia.pdf"));
}

}  // namespace
}  // namespace quenlo
