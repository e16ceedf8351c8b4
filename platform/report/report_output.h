#pragma once
// Sending report pages out: to a PDF file, or to a printer with an optional
// print dialog and an optional modal preview. Needs the program's Qt
// application (a QApplication for the dialogs). Failures raise
// platform::Exception.
#include <string>

#include "platform/report/report_page.h"

namespace quenlo::platform::report {

// Writes every page of `document` to a PDF file (replaced when it exists).
void SavePdf(const Document& document, const std::string& fileName);

struct PrintOptions {
  std::string printerName;  // empty: the default printer
  int copies = 0;           // above 0 and different from the printer's: set
  bool printDialog = true;  // ask for the printer before printing directly
  bool preview = true;      // show the modal preview instead of printing
  // When set, the printer writes this PDF file (print to file) instead of
  // sending the pages to a printer.
  std::string outputFile;
};

struct PrintOutcome {
  int pagesPainted = 0;     // pages drawn for the printer, the preview or its PDF
  bool cancelled = false;   // the print dialog was cancelled
};

// Prints or previews `document`. The preview and the print dialog are run by
// the current Ui: shown to a person, or, in a recorded run (QUENLO_UI=record),
// the preview saved as a PDF file and the print dialog given its default
// answer, so nothing waits for anyone (see platform/ui/ui.h).
PrintOutcome Print(const Document& document, const PrintOptions& options);

}  // namespace quenlo::platform::report
