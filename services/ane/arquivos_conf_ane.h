#pragma once
// File section of the endorsement configuration: where endorsement files go.
#include <string>

#include "dfe/arquivos_conf.h"

namespace quenlo {

class TArquivosConfANe : public TArquivosConf {
 public:
  explicit TArquivosConfANe(TConfiguracoes* configuracoes);

  void Assign(const TArquivosConf& de) override;
  void GravarIni(platform::IniFile& ini) const override;
  void LerIni(const platform::IniFile& ini) override;

  // The folder for endorsement files of a date, CNPJ and IE (each may be
  // empty or zero): the common save-folder rule below PathANe with the
  // literal "ANe". Created when missing.
  std::string GetPathANe(platform::DateTime data = {}, const std::string& cnpj = {},
                         const std::string& ie = {});

  bool EmissaoPathANe() const { return FEmissaoPathANe; }
  void SetEmissaoPathANe(bool valor) { FEmissaoPathANe = valor; }
  const std::string& PathANe() const { return FPathANe; }
  void SetPathANe(const std::string& valor) { FPathANe = valor; }

 private:
  bool FEmissaoPathANe = false;
  std::string FPathANe;
};

}  // namespace quenlo
