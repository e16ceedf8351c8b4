#pragma once
// TfrlGuiaRL: the report form of a returned GNRE guide. It holds the guide
// and the print settings, lays the guide out on one A4 page (a subclass
// gives the layout) and sends the page to the printer, the preview or a PDF
// file through the report layer. The class-level Imprimir and SavePDF make a
// form of the given class, use it and free it, also when they fail.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/report_page.h"
#include "services/gnre/gnre_retorno.h"

namespace quenlo {

class TfrlGuiaRL;
// A form class: makes a new form of that class.
using TfrlGuiaRLClass = std::function<std::unique_ptr<TfrlGuiaRL>()>;

template <typename Form>
TfrlGuiaRLClass ClasseDoFormulario() {
  return [] { return std::make_unique<Form>(); };
}

class TfrlGuiaRL {
 public:
  TfrlGuiaRL();
  virtual ~TfrlGuiaRL() = default;
  TfrlGuiaRL(const TfrlGuiaRL&) = delete;
  TfrlGuiaRL& operator=(const TfrlGuiaRL&) = delete;

  // The guide to print (not owned).
  const TGNRERetorno* FGNRe = nullptr;
  std::string FEmail;
  std::string FFax;
  int FNumCopias = 1;
  std::string FSistema;
  std::string FSite;
  std::string FUsuario;
  double FMargemSuperior = 6;
  double FMargemInferior = 6;
  double FMargemEsquerda = 6;
  double FMargemDireita = 6;
  std::string FImpressora;

  // The report: an A4 portrait page (794 x 1123 at 96 per inch) whose
  // margins are the report's; Preparar lays the guide on it.
  platform::report::Page RLGNRe;
  // The PDF export filter.
  struct TRLPDFFilter {
    std::string DisplayName = "Documento PDF";
    std::string FileName;
  } RLPDFFilter1;
  // Show the print dialog before printing directly.
  bool PrintDialog = true;

  // The guide's page, laid out: one guide fills one page. Raises
  // platform::Exception when no guide was given.
  platform::report::Document Preparar();

  static void Imprimir(const TfrlGuiaRLClass& classe, const TGNRERetorno* aGNRe,
                       bool aPrintDialog, const std::string& aImpressora, double aMargemDireita,
                       double aMargemEsquerda, double aMargemInferior, double aMargemSuperior,
                       bool aMostrarPreview, const std::string& aUsuario,
                       const std::string& aSite, const std::string& aSistema, int aNumCopias,
                       const std::string& aFax, const std::string& aEmail);

  static void SavePDF(const TfrlGuiaRLClass& classe, const std::string& aFile,
                      double aMargemDireita, double aMargemEsquerda, double aMargemInferior,
                      double aMargemSuperior, const std::string& aUsuario,
                      const std::string& aSite, const std::string& aSistema, int aNumCopias,
                      const std::string& aFax, const std::string& aEmail,
                      const TGNRERetorno* aGNRe);
  // The same for several guides in one file, one page each.
  static void SavePDF(const TfrlGuiaRLClass& classe, const std::string& aFile,
                      double aMargemDireita, double aMargemEsquerda, double aMargemInferior,
                      double aMargemSuperior, const std::string& aUsuario,
                      const std::string& aSite, const std::string& aSistema, int aNumCopias,
                      const std::string& aFax, const std::string& aEmail,
                      const std::vector<const TGNRERetorno*>& aGuias);

 protected:
  // Lays `guia` out on `pagina` (the band's before-print work). The base
  // form has no layout and leaves the page empty.
  virtual void MontarPagina(platform::report::Page& pagina, const TGNRERetorno& guia);

 private:
  void DefinirMargens(double direita, double esquerda, double inferior, double superior);
};

}  // namespace quenlo
