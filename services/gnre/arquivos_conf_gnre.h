#pragma once
// File section of the GNRE configuration: the GNRE base folder, the folder of
// layout 1's text results and when guide files are saved.
#include <string>

#include "dfe/arquivos_conf.h"
#include "platform/text/datetime.h"

namespace quenlo {

class TArquivosConfGNRE : public TArquivosConf {
 public:
  using TArquivosConf::TArquivosConf;

  void Assign(const TArquivosConf& de) override;
  // The base keys, then SalvarApenasGNREProcessadas, EmissaoPathGNRE,
  // PathGNRE, PathArqTXT and SalvarTXT in the component's section.
  void GravarIni(platform::IniFile& ini) const override;
  void LerIni(const platform::IniFile& ini) override;

  // The folder for GNRE files: the common path rule over PathGNRE with the
  // literal "GNRE" (the folder is created).
  std::string GetPathGNRE(platform::DateTime data = {}, const std::string& cnpj = {},
                          const std::string& ie = {});

  // Date of the dated sub-folder: the guide's due date instead of today.
  bool EmissaoPathGNRE() const { return FEmissaoPathGNRE; }
  void SetEmissaoPathGNRE(bool valor) { FEmissaoPathGNRE = valor; }
  // Don't save the text prepared for sending (Guia::Assinar).
  bool SalvarApenasGNREProcessadas() const { return FSalvarApenasGNREProcessadas; }
  void SetSalvarApenasGNREProcessadas(bool valor) { FSalvarApenasGNREProcessadas = valor; }
  const std::string& PathGNRE() const { return FPathGNRE; }
  void SetPathGNRE(const std::string& valor) { FPathGNRE = valor; }
  const std::string& PathArqTXT() const { return FPathArqTXT; }
  void SetPathArqTXT(const std::string& valor) { FPathArqTXT = valor; }
  bool SalvarTXT() const { return FSalvarTXT; }
  void SetSalvarTXT(bool valor) { FSalvarTXT = valor; }

 private:
  bool FEmissaoPathGNRE = false;
  bool FSalvarApenasGNREProcessadas = false;
  std::string FPathGNRE;
  std::string FPathArqTXT;
  bool FSalvarTXT = false;
};

}  // namespace quenlo
