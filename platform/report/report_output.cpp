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

#include "platform/error.h"
#include "platform/report/report_painter.h"
#include "platform/ui/recording_ui.h"
#include "platform/ui/ui.h"

namespace quenlo::platform::report {
namespace {

void RequireGuiApplication() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
    throw Exception("Relatório sem a aplicação gráfica iniciada");
}

// Dialogs answer at once when nobody is at the screen.
bool Headless() { return dynamic_cast<RecordingUi*>(&CurrentUi()) != nullptr; }

QPageSize PageSizeOf(const Document& document) {
  const double w = document.pages.empty() ? 794 : document.pages.front().widthPixels;
  const double h = document.pages.empty() ? 1123 : document.pages.front().heightPixels;
  return QPageSize(QSizeF(w * kMillimetresPerInch / kPixelsPerInch,
                          h * kMillimetresPerInch / kPixelsPerInch),
                   QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
}

// Draws every page; `newPage` starts the next one.
template <typename Device>
int PaintDocument(QPainter& painter, Device& device, const Document& document, double dpi) {
  UseReportPixels(painter, dpi);
  int painted = 0;
  for (const Page& page : document.pages) {
    if (painted > 0) device.newPage();
    PaintPage(painter, page);
    ++painted;
  }
  return painted;
}

}  // namespace

void SavePdf(const Document& document, const std::string& fileName) {
  RequireGuiApplication();
  QPdfWriter writer(QString::fromStdString(fileName));
  writer.setResolution(1200);
  writer.setTitle(QString::fromStdString(document.title));
  writer.setCreator("Quenlo");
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
  if (!options.outputFile.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(options.outputFile));
  } else if (!options.printerName.empty()) {
    const QString name = QString::fromStdString(options.printerName);
    if (QPrinterInfo::printerInfo(name).isNull())
      throw Exception("Impressora não encontrada: " + options.printerName);
    printer.setPrinterName(name);
  }
  if (options.copies > 0 && options.copies != printer.copyCount())
    printer.setCopyCount(options.copies);
  printer.setFullPage(true);
  printer.setPageLayout(QPageLayout(PageSizeOf(document), QPageLayout::Portrait, QMarginsF()));
  printer.setDocName(QString::fromStdString(document.title));

  auto paint = [&](QPrinter* target) {
    QPainter painter;
    if (!painter.begin(target)) throw Exception("Não foi possível iniciar a impressão");
    outcome.pagesPainted = PaintDocument(painter, *target, document, target->resolution());
    painter.end();
  };

  if (options.preview) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
      throw Exception("Visualização de impressão sem a aplicação gráfica iniciada");
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowTitle(QString::fromStdString(document.title));
    // Failures inside the paint request can't cross Qt's signal; they are
    // kept and raised once the dialog is closed.
    std::exception_ptr failure;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter* target) {
      try {
        paint(target);
      } catch (...) {
        failure = std::current_exception();
      }
    });
    if (Headless()) {
      dialog.show();
      QCoreApplication::processEvents();
      dialog.close();
    } else {
      dialog.exec();
    }
    if (failure) std::rethrow_exception(failure);
    return outcome;
  }

  if (options.outputFile.empty() && !printer.isValid())
    throw Exception("Nenhuma impressora disponível");
  if (options.printDialog && !Headless()) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
      throw Exception("Diálogo de impressão sem a aplicação gráfica iniciada");
    QPrintDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted) {
      outcome.cancelled = true;
      return outcome;
    }
  }
  paint(&printer);
  return outcome;
}

}  // namespace quenlo::platform::report
