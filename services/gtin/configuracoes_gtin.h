#pragma once
// Configuration of the GTIN consult component: INI section "GTIN", endpoint
// list "FiscGTINServicos", and the GTIN general and file sections.
//
// Built in two phases (see dfe/criar.h): Criar<TConfiguracoesGTIN>(owner).
#include <memory>

#include "dfe/configuracoes.h"
#include "services/gtin/arquivos_conf_gtin.h"
#include "services/gtin/geral_conf_gtin.h"

namespace quenlo {

inline constexpr const char* kSessaoIniGTIN = "GTIN";
inline constexpr const char* kRecursoServicosGTIN = "FiscGTINServicos";

class TConfiguracoesGTIN : public TConfiguracoes {
 public:
  explicit TConfiguracoesGTIN(TFiscDFe* owner);

  TGeralConfGTIN& Geral() const { return static_cast<TGeralConfGTIN&>(TConfiguracoes::Geral()); }
  TArquivosConfGTIN& Arquivos() const {
    return static_cast<TArquivosConfGTIN&>(TConfiguracoes::Arquivos());
  }

 protected:
  std::unique_ptr<TGeralConf> CriarGeralConf() override;
  std::unique_ptr<TArquivosConf> CriarArquivosConf() override;
  // The base section, reading the GTIN endpoint list.
  std::unique_ptr<TWebServicesConf> CriarWebServicesConf() override;
};

}  // namespace quenlo
