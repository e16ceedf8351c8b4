/*
 * A configuration part bound to its owning TConfiguracoes, whose section name decides where its
 * values are stored; copying is disabled, so values move between instances only through Assign.
 */
#pragma once
// Technical-responsible identifiers of a component's configuration.
#include <string>

#include "platform/ini/ini_file.h"

namespace quenlo {

class TConfiguracoes;

class TRespTecConf {
 public:
  explicit TRespTecConf(TConfiguracoes* configuracoes) : fpConfiguracoes(configuracoes) {}
  virtual ~TRespTecConf() = default;
  TRespTecConf(const TRespTecConf&) = delete;
  TRespTecConf& operator=(const TRespTecConf&) = delete;

  virtual void Assign(const TRespTecConf& de);
  virtual void GravarIni(platform::IniFile& ini) const;
  virtual void LerIni(const platform::IniFile& ini);

  int IdCSRT() const { return FIdCSRT; }
  void SetIdCSRT(int valor) { FIdCSRT = valor; }
  const std::string& CSRT() const { return FCSRT; }
  void SetCSRT(const std::string& valor) { FCSRT = valor; }

 protected:
  // Dereferenced without a null check by GravarIni and LerIni, so it must point to a live
  // configuration whenever they run.
  TConfiguracoes* fpConfiguracoes;

 private:
  int FIdCSRT = 0;
  std::string FCSRT;
};

}  // namespace quenlo
