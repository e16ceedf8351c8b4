#pragma once
// General section of a component's configuration: the back-end choice and
// how XML is written.
#include <string>

#include "dfe/enums.h"
#include "dfe/xml/gerador_opcoes.h"
#include "platform/ini/ini_file.h"

namespace quenlo {

class TConfiguracoes;

class TGeralConf {
 public:
  explicit TGeralConf(TConfiguracoes* configuracoes);
  virtual ~TGeralConf() = default;
  TGeralConf(const TGeralConf&) = delete;
  TGeralConf& operator=(const TGeralConf&) = delete;

  virtual void Assign(const TGeralConf& de);
  virtual void GravarIni(platform::IniFile& ini) const;
  virtual void LerIni(const platform::IniFile& ini);

  // Sets the three libraries by the grouping table (libCustom leaves them).
  // A library the gateway refuses raises and leaves the section unchanged.
  TSSLLib SSLLib() const { return FSSLLib; }
  void SetSSLLib(TSSLLib valor);
  TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
  void SetSSLCryptLib(TSSLCryptLib valor);
  TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
  void SetSSLHttpLib(TSSLHttpLib valor);
  TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
  void SetSSLXmlSignLib(TSSLXmlSignLib valor);

  TFiscTipoEmissao FormaEmissao() const { return FFormaEmissao; }
  void SetFormaEmissao(TFiscTipoEmissao valor) { FFormaEmissao = valor; }
  int FormaEmissaoCodigo() const;

  bool Salvar() const { return FSalvar; }
  void SetSalvar(bool valor) { FSalvar = valor; }
  bool ExibirErroSchema() const { return FExibirErroSchema; }
  void SetExibirErroSchema(bool valor) { FExibirErroSchema = valor; }
  // The stored template, or the default one when it is empty or holds none of
  // the placeholders.
  std::string FormatoAlerta() const;
  void SetFormatoAlerta(const std::string& valor) { FFormatoAlerta = valor; }
  bool RetirarAcentos() const { return FRetirarAcentos; }
  void SetRetirarAcentos(bool valor) { FRetirarAcentos = valor; }
  bool RetirarEspacos() const { return FRetirarEspacos; }
  void SetRetirarEspacos(bool valor) { FRetirarEspacos = valor; }
  bool IdentarXML() const { return FIdentarXML; }
  void SetIdentarXML(bool valor) { FIdentarXML = valor; }
  bool ValidarDigest() const { return FValidarDigest; }
  void SetValidarDigest(bool valor) { FValidarDigest = valor; }

 protected:
  TConfiguracoes* fpConfiguracoes;

 private:
  void RecalcularSSLLib();

  bool FIdentarXML = false;
  TSSLLib FSSLLib = libNone;
  TSSLCryptLib FSSLCryptLib = cryNone;
  TSSLHttpLib FSSLHttpLib = httpNone;
  TFiscTipoEmissao FFormaEmissao = teNormal;
  bool FSalvar = true;
  bool FExibirErroSchema = true;
  std::string FFormatoAlerta = kFormatoAlertaPadrao;
  bool FRetirarAcentos = true;
  bool FRetirarEspacos = true;
  TSSLXmlSignLib FSSLXmlSignLib = xsNone;
  bool FValidarDigest = true;
  bool FCalcSSLLib = true;
};

}  // namespace quenlo
