/*
 * Extends the common file settings with GNRE's folders and save flags. Assign copies them,
 * GravarIni and LerIni store them in the component's INI section, and GetPathGNRE applies the
 * common path rule to the GNRE base folder.
 */
#include "services/gnre/arquivos_conf_gnre.h"

#include "dfe/configuracoes.h"

namespace quenlo {

void TArquivosConfGNRE::Assign(const TArquivosConf& de) {
  TArquivosConf::Assign(de);
  // A source that is only a TArquivosConf copies the base settings and leaves the GNRE fields as
  // they are.
  if (auto* gnre = dynamic_cast<const TArquivosConfGNRE*>(&de)) {
    FEmissaoPathGNRE = gnre->FEmissaoPathGNRE;
    FSalvarApenasGNREProcessadas = gnre->FSalvarApenasGNREProcessadas;
    FPathGNRE = gnre->FPathGNRE;
    FPathArqTXT = gnre->FPathArqTXT;
    FSalvarTXT = gnre->FSalvarTXT;
  }
}

void TArquivosConfGNRE::GravarIni(platform::IniFile& ini) const {
  TArquivosConf::GravarIni(ini);
  const std::string& s = fpConfiguracoes->SessaoIni();
  // Without a section name, only the base keys are written.
  if (s.empty()) return;
  ini.WriteBool(s, "SalvarApenasGNREProcessadas", FSalvarApenasGNREProcessadas);
  ini.WriteBool(s, "EmissaoPathGNRE", FEmissaoPathGNRE);
  ini.WriteString(s, "PathGNRE", FPathGNRE);
  ini.WriteString(s, "PathArqTXT", FPathArqTXT);
  ini.WriteBool(s, "SalvarTXT", FSalvarTXT);
}

void TArquivosConfGNRE::LerIni(const platform::IniFile& ini) {
  TArquivosConf::LerIni(ini);
  const std::string& s = fpConfiguracoes->SessaoIni();
  // Matches GravarIni: with no section name, the GNRE fields keep their current values.
  if (s.empty()) return;
  // Each field's current value is the default for its missing key.
  FSalvarApenasGNREProcessadas =
      ini.ReadBool(s, "SalvarApenasGNREProcessadas", FSalvarApenasGNREProcessadas);
  FEmissaoPathGNRE = ini.ReadBool(s, "EmissaoPathGNRE", FEmissaoPathGNRE);
  FPathGNRE = ini.ReadString(s, "PathGNRE", FPathGNRE);
  FPathArqTXT = ini.ReadString(s, "PathArqTXT", FPathArqTXT);
  FSalvarTXT = ini.ReadBool(s, "SalvarTXT", FSalvarTXT);
}

std::string TArquivosConfGNRE::GetPathGNRE(platform::DateTime data, const std::string& cnpj,
                                           const std::string& ie) {
  // Date, CNPJ and IE default to empty values; "GNRE" is passed as the literal folder-kind
  // argument.
  return GetPath(FPathGNRE, "GNRE", cnpj, ie, data);
}

}  // namespace quenlo
