#pragma once
// The GNRE component's configuration: section "GNRe", endpoint list
// "FiscGNREServicos", and the GNRE general and file sections.
//
// Built in two phases: Criar<TConfiguracoesGNRE>(owner).
#include <memory>

#include "dfe/configuracoes.h"
#include "services/gnre/arquivos_conf_gnre.h"
#include "services/gnre/geral_conf_gnre.h"

namespace quenlo {

class TConfiguracoesGNRE : public TConfiguracoes {
 public:
  explicit TConfiguracoesGNRE(TFiscDFe* owner);

  TGeralConfGNRE& Geral() const;
  TArquivosConfGNRE& Arquivos() const;

  // Copies Geral, WebServices, Certificados and Arquivos.
  void Assign(const TConfiguracoes& de) override;

 protected:
  std::unique_ptr<TGeralConf> CriarGeralConf() override;
  // Names the GNRE endpoint list.
  std::unique_ptr<TWebServicesConf> CriarWebServicesConf() override;
  std::unique_ptr<TArquivosConf> CriarArquivosConf() override;
};

}  // namespace quenlo
