/*
 * Gives the GNRE configuration its own general and file sections and names its endpoint list. The
 * casts in Geral and Arquivos rely on CriarGeralConf and CriarArquivosConf having made the GNRE
 * section types. Assign copies four sections from another configuration.
 */
#include "services/gnre/configuracoes_gnre.h"

namespace quenlo {

TConfiguracoesGNRE::TConfiguracoesGNRE(TFiscDFe* owner) : TConfiguracoes(owner, "GNRe") {}

TGeralConfGNRE& TConfiguracoesGNRE::Geral() const {
  return static_cast<TGeralConfGNRE&>(TConfiguracoes::Geral());
}

TArquivosConfGNRE& TConfiguracoesGNRE::Arquivos() const {
  return static_cast<TArquivosConfGNRE&>(TConfiguracoes::Arquivos());
}

void TConfiguracoesGNRE::Assign(const TConfiguracoes& de) {
  // RespTec plays no part in GNRE and is not copied.
  Geral().Assign(de.Geral());
  WebServices().Assign(de.WebServices());
  Certificados().Assign(de.Certificados());
  Arquivos().Assign(de.Arquivos());
}

std::unique_ptr<TGeralConf> TConfiguracoesGNRE::CriarGeralConf() {
  return std::make_unique<TGeralConfGNRE>(this);
}

std::unique_ptr<TWebServicesConf> TConfiguracoesGNRE::CriarWebServicesConf() {
  // Starts from the base web-services section and only changes the resource name it reads
  // endpoints from.
  auto webServices = TConfiguracoes::CriarWebServicesConf();
  webServices->SetResourceName("FiscGNREServicos");
  return webServices;
}

std::unique_ptr<TArquivosConf> TConfiguracoesGNRE::CriarArquivosConf() {
  return std::make_unique<TArquivosConfGNRE>(this);
}

}  // namespace quenlo
