#pragma once
// File section of the GTIN configuration: the base settings plus the GTIN
// folder.
#include <string>

#include "dfe/arquivos_conf.h"

namespace quenlo {

class TArquivosConfGTIN : public TArquivosConf {
 public:
  using TArquivosConf::TArquivosConf;

  void Assign(const TArquivosConf& de) override;
  void GravarIni(platform::IniFile& ini) const override;
  void LerIni(const platform::IniFile& ini) override;

  // The save folder built below PathGTIN (PathSalvar when empty) by the
  // section's path rule, with the literal "GTIN"; created.
  std::string GetPathGTIN(platform::DateTime data = {}, const std::string& cnpj = {});

  const std::string& PathGTIN() const { return FPathGTIN; }
  void SetPathGTIN(const std::string& valor) { FPathGTIN = valor; }

 private:
  std::string FPathGTIN;
};

}  // namespace quenlo
