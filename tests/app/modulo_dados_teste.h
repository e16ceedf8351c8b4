#pragma once
// A data module on a company folder as the company opening leaves it: the
// company and system paths set and the company's connection open, without
// the rest of the opening. For tests that drive one operation.
#include <memory>
#include <string>

#include "app/dtm_dfe.h"
#include "platform/clock/clock.h"

namespace quenlo::testing {

inline std::unique_ptr<Tdtm_DFE> ModuloDadosConectado(const std::string& empresa, const std::string& raiz,
                                                      const platform::Clock& relogio,
                                                      const std::string& arquivoLogAcesso) {
  Tdtm_DFE::Opcoes opcoes;
  opcoes.pastaEmpresa = empresa;
  opcoes.relogio = &relogio;
  opcoes.arquivoLogAcesso = arquivoLogAcesso;
  auto dm = std::make_unique<Tdtm_DFE>(opcoes);
  dm->sPath_Empresa = empresa;
  dm->sPath_SISTEMA = raiz + "/";
  dm->AdsConnection1.SetPath(empresa);
  dm->AdsConnection1.Connect();
  return dm;
}

}  // namespace quenlo::testing
