/*
 * Prints returned GNRE guides on the portrait form. GuiasAImprimir turns one guide, or the linked
 * component's returned list, into a list, and each print call hands that list to TfrlGuiaRL with
 * this printer's settings. PDF output goes to one file per guide, named from the digits of its
 * identifier, or to one combined file when ArquivoPDF is set.
 */
#include "services/gnre/fisc_gnre_guia_rl.h"

#include "platform/error.h"
#include "platform/path/path.h"
#include "platform/text/ascii.h"
#include "services/gnre/fisc_gnre.h"
#include "services/gnre/frl_guia_rl_retrato.h"
#include "services/gnre/guias_retorno.h"

namespace quenlo {

std::vector<const TGNRERetorno*> TFiscGNREGuiaRL::GuiasAImprimir(
    const TGNRERetorno* guia) const {
  if (guia != nullptr) return {guia};
  // A null guide needs a linked component to supply the list.
  if (FiscGNRE() == nullptr) throw platform::Exception("Componente FiscGNRE não associado.");
  const TGuiasRetorno& lista = FiscGNRE()->GuiasRetorno();
  std::vector<const TGNRERetorno*> guias;
  for (int i = 0; i < lista.Count(); ++i) guias.push_back(&lista.GetItem(i).GNRE);
  return guias;
}

void TFiscGNREGuiaRL::ImprimirGuia(const TGNRERetorno* guia) {
  for (const TGNRERetorno* g : GuiasAImprimir(guia))
    TfrlGuiaRL::Imprimir(ClasseDoFormulario<TfrlGuiaRLRetrato>(), g, PrintDialog, Impressora,
                         MargemDireita, MargemEsquerda, MargemInferior, MargemSuperior,
                         MostrarPreview, Usuario, Site, Sistema, NumCopias, Fax, Email);
}

std::string TFiscGNREGuiaRL::NomeArquivoPDF(const TGNRERetorno& guia) const {
  const std::string arquivo = platform::Trim(ArquivoPDF);
  if (arquivo.empty())
    return PathPDF() + platform::OnlyDigits(guia.IdentificadorGuia) + "-guia.pdf";
  const std::string nativo = platform::ToNativePath(arquivo);
  // A bare name such as "lote.pdf" goes into PathPDF; a name that includes a folder is used as
  // given.
  if (platform::ExtractFileDir(nativo).empty()) return PathPDF() + nativo;
  return nativo;
}

void TFiscGNREGuiaRL::ImprimirGuiaPDF(const TGNRERetorno* guia) {
  const std::vector<const TGNRERetorno*> guias = GuiasAImprimir(guia);
  // An empty returned list writes nothing, rather than an empty PDF.
  if (guias.empty()) return;
  const auto classe = ClasseDoFormulario<TfrlGuiaRLRetrato>();
  // One named file holds every guide; saving them one by one under the same
  // name would keep only the last.
  if (!platform::Trim(ArquivoPDF).empty()) {
    // The first guide is passed only because NomeArquivoPDF needs one; when ArquivoPDF is set, the
    // guide plays no part in the name.
    TfrlGuiaRL::SavePDF(classe, NomeArquivoPDF(*guias.front()), MargemDireita, MargemEsquerda,
                        MargemInferior, MargemSuperior, Usuario, Site, Sistema, NumCopias, Fax,
                        Email, guias);
    return;
  }
  for (const TGNRERetorno* g : guias)
    TfrlGuiaRL::SavePDF(classe, NomeArquivoPDF(*g), MargemDireita, MargemEsquerda,
                        MargemInferior, MargemSuperior, Usuario, Site, Sistema, NumCopias, Fax,
                        Email, g);
}

}  // namespace quenlo
