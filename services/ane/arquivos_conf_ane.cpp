/*
 * Extends the shared file settings with the endorsement folder and the emission-path flag.
 * Copying, saving and loading each let the base class do its part first, then handle these two
 * fields. The INI keys go into the section given by the configuration's SessaoIni.
 */
#include "services/ane/arquivos_conf_ane.h"

#include "dfe/configuracoes.h"

namespace quenlo {

TArquivosConfANe::TArquivosConfANe(TConfiguracoes* configuracoes)
    : TArquivosConf(configuracoes) {}

void TArquivosConfANe::Assign(const TArquivosConf& de) {
  TArquivosConf::Assign(de);
  const auto* outra = dynamic_cast<const TArquivosConfANe*>(&de);
  // A source that is a plain TArquivosConf copies only the base part. The two endorsement fields
  // then keep their values.
  if (!outra) return;
  FEmissaoPathANe = outra->FEmissaoPathANe;
  FPathANe = outra->FPathANe;
}

void TArquivosConfANe::GravarIni(platform::IniFile& ini) const {
  TArquivosConf::GravarIni(ini);
  const std::string& s = fpConfiguracoes->SessaoIni();
  ini.WriteBool(s, "EmissaoPathANe", FEmissaoPathANe);
  ini.WriteString(s, "PathANe", FPathANe);
}

void TArquivosConfANe::LerIni(const platform::IniFile& ini) {
  TArquivosConf::LerIni(ini);
  const std::string& s = fpConfiguracoes->SessaoIni();
  // The current value is the default, so a key missing from the file leaves the field unchanged.
  FEmissaoPathANe = ini.ReadBool(s, "EmissaoPathANe", FEmissaoPathANe);
  FPathANe = ini.ReadString(s, "PathANe", FPathANe);
}

std::string TArquivosConfANe::GetPathANe(platform::DateTime data, const std::string& cnpj,
                                         const std::string& ie) {
  // The literal "ANe" is the folder name passed to the shared path rule.
  return GetPath(FPathANe, "ANe", cnpj, ie, data);
}

}  // namespace quenlo
