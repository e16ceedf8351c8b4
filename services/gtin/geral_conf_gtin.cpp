/*
 * Adds the message version to the base general settings. Each override runs the base version first
 * and then copies, writes or reads VersaoDF in the component's INI section.
 */
#include "services/gtin/geral_conf_gtin.h"

#include "dfe/configuracoes.h"
#include "dfe/ini_enumerado.h"

namespace quenlo {

void TGeralConfGTIN::Assign(const TGeralConf& de) {
  TGeralConf::Assign(de);
  // Only a GTIN source carries a version; from a plain base object the current VersaoDF stays.
  if (const auto* gtin = dynamic_cast<const TGeralConfGTIN*>(&de)) FVersaoDF = gtin->FVersaoDF;
}

void TGeralConfGTIN::GravarIni(platform::IniFile& ini) const {
  TGeralConf::GravarIni(ini);
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (!s.empty()) ini.WriteInteger(s, "VersaoDF", static_cast<int>(FVersaoDF));
}

void TGeralConfGTIN::LerIni(const platform::IniFile& ini) {
  TGeralConf::LerIni(ini);
  const std::string& s = fpConfiguracoes->SessaoIni();
  // Skipped when the section name is empty, so FVersaoDF keeps its value.
  if (!s.empty()) FVersaoDF = LerEnumeradoIni(ini, s, "VersaoDF", FVersaoDF, TVersaoGTIN::ve100);
}

}  // namespace quenlo
