#pragma once
// General section of the GTIN configuration: the base settings plus the
// message version.
#include "dfe/geral_conf.h"
#include "services/gtin/fisc_gtin_conversao.h"

namespace quenlo {

class TGeralConfGTIN : public TGeralConf {
 public:
  using TGeralConf::TGeralConf;

  void Assign(const TGeralConf& de) override;
  // After the base keys: "VersaoDF" as an ordinal in the component's section.
  void GravarIni(platform::IniFile& ini) const override;
  void LerIni(const platform::IniFile& ini) override;

  TVersaoGTIN VersaoDF() const { return FVersaoDF; }
  void SetVersaoDF(TVersaoGTIN valor) { FVersaoDF = valor; }

 private:
  TVersaoGTIN FVersaoDF = TVersaoGTIN::ve100;
};

}  // namespace quenlo
