#include "services/gnre/geral_conf_gnre.h"

#include "dfe/configuracoes.h"
#include "dfe/ini_enumerado.h"

namespace quenlo {

void TGeralConfGNRE::Assign(const TGeralConf& de) {
  TGeralConf::Assign(de);
  if (auto* gnre = dynamic_cast<const TGeralConfGNRE*>(&de)) FVersaoDF = gnre->FVersaoDF;
}

void TGeralConfGNRE::GravarIni(platform::IniFile& ini) const {
  TGeralConf::GravarIni(ini);
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  ini.WriteInteger(s, "VersaoDF", FVersaoDF);
}

void TGeralConfGNRE::LerIni(const platform::IniFile& ini) {
  TGeralConf::LerIni(ini);
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  // An ordinal without a layout would leave the writers with no layout to
  // choose: it is refused like every other enumeration of the configuration.
  FVersaoDF = LerEnumeradoIni(ini, s, "VersaoDF", FVersaoDF, ve200);
}

}  // namespace quenlo
