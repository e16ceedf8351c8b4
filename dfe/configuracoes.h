#pragma once
// A fiscal component's configuration: five sections, each reading and
// writing its settings in an INI file ("DFe", "Proxy" and the component's own
// section SessaoIni). Settings the gateway needs are forwarded to the owner
// component's gateway as they change. Families derive their own
// configuration and override the section factories.
//
// Built in two phases (see dfe/criar.h): Criar<TConfiguracoes>(owner).
#include <memory>
#include <string>

#include "dfe/arquivos_conf.h"
#include "dfe/certificados_conf.h"
#include "dfe/geral_conf.h"
#include "dfe/resp_tec_conf.h"
#include "dfe/web_services_conf.h"
#include "platform/ini/ini_file.h"

namespace quenlo {

class TFiscDFe;
class TDFeSSL;

class TConfiguracoes {
 public:
  // `owner` may be null: then nothing is forwarded anywhere.
  explicit TConfiguracoes(TFiscDFe* owner, std::string sessaoIni = {});
  virtual ~TConfiguracoes();
  TConfiguracoes(const TConfiguracoes&) = delete;
  TConfiguracoes& operator=(const TConfiguracoes&) = delete;

  // Creates the sections through the factories, in the order Geral,
  // WebServices, Certificados, Arquivos, RespTec. Runs once.
  void Inicializar();

  TGeralConf& Geral() const { return *FPGeral; }
  TWebServicesConf& WebServices() const { return *FPWebServices; }
  TCertificadosConf& Certificados() const { return *FPCertificados; }
  TArquivosConf& Arquivos() const { return *FPArquivos; }
  TRespTecConf& RespTec() const { return *FPRespTec; }

  const std::string& SessaoIni() const { return FPSessaoIni; }
  void SetSessaoIni(const std::string& valor) { FPSessaoIni = valor; }
  const std::string& ChaveCryptINI() const { return FChaveCryptINI; }
  void SetChaveCryptINI(const std::string& valor) { FChaveCryptINI = valor; }

  TFiscDFe* Owner() const { return FOwner; }
  // The owner's gateway, or null while there is none (no owner, or the owner
  // is still being built).
  TDFeSSL* SSL() const;

  virtual void Assign(const TConfiguracoes& de);
  virtual void GravarIni(platform::IniFile& ini) const;
  virtual void LerIni(const platform::IniFile& ini);
  // Params of the WebServices section := the lines of the file, which must
  // exist ("Arquivo de Parâmetro não encontrado: " + name).
  void LerParams(const std::string& nomeArqParams);

 protected:
  virtual std::unique_ptr<TGeralConf> CriarGeralConf();
  virtual std::unique_ptr<TWebServicesConf> CriarWebServicesConf();
  virtual std::unique_ptr<TCertificadosConf> CriarCertificadosConf();
  virtual std::unique_ptr<TArquivosConf> CriarArquivosConf();
  virtual std::unique_ptr<TRespTecConf> CriarRespTecConf();

 private:
  TFiscDFe* FOwner;
  std::unique_ptr<TGeralConf> FPGeral;
  std::unique_ptr<TWebServicesConf> FPWebServices;
  std::unique_ptr<TCertificadosConf> FPCertificados;
  std::unique_ptr<TArquivosConf> FPArquivos;
  std::string FPSessaoIni;
  std::string FChaveCryptINI;
  std::unique_ptr<TRespTecConf> FPRespTec;
};

}  // namespace quenlo
