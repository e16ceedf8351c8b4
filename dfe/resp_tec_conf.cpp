/*
 * Copies, writes and reads the two technical-responsible values in the configuration's own INI
 * section; with an empty section name, neither writing nor reading happens, and on reading a
 * missing key keeps the current value.
 */
#include "dfe/resp_tec_conf.h"

#include "dfe/configuracoes.h"

namespace quenlo {

void TRespTecConf::Assign(const TRespTecConf& de) {
  FIdCSRT = de.FIdCSRT;
  FCSRT = de.FCSRT;
}

void TRespTecConf::GravarIni(platform::IniFile& ini) const {
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  ini.WriteInteger(s, "IdCSRT", FIdCSRT);
  ini.WriteString(s, "CSRT", FCSRT);
}

void TRespTecConf::LerIni(const platform::IniFile& ini) {
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  FIdCSRT = ini.ReadInteger(s, "IdCSRT", FIdCSRT);
  FCSRT = ini.ReadString(s, "CSRT", FCSRT);
}

}  // namespace quenlo
