/*
 * Fills the endorsement configuration with its own parts. The factory methods create the
 * endorsement general and file sections and point the web service settings at the endorsement
 * endpoint list.
 */
#include "services/ane/configuracoes_ane.h"

namespace quenlo {

TConfiguracoesANe::TConfiguracoesANe(TFiscDFe* owner) : TConfiguracoes(owner, kSessaoIniANe) {}

std::unique_ptr<TGeralConf> TConfiguracoesANe::CriarGeralConf() {
  return std::make_unique<TGeralConfANe>(this);
}

std::unique_ptr<TWebServicesConf> TConfiguracoesANe::CriarWebServicesConf() {
  auto ws = TConfiguracoes::CriarWebServicesConf();
  ws->SetResourceName(kRecursoServicosANe);
  return ws;
}

std::unique_ptr<TArquivosConf> TConfiguracoesANe::CriarArquivosConf() {
  return std::make_unique<TArquivosConfANe>(this);
}

// The qualified calls use the base accessors. TArquivosConfANe::Assign then copies its two extra
// fields only when the source is also an endorsement file section.
void TConfiguracoesANe::Assign(const TConfiguracoes& de) {
  TConfiguracoes::Geral().Assign(de.Geral());
  WebServices().Assign(de.WebServices());
  Certificados().Assign(de.Certificados());
  TConfiguracoes::Arquivos().Assign(de.Arquivos());
}

}  // namespace quenlo
