/*
 * Gives the base configuration its GTIN pieces. The constructor names the INI section "GTIN", and
 * the factory overrides return the GTIN general and file sections. The web-services section is the
 * base one, switched to the GTIN endpoint list.
 */
#include "services/gtin/configuracoes_gtin.h"

namespace quenlo {

TConfiguracoesGTIN::TConfiguracoesGTIN(TFiscDFe* owner)
    : TConfiguracoes(owner, kSessaoIniGTIN) {}

std::unique_ptr<TGeralConf> TConfiguracoesGTIN::CriarGeralConf() {
  return std::make_unique<TGeralConfGTIN>(this);
}

std::unique_ptr<TArquivosConf> TConfiguracoesGTIN::CriarArquivosConf() {
  return std::make_unique<TArquivosConfGTIN>(this);
}

std::unique_ptr<TWebServicesConf> TConfiguracoesGTIN::CriarWebServicesConf() {
  auto ws = TConfiguracoes::CriarWebServicesConf();
  ws->SetResourceName(kRecursoServicosGTIN);
  return ws;
}

}  // namespace quenlo
