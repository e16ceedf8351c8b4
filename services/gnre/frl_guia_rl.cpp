/*
 * Builds report documents for returned GNRE guides and sends them to the printer or to a PDF file.
 * A form is made from a class factory and given the guide, contact fields and margins. Preparar
 * then copies the template page RLGNRe, clears it and lets the subclass's MontarPagina lay the
 * guide out. Imprimir prints one guide with print options read from the form. SavePDF prepares
 * each guide in turn on one form and joins their pages into one document.
 */
#include "services/gnre/frl_guia_rl.h"

#include "platform/error.h"
#include "platform/report/report_output.h"

namespace quenlo {

TfrlGuiaRL::TfrlGuiaRL() {
  // A4 at 96 pixels per inch: 210 mm is about 794 and 297 mm about 1123.
  RLGNRe.widthPixels = 794;
  RLGNRe.heightPixels = 1123;
}

// The base draws nothing, so a base-class form yields a blank page.
void TfrlGuiaRL::MontarPagina(platform::report::Page&, const TGNRERetorno&) {}

void TfrlGuiaRL::DefinirMargens(double direita, double esquerda, double inferior,
                                double superior) {
  FMargemDireita = direita;
  FMargemEsquerda = esquerda;
  FMargemInferior = inferior;
  FMargemSuperior = superior;
  // Copied onto the template page, so every page Preparar makes carries these margins.
  RLGNRe.marginTopMm = superior;
  RLGNRe.marginBottomMm = inferior;
  RLGNRe.marginLeftMm = esquerda;
  RLGNRe.marginRightMm = direita;
}

platform::report::Document TfrlGuiaRL::Preparar() {
  // Imprimir and SavePDF set FGNRe before preparing, so a null guide, including one inside a
  // SavePDF list, raises here.
  if (FGNRe == nullptr) throw platform::Exception("Nenhuma guia para imprimir");
  // Works on a copy with its elements cleared, so preparing several guides on one form never piles
  // one layout onto the next.
  platform::report::Page pagina = RLGNRe;
  pagina.elements.clear();
  MontarPagina(pagina, *FGNRe);
  // Example: identifier "ABC1" gives the title "GNRE ABC1".
  return platform::report::Document{"GNRE " + FGNRe->IdentificadorGuia, {std::move(pagina)}};
}

void TfrlGuiaRL::Imprimir(const TfrlGuiaRLClass& classe, const TGNRERetorno* aGNRe,
                          bool aPrintDialog, const std::string& aImpressora,
                          double aMargemDireita, double aMargemEsquerda, double aMargemInferior,
                          double aMargemSuperior, bool aMostrarPreview,
                          const std::string& aUsuario, const std::string& aSite,
                          const std::string& aSistema, int aNumCopias, const std::string& aFax,
                          const std::string& aEmail) {
  // The form is freed when it goes out of scope, also on failure.
  std::unique_ptr<TfrlGuiaRL> form = classe();
  form->FGNRe = aGNRe;
  form->FEmail = aEmail;
  form->FNumCopias = aNumCopias;
  form->FImpressora = aImpressora;
  form->FUsuario = aUsuario;
  form->FSite = aSite;
  form->FSistema = aSistema;
  form->FFax = aFax;
  form->DefinirMargens(aMargemDireita, aMargemEsquerda, aMargemInferior, aMargemSuperior);
  form->PrintDialog = aPrintDialog;

  platform::report::PrintOptions opcoes;
  opcoes.printerName = form->FImpressora;
  opcoes.copies = form->FNumCopias;
  opcoes.printDialog = form->PrintDialog;
  opcoes.preview = aMostrarPreview;
  // Preparar runs before Print, so a null guide throws before anything is printed, and the form is
  // still freed.
  platform::report::Print(form->Preparar(), opcoes);
}

void TfrlGuiaRL::SavePDF(const TfrlGuiaRLClass& classe, const std::string& aFile,
                         double aMargemDireita, double aMargemEsquerda, double aMargemInferior,
                         double aMargemSuperior, const std::string& aUsuario,
                         const std::string& aSite, const std::string& aSistema, int aNumCopias,
                         const std::string& aFax, const std::string& aEmail,
                         const TGNRERetorno* aGNRe) {
  // Wraps the single guide in a one-item list and reuses the list version.
  SavePDF(classe, aFile, aMargemDireita, aMargemEsquerda, aMargemInferior, aMargemSuperior,
          aUsuario, aSite, aSistema, aNumCopias, aFax, aEmail,
          std::vector<const TGNRERetorno*>{aGNRe});
}

void TfrlGuiaRL::SavePDF(const TfrlGuiaRLClass& classe, const std::string& aFile,
                         double aMargemDireita, double aMargemEsquerda, double aMargemInferior,
                         double aMargemSuperior, const std::string& aUsuario,
                         const std::string& aSite, const std::string& aSistema, int aNumCopias,
                         const std::string& aFax, const std::string& aEmail,
                         const std::vector<const TGNRERetorno*>& aGuias) {
  std::unique_ptr<TfrlGuiaRL> form = classe();
  form->FUsuario = aUsuario;
  form->FSite = aSite;
  form->FSistema = aSistema;
  form->FNumCopias = aNumCopias;
  form->FFax = aFax;
  form->FEmail = aEmail;
  form->DefinirMargens(aMargemDireita, aMargemEsquerda, aMargemInferior, aMargemSuperior);
  // The file name is kept on the form's filter and read back from there when saving.
  form->RLPDFFilter1.FileName = aFile;

  platform::report::Document documento;
  for (const TGNRERetorno* guia : aGuias) {
    form->FGNRe = guia;
    platform::report::Document pagina = form->Preparar();
    // The document takes the first guide's title; later guides only add pages.
    if (documento.title.empty()) documento.title = pagina.title;
    for (auto& p : pagina.pages) documento.pages.push_back(std::move(p));
  }
  // An empty list saves a document with no pages and an empty title.
  platform::report::SavePdf(documento, form->RLPDFFilter1.FileName);
}

}  // namespace quenlo
