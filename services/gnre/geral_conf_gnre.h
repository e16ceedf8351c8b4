#pragma once
// General section of the GNRE configuration: adds the guide layout version.
#include "dfe/geral_conf.h"
#include "services/gnre/gnre_conversao.h"

namespace quenlo {

class TGeralConfGNRE : public TGeralConf {
 public:
  using TGeralConf::TGeralConf;

  void Assign(const TGeralConf& de) override;
  // The base keys, then "VersaoDF" (ordinal) in the component's section.
  void GravarIni(platform::IniFile& ini) const override;
  // A "VersaoDF" outside the enumeration is refused with EFiscDFeException.
  void LerIni(const platform::IniFile& ini) override;

  // Chooses the guide XML layout, the schema version and the service version.
  TVersaoGNRE VersaoDF() const { return FVersaoDF; }
  void SetVersaoDF(TVersaoGNRE valor) { FVersaoDF = valor; }

 private:
  TVersaoGNRE FVersaoDF = ve100;
};

}  // namespace quenlo
