#pragma once
// TConfiguracoesANe: the endorsement component's configuration, section
// "ANe", endpoint list "FiscANeServicos". Built in two phases (dfe/criar.h).
#include <memory>

#include "dfe/configuracoes.h"
#include "services/ane/arquivos_conf_ane.h"
#include "services/ane/geral_conf_ane.h"

namespace quenlo {

inline constexpr const char* kSessaoIniANe = "ANe";
inline constexpr const char* kRecursoServicosANe = "FiscANeServicos";

class TConfiguracoesANe : public TConfiguracoes {
 public:
  explicit TConfiguracoesANe(TFiscDFe* owner);

  TGeralConfANe& Geral() const { return static_cast<TGeralConfANe&>(TConfiguracoes::Geral()); }
  TArquivosConfANe& Arquivos() const {
    return static_cast<TArquivosConfANe&>(TConfiguracoes::Arquivos());
  }

  // Copies Geral, WebServices, Certificados and Arquivos.
  void Assign(const TConfiguracoes& de) override;

 protected:
  std::unique_ptr<TGeralConf> CriarGeralConf() override;
  std::unique_ptr<TWebServicesConf> CriarWebServicesConf() override;
  std::unique_ptr<TArquivosConf> CriarArquivosConf() override;
};

}  // namespace quenlo
