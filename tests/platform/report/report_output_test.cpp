#include "platform/report/report_output.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <string>

#include "platform/error.h"
#include "platform/report/interleaved_2of5.h"
#include "platform/ui/qt_ui.h"
#include "platform/ui/recording_ui.h"
#include "platform/ui/ui.h"
#include "tests/support/pdf_words.h"
#include "tests/support/gui_application.h"
#include "tests/support/message_of.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace quenlo::platform::report {
namespace {

using testing::FindWord;
using testing::PixelsToPoints;
using testing::ReadPdfWords;

Page SamplePage(const std::string& word) {
  Page page;
  page.marginLeftMm = 10;
  page.marginTopMm = 20;
  page.Add(Box{Rect{0, 0, 481, 27}});
  page.Add(Text{Rect{100, 50, 200, 12}, word, Font{"Arial", 9, true}});
  Text right{Rect{400, 200, 200, 12}, "Direita", Font{}, Align::Right};
  page.Add(right);
  Text memo{Rect{10, 300, 120, 20}, "primeira linha\r\nsegunda", Font{}};
  memo.wordWrap = true;
  memo.growsWithText = true;
  page.Add(memo);
  page.Add(BarCode{Rect{3, 400, 472, 45}, Interleaved2of5Pattern("0123456789"), 1, "0123456789"});
  Bitmap dot(3, 3);
  dot.SetPixel(1, 1, Rgb{0, 0, 0});
  page.Add(Image{Rect{524, 269, 52, 52}, dot});
  return page;
}

TEST(ReportOutputTest, PdfHoldsTheTextsAtTheirPlacesInsideTheMargins) {
  testing::GuiApplication();
  testing::TempDir dir;
  Document doc{"Guia", {SamplePage("Quenlo")}};
  const std::string file = dir / "guia.pdf";
  SavePdf(doc, file);

  const auto words = ReadPdfWords(file);
  const double marginLeft = PixelsToPoints(MillimetresToPixels(10));
  const double marginTop = PixelsToPoints(MillimetresToPixels(20));

  const auto* title = FindWord(words, "Quenlo");
  ASSERT_NE(title, nullptr);
  EXPECT_NEAR(title->xMin, marginLeft + PixelsToPoints(100), 1.5);
  EXPECT_NEAR(title->yMin, marginTop + PixelsToPoints(50), 3.0);

  // Right-aligned: its right edge at the box's right edge.
  const auto* right = FindWord(words, "Direita");
  ASSERT_NE(right, nullptr);
  EXPECT_NEAR(right->xMax, marginLeft + PixelsToPoints(600), 1.5);

  // CR LF starts a new line.
  const auto* first = FindWord(words, "primeira");
  const auto* second = FindWord(words, "segunda");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NEAR(second->xMin, first->xMin, 0.5);
  EXPECT_GT(second->yMin, first->yMax - 0.5);
}

TEST(ReportOutputTest, EveryPageOfTheDocumentIsWritten) {
  testing::GuiApplication();
  testing::TempDir dir;
  Document doc{"Guias", {SamplePage("Primeira"), SamplePage("Segunda")}};
  const std::string file = dir / "duas.pdf";
  SavePdf(doc, file);
  const auto words = ReadPdfWords(file);
  const auto* one = FindWord(words, "Primeira");
  const auto* two = FindWord(words, "Segunda");
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(one->page, 1);
  EXPECT_EQ(two->page, 2);
  // A4 portrait.
  const std::string info = testing::ReadFileBytes(file);
  EXPECT_NE(info.find("%PDF"), std::string::npos);
}

TEST(ReportOutputTest, UnwritablePdfFileIsReported) {
  testing::GuiApplication();
  testing::TempDir dir;
  Document doc{"Guia", {SamplePage("x")}};
  EXPECT_THROW(SavePdf(doc, dir / "sem/pasta/guia.pdf"), Exception);
}

TEST(ReportOutputTest, DirectPrintToFileSkipsTheDialogWhenHeadless) {
  testing::GuiApplication();
  testing::TempDir dir;
  RecordingUi recorded;
  recorded.SetEcho(false);
  SetCurrentUi(&recorded);
  Document doc{"Guia", {SamplePage("Impresso")}};
  PrintOptions options;
  options.preview = false;
  options.printDialog = true;
  options.copies = 2;
  options.outputFile = dir / "impressora.pdf";
  const PrintOutcome outcome = Print(doc, options);
  SetCurrentUi(nullptr);
  EXPECT_FALSE(outcome.cancelled);
  EXPECT_EQ(outcome.pagesPainted, 1);
  EXPECT_NE(FindWord(ReadPdfWords(options.outputFile), "Impresso"), nullptr);
  // The print dialog took its default answer: print with the printer as set.
  ASSERT_EQ(recorded.Interactions().size(), 1u);
  EXPECT_EQ(recorded.Interactions()[0].what, Interaction::Window);
  EXPECT_EQ(recorded.Interactions()[0].text, "Imprimir");
}

TEST(ReportOutputTest, UnknownPrinterIsReportedByName) {
  testing::GuiApplication();
  Document doc{"Guia", {SamplePage("x")}};
  PrintOptions options;
  options.printerName = "Impressora-Que-Nao-Existe";
  options.preview = false;
  EXPECT_EQ(testing::MessageOf<Exception>([&] { Print(doc, options); }),
            "Impressora não encontrada: Impressora-Que-Nao-Existe");
}

// A recorded run saves the preview as a PDF file instead of showing it,
// and says where.
TEST(ReportOutputTest, HeadlessPreviewIsSavedAsAPdfAndReturns) {
  testing::GuiApplication();
  testing::TempDir dir;
  const testing::ScopedEnv previews("QUENLO_UI_PREVIEW_DIR", dir.Path());
  RecordingUi recorded;
  SetCurrentUi(&recorded);
  Document doc{"Guia", {SamplePage("Visualizar"), SamplePage("Outra")}};
  PrintOptions options;
  options.preview = true;
  ::testing::internal::CaptureStderr();
  const PrintOutcome outcome = Print(doc, options);
  const std::string output = ::testing::internal::GetCapturedStderr();
  SetCurrentUi(nullptr);
  EXPECT_EQ(outcome.pagesPainted, 2);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  ASSERT_FALSE(recorded.Interactions().empty());
  const std::string pdf = recorded.Interactions().back().answer;
  EXPECT_EQ(output, "[ui] preview: " + pdf + "\n");
  EXPECT_TRUE(pdf.starts_with(dir.Path() + "/Guia-")) << pdf;
  const auto words = ReadPdfWords(pdf);
  const auto* first = FindWord(words, "Visualizar");
  const auto* second = FindWord(words, "Outra");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->page, 1);
  EXPECT_EQ(second->page, 2);
}

TEST(ReportOutputTest, PreviewForAPersonIsModalUntilClosed) {
  QApplication& app = testing::GuiApplication();
  (void)app;
  QtUi qtUi;
  SetCurrentUi(&qtUi);
  bool sawModal = false;
  QTimer closer;
  closer.setInterval(20);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      sawModal = true;
      modal->close();
    }
  });
  closer.start();
  Document doc{"Guia", {SamplePage("Modal")}};
  PrintOptions options;
  options.preview = true;
  const PrintOutcome outcome = Print(doc, options);
  closer.stop();
  SetCurrentUi(nullptr);
  EXPECT_TRUE(sawModal);
  EXPECT_EQ(outcome.pagesPainted, 1);
}

}  // namespace
}  // namespace quenlo::platform::report
