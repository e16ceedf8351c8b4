/*
 * Adds the GTIN folder to the base file settings. Assign, GravarIni and LerIni each run the base
 * version first and then copy, write or read PathGTIN. GetPathGTIN hands that folder to the base
 * GetPath, with "GTIN" as the literal part.
 */
#include "services/gtin/arquivos_conf_gtin.h"

#include "dfe/configuracoes.h"

namespace quenlo {

void TArquivosConfGTIN::Assign(const TArquivosConf& de) {
  TArquivosConf::Assign(de);
  if (const auto* gtin = dynamic_cast<const TArquivosConfGTIN*>(&de)) FPathGTIN = gtin->FPathGTIN;
}

void TArquivosConfGTIN::GravarIni(platform::IniFile& ini) const {
  TArquivosConf::GravarIni(ini);
  const std::string& s = fpConfiguracoes->SessaoIni();
  // Without a section name nothing is written here, and LerIni likewise keeps the current
  // FPathGTIN.
  if (!s.empty()) ini.WriteString(s, "PathGTIN", FPathGTIN);
}

void TArquivosConfGTIN::LerIni(const platform::IniFile& ini) {
  TArquivosConf::LerIni(ini);
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (!s.empty()) FPathGTIN = ini.ReadString(s, "PathGTIN", FPathGTIN);
}

std::string TArquivosConfGTIN::GetPathGTIN(platform::DateTime data, const std::string& cnpj) {
  return GetPath(FPathGTIN, "GTIN", cnpj, {}, data);
}

}  // namespace quenlo
