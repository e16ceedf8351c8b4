/*
 * Keeps the printer's side of the two-way link to a GNRE component and supplies the PDF folder.
 * The folder is the stored one, or "pdf" under the program folder, and is created on demand. The
 * base print methods throw, so each printer must override them.
 */
#include "services/gnre/fisc_gnre_guia_class.h"

#include <filesystem>

#include "platform/error.h"
#include "platform/path/path.h"
#include "platform/text/ascii.h"
#include "services/gnre/fisc_gnre.h"

namespace quenlo {

TFiscGNREGuiaClass::~TFiscGNREGuiaClass() {
  // Unlinking through SetGNREGuia(nullptr) keeps the component from holding a pointer to a
  // destroyed printer.
  if (FFiscGNRE && FFiscGNRE->GNREGuia() == this) FFiscGNRE->SetGNREGuia(nullptr);
  FFiscGNRE = nullptr;
}

void TFiscGNREGuiaClass::SetFiscGNRE(TFiscGNRE* value) {
  if (value == FFiscGNRE) return;
  TFiscGNRE* antigo = FFiscGNRE;
  FFiscGNRE = value;
  // Because value is stored first, the old component's SetGNREGuia(nullptr) finds this printer
  // already relinked and does not clear it.
  if (antigo && antigo->GNREGuia() == this) antigo->SetGNREGuia(nullptr);
  if (value && value->GNREGuia() != this) value->SetGNREGuia(this);
}

void TFiscGNREGuiaClass::ImprimirGuia(const TGNRERetorno*) { throw platform::Exception("Imprimir"); }

void TFiscGNREGuiaClass::ImprimirGuiaPDF(const TGNRERetorno*) {
  throw platform::Exception("ImprimirPDF");
}

std::string TFiscGNREGuiaClass::PathPDF() const {
  std::string pasta = platform::Trim(FPathPDF);
  if (pasta.empty()) pasta = platform::JoinPath(platform::ProgramFolder(), "pdf");
  if (!pasta.empty()) {
    std::error_code ec;
    const std::string real = platform::ResolveCase(pasta);
    // Errors while creating the folder go into the error_code, and the path is returned either
    // way.
    if (!std::filesystem::is_directory(real, ec)) std::filesystem::create_directories(real, ec);
    pasta = real;
  }
  return platform::IncludeTrailingSlash(pasta);
}

void TFiscGNREGuiaClass::SetPathPDF(const std::string& value) {
  // An empty value stays empty, so PathPDF falls back to the program folder.
  FPathPDF = value.empty() ? value : platform::IncludeTrailingSlash(value);
}

}  // namespace quenlo
