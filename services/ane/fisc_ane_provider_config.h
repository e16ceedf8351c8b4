#pragma once
// The parameter records an insurer provider owns and fills: general
// settings, endpoints per environment, message elements, what to sign and
// which schemas validate the messages.
#include <string>

#include "dfe/enums.h"
#include "platform/ini/ini_file.h"
#include "services/ane/ane_enums.h"
#include "services/ane/fisc_ane_config_params.h"

namespace quenlo {

struct TConfigGeral {
  std::string Identificador;
  bool UseCertificateHTTP = false;
  bool UseAuthorizationHeader = false;
  TFiscANeConfigParams Params;
  TSeguradora Seguradora = segNenhum;
  TVersaoANe Versao = TVersaoANe::ve200;
  TFiscTipoAmbiente Ambiente = taProducao;

  // Params := key "Params" of `secao` (empty default).
  void LoadParams(const platform::IniFile& ini, const std::string& secao);
};

// The endpoints of one environment.
struct TWebserviceInfo {
  std::string LinkURL;
  std::string NameSpace;
  std::string XMLNameSpace;
  std::string SoapAction;
  std::string Enviar;     // endpoint of the send
  std::string Consultar;  // endpoint of the consult
};

// Each loader reads its keys of `secao` with an empty default.
struct TConfigWebServices {
  std::string VersaoDados;
  std::string VersaoAtrib;
  std::string AtribVerLote;
  TWebserviceInfo Producao;
  TWebserviceInfo Homologacao;

  // "ProEnviar", then "ProConsultar" (defaulting to the send endpoint).
  void LoadUrlProducao(const platform::IniFile& ini, const std::string& secao);
  // "HomEnviar", then "HomConsultar" (defaulting to the send endpoint).
  void LoadUrlHomologacao(const platform::IniFile& ini, const std::string& secao);
  void LoadLinkUrlProducao(const platform::IniFile& ini, const std::string& secao);
  void LoadLinkUrlHomologacao(const platform::IniFile& ini, const std::string& secao);
  void LoadNameSpaceProducao(const platform::IniFile& ini, const std::string& secao);
  void LoadNameSpaceHomologacao(const platform::IniFile& ini, const std::string& secao);
  void LoadXMLNameSpaceProducao(const platform::IniFile& ini, const std::string& secao);
  void LoadXMLNameSpaceHomologacao(const platform::IniFile& ini, const std::string& secao);
  void LoadSoapActionProducao(const platform::IniFile& ini, const std::string& secao);
  void LoadSoapActionHomologacao(const platform::IniFile& ini, const std::string& secao);
};

struct TDocElement {
  std::string xmlns;
  std::string InfElemento;
  std::string DocElemento;
};

struct TConfigMsgDados {
  std::string DadosCabecalho;  // SOAP header content of the next call
  TDocElement Enviar;
  TDocElement Consultar;
};

// Whether the message of each operation is signed.
struct TConfigAssinar {
  bool Enviar = false;
  bool Consultar = false;
};

// Schema file names per operation; "***" means the operation has none.
struct TConfigSchemas {
  std::string Enviar;
  std::string Consultar;
  bool Validar = false;
};

}  // namespace quenlo
