#pragma once
// Certificate section of a component's configuration: where the certificate
// comes from and its password. Every change is forwarded to the gateway.
#include <string>

#include "platform/ini/ini_file.h"

namespace quenlo {

class TConfiguracoes;

class TCertificadosConf {
 public:
  explicit TCertificadosConf(TConfiguracoes* configuracoes);
  virtual ~TCertificadosConf() = default;
  TCertificadosConf(const TCertificadosConf&) = delete;
  TCertificadosConf& operator=(const TCertificadosConf&) = delete;

  virtual void Assign(const TCertificadosConf& de);
  virtual void GravarIni(platform::IniFile& ini) const;
  virtual void LerIni(const platform::IniFile& ini);

  const std::string& URLPFX() const { return FURLPFX; }
  void SetURLPFX(const std::string& valor);
  const std::string& ArquivoPFX() const { return FArquivoPFX; }
  void SetArquivoPFX(const std::string& valor);
  const std::string& DadosPFX() const { return FDadosPFX; }
  void SetDadosPFX(const std::string& valor);
  // Plain password; kept scrambled with a key taken from the time of day.
  std::string Senha() const;
  void SetSenha(const std::string& valor);
  // Stored without any blank, upper-cased.
  const std::string& NumeroSerie() const { return FNumeroSerie; }
  void SetNumeroSerie(const std::string& valor);
  bool VerificarValidade() const { return FVerificarValidade; }
  void SetVerificarValidade(bool valor) { FVerificarValidade = valor; }

 protected:
  TConfiguracoes* fpConfiguracoes;

 private:
  std::string FDadosPFX;
  std::string FSenha;
  std::string FK;
  std::string FNumeroSerie;
  std::string FArquivoPFX;
  std::string FURLPFX;
  bool FVerificarValidade = true;
};

}  // namespace quenlo
