#pragma once
// Web-services section of a component's configuration: state, environment,
// proxy, time-outs, result-consult retries and where the endpoint list comes
// from. Proxy, time-out and TLS settings are forwarded to the gateway.
#include <cstdint>
#include <string>

#include "dfe/enums.h"
#include "dfe/time_zone_conf.h"
#include "platform/ini/ini_file.h"

namespace quenlo {

class TConfiguracoes;

// IBGE code of a state abbreviation (upper case, exact), or 0.
int CodigoUFIBGE(const std::string& uf);

// The text of an endpoint-list file, as UTF-8.
std::string LerArquivoListaServicos(const std::string& caminho);

class TWebServicesConf {
 public:
  explicit TWebServicesConf(TConfiguracoes* configuracoes);
  virtual ~TWebServicesConf() = default;
  TWebServicesConf(const TWebServicesConf&) = delete;
  TWebServicesConf& operator=(const TWebServicesConf&) = delete;

  // The endpoint-list file named by IniServicos (trimmed), or empty.
  virtual std::string LerArquivoServicos();
  // The embedded list named ResourceName; a missing one raises.
  virtual std::string LerRecursoServicos();
  virtual void Assign(const TWebServicesConf& de);
  virtual void GravarIni(platform::IniFile& ini) const;
  virtual void LerIni(const platform::IniFile& ini);
  // Params := the file's text, or the embedded list when there is no file.
  virtual void LerParams();

  // Only the 27 states are accepted (exact, upper case); others are ignored.
  const std::string& UF() const { return FUF; }
  void SetUF(const std::string& valor);
  int UFCodigo() const { return FUFCodigo; }

  TFiscTipoAmbiente Ambiente() const { return FAmbiente; }
  void SetAmbiente(TFiscTipoAmbiente valor) { FAmbiente = valor; }
  int AmbienteCodigo() const;
  // The environment by its code "1" or "2"; any other code raises
  // EFiscDFeException instead of meaning production.
  void SetAmbienteCodigo(const std::string& codigo);

  bool Visualizar() const { return FVisualizar; }
  void SetVisualizar(bool valor) { FVisualizar = valor; }

  const std::string& ProxyHost() const { return FProxyHost; }
  void SetProxyHost(const std::string& valor);
  const std::string& ProxyPort() const { return FProxyPort; }
  void SetProxyPort(const std::string& valor);
  const std::string& ProxyUser() const { return FProxyUser; }
  void SetProxyUser(const std::string& valor);
  const std::string& ProxyPass() const { return FProxyPass; }
  void SetProxyPass(const std::string& valor);

  std::uint32_t AguardarConsultaRet() const { return FAguardarConsultaRet; }
  void SetAguardarConsultaRet(std::uint32_t valor) { FAguardarConsultaRet = valor; }
  // 0 or less stores 5.
  int Tentativas() const { return FTentativas; }
  void SetTentativas(int valor);
  // Never below 1000 ms.
  std::uint32_t IntervaloTentativas() const { return FIntervaloTentativas; }
  void SetIntervaloTentativas(std::uint32_t valor);
  bool AjustaAguardaConsultaRet() const { return FAjustaAguardaConsultaRet; }
  void SetAjustaAguardaConsultaRet(bool valor) { FAjustaAguardaConsultaRet = valor; }
  bool Salvar() const { return FSalvar; }
  void SetSalvar(bool valor) { FSalvar = valor; }

  // Text of the endpoint list (the component parses it on its next load).
  const std::string& Params() const { return FParams; }
  void SetParams(const std::string& texto) { FParams = texto; }

  int TimeOut() const { return FTimeOut; }
  void SetTimeOut(int valor);
  bool TimeOutPorThread() const { return FTimeOutPorThread; }
  void SetTimeOutPorThread(bool valor);
  const std::string& QuebradeLinha() const { return FQuebradeLinha; }
  void SetQuebradeLinha(const std::string& valor) { FQuebradeLinha = valor; }
  const TTimeZoneConf& TimeZoneConf() const { return FTimeZoneConf; }
  TTimeZoneConf& TimeZoneConf() { return FTimeZoneConf; }
  TSSLType SSLType() const { return FSSLType; }
  void SetSSLType(TSSLType valor);
  const std::string& ResourceName() const { return FResourceName; }
  void SetResourceName(const std::string& valor) { FResourceName = valor; }

 protected:
  TConfiguracoes* fpConfiguracoes;

 private:
  std::string FResourceName = "FiscServicos";
  TSSLType FSSLType = LT_TLSv1_2;
  int FTimeOut = 5000;
  bool FTimeOutPorThread = false;
  TTimeZoneConf FTimeZoneConf;
  bool FVisualizar = false;
  std::string FUF = "SP";
  int FUFCodigo = 35;
  TFiscTipoAmbiente FAmbiente = taHomologacao;
  std::string FProxyHost;
  std::string FProxyPort;
  std::string FProxyUser;
  std::string FProxyPass;
  std::uint32_t FAguardarConsultaRet = 0;
  int FTentativas = 5;
  std::uint32_t FIntervaloTentativas = 1000;
  bool FAjustaAguardaConsultaRet = false;
  bool FSalvar = false;
  std::string FParams;
  std::string FQuebradeLinha = "|";
};

}  // namespace quenlo
