/*
 * Draws a Document with Qt onto a PDF writer or a QPrinter. Both paths set a page size taken from
 * the first page and a portrait layout without margins, then PaintDocument scales the painter to
 * report pixels and draws every page, starting a new device page between pages. Print sets up the
 * printer from PrintOptions and hands a preview or a print dialog to CurrentUi(), wrapped in the
 * PrintPreview and ModalWindow adapters defined here, so a recorded run answers them without
 * showing anything. SavePdf and Print both check first that a Qt GUI application exists.
 */
#include "platform/report/report_output.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <exception>
#include <functional>

#include "platform/error.h"
#include "platform/report/report_painter.h"
#include "platform/ui/ui.h"

namespace quenlo::platform::report {
namespace {

void RequireGuiApplication() {
  // A QCoreApplication that is not a QGuiApplication also fails this check.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    throw Exception("Relatório sem a aplicação gráfica iniciada");
}

QPageSize PageSizeOf(const Document& document) {
  // Without pages the A4 portrait default of Page is used, 794 by 1123 report pixels.
  const double w = document.pages.empty() ? 794 : document.pages.front().widthPixels;
  const double h = document.pages.empty() ? 1123 : document.pages.front().heightPixels;
  // Pixels to millimetres: 794 * 25.4 / 96 gives 210.08 mm; FuzzyMatch lets Qt settle on the
  // standard A4 size for so near a match.
  return QPageSize(QSizeF(w * kMillimetresPerInch / kPixelsPerInch,
                          h * kMillimetresPerInch / kPixelsPerInch),
                   QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
}

// Draws every page; `newPage` starts the next one.
template <typename Device>
int PaintDocument(QPainter& painter, Device& device, const Document& document, double dpi) {
  // The scale is set once; PaintPage saves and restores around its own changes, so it holds for
  // every page.
  UseReportPixels(painter, dpi);
  int painted = 0;
  for (const Page& page : document.pages) {
    // newPage is called only between pages, the first being open from the start; a document
    // without pages paints nothing and gives 0.
    if (painted > 0) device.newPage();
    PaintPage(painter, page);
    ++painted;
  }
  return painted;
}

// The preview as the Ui runs it: a modal preview dialog painting through
// `paint` for a person, the same pages in a PDF file for a recorded run.
class PreviewOfPrinter final : public PrintPreview {
 public:
  PreviewOfPrinter(const Document& document, QPrinter& printer, std::function<void(QPrinter*)> paint)
      : document_(document), printer_(printer), paint_(std::move(paint)) {}

  std::string PreviewTitle() const override { return document_.title; }

  void ExecPreview() override {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
      throw Exception("Visualização de impressão sem a aplicação gráfica iniciada");
    QPrintPreviewDialog dialog(&printer_);
    dialog.setWindowTitle(QString::fromStdString(document_.title));
    // Failures inside the paint request can't cross Qt's signal; they are
    // kept and raised once the dialog is closed.
    std::exception_ptr failure;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter* target) {
      try {
        paint_(target);
      } catch (...) {
        failure = std::current_exception();
      }
    });
    dialog.exec();
    // The dialog may paint several times; only the last failure is kept and raised.
    if (failure) std::rethrow_exception(failure);
  }

  void SavePreviewPdf(const std::string& fileName) override {
    // In a recorded run the preview PDF comes straight from the document, not through the printer
    // or paint_.
    SavePdf(document_, fileName);
    pagesSaved_ = static_cast<int>(document_.pages.size());
  }

  // Stays 0 when a person views the preview; then paint_ itself fills the outcome's page count.
  int PagesSaved() const { return pagesSaved_; }

 private:
  const Document& document_;
  QPrinter& printer_;
  std::function<void(QPrinter*)> paint_;
  int pagesSaved_ = 0;
};

// The print dialog as the Ui runs it; unanswered, the printer stays as set.
class PrintDialogOfPrinter final : public ModalWindow {
 public:
  explicit PrintDialogOfPrinter(QPrinter& printer) : printer_(printer) {}

  std::string ModalTitle() const override { return "Imprimir"; }

  bool ExecModal() override {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
      throw Exception("Diálogo de impressão sem a aplicação gráfica iniciada");
    QPrintDialog dialog(&printer_);
    return dialog.exec() == QDialog::Accepted;
  }

  // Any answer accepts, so the printer is used as already set up.
  bool AnswerModal(int) override { return true; }

 private:
  QPrinter& printer_;
};

}  // namespace

void SavePdf(const Document& document, const std::string& fileName) {
  RequireGuiApplication();
  QPdfWriter writer(QString::fromStdString(fileName));
  // 1200 dots per inch, so UseReportPixels scales by 1200 / 96 = 12.5.
  writer.setResolution(1200);
  writer.setTitle(QString::fromStdString(document.title));
  writer.setCreator("Quenlo");
  // No device margins: the page's own margins are applied by PaintPage's translation.
  writer.setPageLayout(QPageLayout(PageSizeOf(document), QPageLayout::Portrait, QMarginsF()));
  QPainter painter;
  if (!painter.begin(&writer))
    throw Exception("Não foi possível gravar o arquivo PDF: " + fileName);
  PaintDocument(painter, writer, document, writer.resolution());
  painter.end();
}

PrintOutcome Print(const Document& document, const PrintOptions& options) {
  RequireGuiApplication();
  PrintOutcome outcome;
  QPrinter printer(QPrinter::HighResolution);
  // An output file takes precedence, and printerName is then ignored.
  if (!options.outputFile.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(options.outputFile));
  } else if (!options.printerName.empty()) {
    const QString name = QString::fromStdString(options.printerName);
    // A name no installed printer has is rejected before anything is set.
    if (QPrinterInfo::printerInfo(name).isNull())
      throw Exception("Impressora não encontrada: " + options.printerName);
    printer.setPrinterName(name);
  }
  // Zero or a negative count keeps the printer's own count.
  if (options.copies > 0 && options.copies != printer.copyCount())
    printer.setCopyCount(options.copies);
  // Full page puts the painter's origin at the paper's corner rather than the printable area's.
  printer.setFullPage(true);
  printer.setPageLayout(QPageLayout(PageSizeOf(document), QPageLayout::Portrait, QMarginsF()));
  printer.setDocName(QString::fromStdString(document.title));

  // Captures outcome by reference; each call, including repeated ones from the preview dialog,
  // overwrites pagesPainted.
  auto paint = [&](QPrinter* target) {
    QPainter painter;
    if (!painter.begin(target)) throw Exception("Não foi possível iniciar a impressão");
    outcome.pagesPainted = PaintDocument(painter, *target, document, target->resolution());
    painter.end();
  };

  if (options.preview) {
    // A preview never checks for a valid printer, never runs the print dialog and never prints
    // directly.
    PreviewOfPrinter preview(document, printer, paint);
    CurrentUi().Preview(preview);
    // The recorded run's PDF page count replaces whatever painting the preview recorded.
    if (preview.PagesSaved() > 0) outcome.pagesPainted = preview.PagesSaved();
    return outcome;
  }

  if (options.outputFile.empty() && !printer.isValid())
    throw Exception("Nenhuma impressora disponível");
  if (options.printDialog) {
    PrintDialogOfPrinter dialog(printer);
    // After a cancel nothing is painted and pagesPainted stays 0.
    if (!CurrentUi().RunModal(dialog)) {
      outcome.cancelled = true;
      return outcome;
    }
  }
  // Throws out of Print when the painter can't begin on the printer.
  paint(&printer);
  return outcome;
}

}  // namespace quenlo::platform::report
