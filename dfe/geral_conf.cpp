/*
 * Holds a component's general settings: the crypt, HTTP and XML-signing libraries with a group
 * value derived from them, plus the XML-writing options, and saves and loads them in INI sections.
 * Each library setter hands the value to the gateway, when the configuration has one, before
 * storing it, and then recomputes the group from the table unless SetSSLLib is running. SetSSLLib
 * switches all three libraries with recomputation turned off and assigns the group itself at the
 * end. Library keys go in section "DFe"; every other option goes in the configuration's own
 * section and is skipped when that name is empty.
 */
#include "dfe/geral_conf.h"

#include <array>

#include "dfe/configuracoes.h"
#include "dfe/enum_conversion.h"
#include "dfe/ini_enumerado.h"
#include "dfe/ssl/dfe_ssl.h"
#include "platform/text/number.h"

namespace quenlo {
namespace {

// One row of the grouping table: a group and the crypt, HTTP and signing libraries it stands for.
struct Agrupamento {
  TSSLLib lib;
  TSSLCryptLib crypt;
  TSSLHttpLib http;
  TSSLXmlSignLib xmlSign;
};

// A triple found in no row is reported as libCustom by RecalcularSSLLib, and libCustom itself
// matches no row here.
constexpr std::array<Agrupamento, 5> kAgrupamentos = {{
    {libNone, cryNone, httpNone, xsNone},
    {libOpenSSL, cryOpenSSL, httpOpenSSL, xsLibXml2},
    {libCapicom, cryCapicom, httpWinINet, xsMsXmlCapicom},
    {libCapicomNativoSoap, cryCapicom, httpIndy, xsMsXmlCapicom},
    {libWinCrypt, cryWinCrypt, httpWinHttp, xsLibXml2},
}};

// Restores the recompute flag however the assignment ends.
class SemRecalculo {
 public:
  // The destructor sets the flag back to true even when a setter throws, so later single-library
  // changes recompute the group again.
  explicit SemRecalculo(bool& flag) : flag_(flag) { flag_ = false; }
  ~SemRecalculo() { flag_ = true; }
  SemRecalculo(const SemRecalculo&) = delete;
  SemRecalculo& operator=(const SemRecalculo&) = delete;

 private:
  bool& flag_;
};

}  // namespace

TGeralConf::TGeralConf(TConfiguracoes* configuracoes) : fpConfiguracoes(configuracoes) {}

void TGeralConf::SetSSLLib(TSSLLib valor) {
  {
    // Without the guard, each setter would recompute the group from a half-switched triple; the
    // final value is assigned after this block instead.
    SemRecalculo guarda(FCalcSSLLib);
    for (const Agrupamento& a : kAgrupamentos) {
      if (a.lib != valor) continue;
      // Snapshot taken before anything switches, so the rollback restores the exact previous
      // triple.
      const Agrupamento anterior{FSSLLib, FSSLCryptLib, FSSLHttpLib, FSSLXmlSignLib};
      try {
        SetSSLCryptLib(a.crypt);
        SetSSLHttpLib(a.http);
        SetSSLXmlSignLib(a.xmlSign);
      } catch (...) {
        // A library refused half-way: put back the ones already switched, so
        // section and gateway never hold a mix of two groups.
        SetSSLCryptLib(anterior.crypt);
        SetSSLHttpLib(anterior.http);
        SetSSLXmlSignLib(anterior.xmlSign);
        throw;
      }
    }
  }
  // Reached only when no setter threw; a value that matches no row, such as libCustom, changes
  // only this field and leaves the three libraries as they were.
  FSSLLib = valor;
}

void TGeralConf::SetSSLCryptLib(TSSLCryptLib valor) {
  // The gateway is set first, so if it throws, the field keeps its old value; with no
  // configuration or no gateway, only the field is stored.
  if (TDFeSSL* ssl = fpConfiguracoes ? fpConfiguracoes->SSL() : nullptr) ssl->SetSSLCryptLib(valor);
  FSSLCryptLib = valor;
  if (FCalcSSLLib) RecalcularSSLLib();
}

void TGeralConf::SetSSLHttpLib(TSSLHttpLib valor) {
  if (TDFeSSL* ssl = fpConfiguracoes ? fpConfiguracoes->SSL() : nullptr) ssl->SetSSLHttpLib(valor);
  FSSLHttpLib = valor;
  if (FCalcSSLLib) RecalcularSSLLib();
}

void TGeralConf::SetSSLXmlSignLib(TSSLXmlSignLib valor) {
  if (TDFeSSL* ssl = fpConfiguracoes ? fpConfiguracoes->SSL() : nullptr)
    ssl->SetSSLXmlSignLib(valor);
  FSSLXmlSignLib = valor;
  if (FCalcSSLLib) RecalcularSSLLib();
}

// Example: cryOpenSSL, httpOpenSSL and xsLibXml2 give libOpenSSL; cryOpenSSL with httpWinHttp
// gives libCustom, because no row holds that pair.
void TGeralConf::RecalcularSSLLib() {
  FSSLLib = libCustom;
  for (const Agrupamento& a : kAgrupamentos)
    if (a.crypt == FSSLCryptLib && a.http == FSSLHttpLib && a.xmlSign == FSSLXmlSignLib)
      FSSLLib = a.lib;
}

// The emission type's text code parsed as a number, or 0 when that text is not numeric.
int TGeralConf::FormaEmissaoCodigo() const {
  return static_cast<int>(platform::ParseIntDef(TipoEmissaoParaCodigo(FFormaEmissao), 0));
}

std::string TGeralConf::FormatoAlerta() const {
  if (FFormatoAlerta.empty()) return kFormatoAlertaPadrao;
  // One placeholder anywhere is enough for the stored template to be kept.
  for (const char* marca : {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%", "%DESCRICAO%"})
    if (FFormatoAlerta.find(marca) != std::string::npos) return FFormatoAlerta;
  return kFormatoAlertaPadrao;
}

// SetSSLLib runs first and the three single setters run after it, so a custom triple in `de` is
// still copied and its group is recomputed.
void TGeralConf::Assign(const TGeralConf& de) {
  SetSSLLib(de.SSLLib());
  SetSSLCryptLib(de.SSLCryptLib());
  SetSSLHttpLib(de.SSLHttpLib());
  SetSSLXmlSignLib(de.SSLXmlSignLib());
  FFormaEmissao = de.FFormaEmissao;
  FSalvar = de.FSalvar;
  FExibirErroSchema = de.FExibirErroSchema;
  FFormatoAlerta = de.FFormatoAlerta;
  FRetirarAcentos = de.FRetirarAcentos;
  FRetirarEspacos = de.FRetirarEspacos;
  FIdentarXML = de.FIdentarXML;
  FValidarDigest = de.FValidarDigest;
}

// The alert format is written as FormatoAlerta() returns it, so an empty or placeholder-free
// template is saved as the default one.
void TGeralConf::GravarIni(platform::IniFile& ini) const {
  ini.WriteInteger("DFe", "SSLCryptLib", FSSLCryptLib);
  ini.WriteInteger("DFe", "SSLHttpLib", FSSLHttpLib);
  ini.WriteInteger("DFe", "SSLXmlSignLib", FSSLXmlSignLib);
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  ini.WriteInteger(s, "FormaEmissao", FFormaEmissao);
  ini.WriteBool(s, "SalvarGer", FSalvar);
  ini.WriteBool(s, "ExibirErroSchema", FExibirErroSchema);
  ini.WriteString(s, "FormatoAlerta", FormatoAlerta());
  ini.WriteBool(s, "RetirarAcentos", FRetirarAcentos);
  ini.WriteBool(s, "RetirarEspacos", FRetirarEspacos);
  ini.WriteBool(s, "IdentarXML", FIdentarXML);
  ini.WriteBool(s, "ValidarDigest", FValidarDigest);
}

// Missing keys keep the current values, and an ordinal above cryWinCrypt, httpIndy, xsLibXml2 or
// teOffLine raises; the group is not read but recomputed as each library is set.
void TGeralConf::LerIni(const platform::IniFile& ini) {
  SetSSLCryptLib(LerEnumeradoIni(ini, "DFe", "SSLCryptLib", FSSLCryptLib, cryWinCrypt));
  SetSSLHttpLib(LerEnumeradoIni(ini, "DFe", "SSLHttpLib", FSSLHttpLib, httpIndy));
  SetSSLXmlSignLib(LerEnumeradoIni(ini, "DFe", "SSLXmlSignLib", FSSLXmlSignLib, xsLibXml2));
  const std::string& s = fpConfiguracoes->SessaoIni();
  if (s.empty()) return;
  FFormaEmissao = LerEnumeradoIni(ini, s, "FormaEmissao", FFormaEmissao, teOffLine);
  FSalvar = ini.ReadBool(s, "SalvarGer", FSalvar);
  FExibirErroSchema = ini.ReadBool(s, "ExibirErroSchema", FExibirErroSchema);
  FFormatoAlerta = ini.ReadString(s, "FormatoAlerta", FormatoAlerta());
  FRetirarAcentos = ini.ReadBool(s, "RetirarAcentos", FRetirarAcentos);
  FRetirarEspacos = ini.ReadBool(s, "RetirarEspacos", FRetirarEspacos);
  FIdentarXML = ini.ReadBool(s, "IdentarXML", FIdentarXML);
  FValidarDigest = ini.ReadBool(s, "ValidarDigest", FValidarDigest);
}

}  // namespace quenlo
