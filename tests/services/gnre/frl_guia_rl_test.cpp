/*
 * Exercises the GNRE guide report form from start to finish. SavePDF renders a sample returned
 * guide with the portrait layout, and the tests either read the PDF back as positioned words or
 * rasterize it and scan its symbols, to check what was printed and where. Imprimir is checked for
 * a headless preview that returns and for a print to an unknown printer that throws. A layout
 * subclass whose MontarPagina throws checks that both entry points free the form they create and
 * write no PDF. Each test calls GuiApplication before any report work.
 */
#include "services/gnre/frl_guia_rl.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/error.h"
#include "services/gnre/frl_guia_rl_retrato.h"
#include "tests/services/gnre/guia_retorno_exemplo.h"
#include "tests/support/command_output.h"
#include "tests/support/gui_application.h"
#include "tests/support/pdf_words.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using testing::FindWord;
using testing::PixelsToPoints;
using testing::ReadPdfWords;

// Counts words equal to text as a whole, so a word that merely contains text is not counted, and a
// result of three means three separate printed occurrences.
int CountWords(const std::vector<testing::PdfWord>& words, const std::string& text) {
  int n = 0;
  for (const auto& w : words) n += w.text == text;
  return n;
}

TEST(FormularioGuiaTest, SavedPdfShowsTheThreeCopiesOfTheGuide) {
  testing::GuiApplication();
  testing::TempDir dir;
  const TGNRERetorno guia = testing::GuiaRetornoExemplo();
  const std::string arquivo = dir / "12345-guia.pdf";
  TfrlGuiaRL::SavePDF(ClasseDoFormulario<TfrlGuiaRLRetrato>(), arquivo, 5.1, 6.0, 8.0, 8.0,
                      "usuario", "site", "sistema", 1, "fax", "email", &guia);

  const auto words = ReadPdfWords(arquivo);
  // Each datum is expected three times because the page carries three copies of the guide.
  EXPECT_EQ(CountWords(words, "Mensal-07/2024"), 3);
  EXPECT_EQ(CountWords(words, "11.222.333/0001-81"), 3);
  EXPECT_EQ(CountWords(words, "1.239,56"), 3);
  EXPECT_NE(FindWord(words, "Banco"), nullptr);
  EXPECT_NE(FindWord(words, "Contribuinte/Fisco"), nullptr);
  EXPECT_EQ(CountWords(words, "PIX"), 3);
  // Texts the portrait layout does not print.
  EXPECT_EQ(FindWord(words, "usuario"), nullptr);
  EXPECT_EQ(FindWord(words, "sistema"), nullptr);

  // Placed inside the left and top margins given (6 mm, 8 mm): the copy-1
  // legend at (650, 263).
  const auto* banco = FindWord(words, "Banco");
  ASSERT_NE(banco, nullptr);
  // Points per millimetre: 72 points per inch over 25.4 mm per inch is about 2.835, so the 6 mm
  // left margin is about 17.0 points and the 8 mm top margin about 22.7 points.
  const double mm = 72.0 / 25.4;
  // Horizontally the word only has to start past margin plus legend x, while the vertical position
  // must fall within 3 points of margin plus legend y.
  EXPECT_GT(banco->xMin, 6.0 * mm + PixelsToPoints(650));
  EXPECT_NEAR(banco->yMin, 8.0 * mm + PixelsToPoints(263), 3.0);
}

// The symbols zbarimg reads on the PDF's page drawn at 600 dots per inch, a common printer resolution,
// one "Kind:data" per line.
std::vector<std::string> SimbolosLidos(const std::string& pdf, const std::string& png) {
  // With -singlefile, pdftoppm renders just the first page and adds no page number to the name,
  // which is why zbarimg then opens png plus ".png".
  testing::CommandOutput("pdftoppm -r 600 -png -singlefile '" + pdf + "' '" + png + "'");
  // -q drops zbarimg's status output and 2>/dev/null its diagnostics, so only the decoded symbols
  // reach saida.
  const std::string saida =
      testing::CommandOutput("zbarimg -q '" + png + ".png' 2>/dev/null");
  std::vector<std::string> linhas;
  std::size_t inicio = 0;
  // Each line is pushed without its newline and inicio moves just past it; for "A\nB" the loop
  // pushes "A" and leaves inicio at 2 for the tail.
  for (std::size_t fim; (fim = saida.find('\n', inicio)) != std::string::npos; inicio = fim + 1)
    linhas.push_back(saida.substr(inicio, fim - inicio));
  // Keeps a last line that has no trailing newline; an empty output yields an empty list.
  if (inicio < saida.size()) linhas.push_back(saida.substr(inicio));
  return linhas;
}

TEST(FormularioGuiaTest, PrintedQrCodesAndBarCodeScanBackToTheGuide) {
  testing::GuiApplication();
  testing::TempDir dir;
  TGNRERetorno guia = testing::GuiaRetornoExemplo();
  // An explicit payload, so each scanned QR code can be compared with exactly the text stored in
  // the guide.
  guia.qrcodePayload =
      "00020101021226830014br.gov.bcb.pix2561qrpix.example.com.br/v2/cobv/"
      "9d36b84fc70b478fb95c12729b90ca2552040000530398654041239.565802BR6304A1B2";
  TfrlGuiaRL::SavePDF(ClasseDoFormulario<TfrlGuiaRLRetrato>(), dir / "guia.pdf", 5.1, 6.0, 8.0,
                      8.0, "", "", "", 1, "", "", &guia);
  const auto simbolos = SimbolosLidos(dir / "guia.pdf", dir / "guia");
  int qrCodes = 0, barras = 0;
  for (const std::string& s : simbolos) {
    // rfind from position 0 tests only the prefix; "QR-Code:" has 8 characters, hence substr(8),
    // and "I2/5:" has 5, hence substr(5).
    if (s.rfind("QR-Code:", 0) == 0) {
      EXPECT_EQ(s.substr(8), guia.qrcodePayload);
      ++qrCodes;
    } else if (s.rfind("I2/5:", 0) == 0) {
      EXPECT_EQ(s.substr(5), guia.CodigoBarras);
      ++barras;
    } else {
      ADD_FAILURE() << "unexpected symbol " << s;
    }
  }
  // One QR code per copy is required, while the interleaved 2 of 5 bar code only has to be read at
  // least once.
  EXPECT_EQ(qrCodes, 3);
  EXPECT_GE(barras, 1);
}

TEST(FormularioGuiaTest, HeadlessPreviewReturnsAndPrintingFailuresLeave) {
  testing::GuiApplication();
  const TGNRERetorno guia = testing::GuiaRetornoExemplo();
  // The first call, with no printer name, is the headless preview case and must return; the second
  // names a printer that does not exist and must raise platform::Exception.
  EXPECT_NO_THROW(TfrlGuiaRL::Imprimir(ClasseDoFormulario<TfrlGuiaRLRetrato>(), &guia, true, "",
                                       5.1, 6.0, 8.0, 8.0, true, "", "", "", 1, "", ""));
  EXPECT_THROW(TfrlGuiaRL::Imprimir(ClasseDoFormulario<TfrlGuiaRLRetrato>(), &guia, false,
                                    "Impressora Inexistente", 5.1, 6.0, 8.0, 8.0, false, "", "",
                                    "", 1, "", ""),
               platform::Exception);
}

// A layout that fails, noting that its form was freed.
int formulariosVivos = 0;
// Counts live instances in formulariosVivos so a test can see whether the form built from
// ClasseDoFormulario was destroyed, and makes every page build throw.
class FormularioQueFalha : public TfrlGuiaRL {
 public:
  FormularioQueFalha() { ++formulariosVivos; }
  ~FormularioQueFalha() override { --formulariosVivos; }

 protected:
  void MontarPagina(platform::report::Page&, const TGNRERetorno&) override {
    throw platform::Exception("falha no relatório");
  }
};

TEST(FormularioGuiaTest, FormIsFreedWhenTheReportFails) {
  testing::GuiApplication();
  testing::TempDir dir;
  const TGNRERetorno guia = testing::GuiaRetornoExemplo();
  // Both entry points are driven into the same failure, one after the other, and the counter is
  // checked only after both.
  EXPECT_THROW(TfrlGuiaRL::Imprimir(ClasseDoFormulario<FormularioQueFalha>(), &guia, false, "",
                                    0, 0, 0, 0, true, "", "", "", 1, "", ""),
               platform::Exception);
  EXPECT_THROW(TfrlGuiaRL::SavePDF(ClasseDoFormulario<FormularioQueFalha>(), dir / "x.pdf", 0, 0,
                                   0, 0, "", "", "", 1, "", "", &guia),
               platform::Exception);
  // Zero means the forms created by Imprimir and SavePDF were both destroyed even though building
  // the page threw.
  EXPECT_EQ(formulariosVivos, 0);
  // A failed SavePDF must not have written any bytes to x.pdf.
  EXPECT_FALSE(testing::ReadFileBytes(dir / "x.pdf").size() > 0);
}

}  // namespace
}  // namespace quenlo
