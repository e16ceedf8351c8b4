/*
 * Keeps a component's web-service settings and moves them between an INI file, another instance
 * and the TLS gateway. The proxy, time-out, time-out-per-thread and TLS-type setters store a value
 * and pass it on to the gateway only when the value changed and the configuration has a gateway.
 * Tentativas and IntervaloTentativas are clamped on every write, including writes made through
 * Assign and LerIni. The endpoint list comes from the configured file when that file has text, and
 * otherwise from the embedded resource. LerParams must run before Params holds anything.
 */
#include "dfe/web_services_conf.h"

#include <array>
#include <fstream>
#include <iterator>
#include <string_view>

#include "dfe/configuracoes.h"
#include "dfe/embedded_resources.h"
#include "dfe/enum_conversion.h"
#include "dfe/exceptions.h"
#include "dfe/ini_enumerado.h"
#include "dfe/ssl/dfe_ssl.h"
#include "platform/certstore/base64.h"
#include "platform/path/path.h"
#include "platform/text/ascii.h"
#include "platform/text/utf8.h"

namespace quenlo {
namespace {

// One row of the state table: an abbreviation and its IBGE code.
struct UFIBGE {
  std::string_view uf;
  int codigo;
};

// CodigoUFIBGE looks rows up by exact match. No row has code 0, so 0 can stand for "not found".
constexpr std::array<UFIBGE, 27> kUFs = {{
    {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17},
    {"MA", 21}, {"PI", 22}, {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27},
    {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32}, {"RJ", 33}, {"SP", 35}, {"PR", 41},
    {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53},
}};

// Null when there is no configuration. The setters then only store the value.
TDFeSSL* Gateway(TConfiguracoes* c) { return c ? c->SSL() : nullptr; }

// A wait in milliseconds, or `atual` when the key is missing. A negative
// number is refused: as an unsigned wait it would last some 49 days.
std::uint32_t LerEsperaIni(const platform::IniFile& ini, const std::string& secao,
                           const char* chave, std::uint32_t atual) {
  // A missing key and a key with an empty value both keep the current wait.
  if (ini.ReadString(secao, chave, "").empty()) return atual;
  const long long n = ini.ReadInteger(secao, chave, 0);
  if (n < 0)
    throw EFiscDFeException("Valor inválido na configuração [" + secao + "] " + chave + ": " +
                            ini.ReadString(secao, chave, ""));
  return static_cast<std::uint32_t>(n);
}

}  // namespace

int CodigoUFIBGE(const std::string& uf) {
  for (const UFIBGE& e : kUFs)
    if (e.uf == uf) return e.codigo;
  // Lower-case or unknown text, such as "sp", gives 0, and SetUF relies on this to ignore it.
  return 0;
}

TWebServicesConf::TWebServicesConf(TConfiguracoes* configuracoes)
    : fpConfiguracoes(configuracoes) {}

void TWebServicesConf::SetUF(const std::string& valor) {
  // A code of 0 leaves both fields as they were, so UF and UFCodigo always stay a matching pair.
  if (const int codigo = CodigoUFIBGE(valor)) {
    FUF = valor;
    FUFCodigo = codigo;
  }
}

// Production is 1; every other environment is reported as 2.
int TWebServicesConf::AmbienteCodigo() const { return FAmbiente == taProducao ? 1 : 2; }

void TWebServicesConf::SetAmbienteCodigo(const std::string& codigo) {
  bool ok = false;
  const TFiscTipoAmbiente ambiente = CodigoParaAmbiente(ok, codigo);
  // The environment is replaced only after the code has been accepted.
  if (!ok) throw EFiscDFeException("Código de ambiente inválido: \"" + codigo + "\"");
  FAmbiente = ambiente;
}

void TWebServicesConf::SetProxyHost(const std::string& valor) {
  // An unchanged value returns early so the gateway is not reconfigured. The other forwarding
  // setters follow the same pattern.
  if (valor == FProxyHost) return;
  FProxyHost = valor;
  if (TDFeSSL* ssl = Gateway(fpConfiguracoes)) ssl->SetProxyHost(valor);
}

void TWebServicesConf::SetProxyPort(const std::string& valor) {
  if (valor == FProxyPort) return;
  FProxyPort = valor;
  if (TDFeSSL* ssl = Gateway(fpConfiguracoes)) ssl->SetProxyPort(valor);
}

void TWebServicesConf::SetProxyUser(const std::string& valor) {
  if (valor == FProxyUser) return;
  FProxyUser = valor;
  if (TDFeSSL* ssl = Gateway(fpConfiguracoes)) ssl->SetProxyUser(valor);
}

void TWebServicesConf::SetProxyPass(const std::string& valor) {
  if (valor == FProxyPass) return;
  FProxyPass = valor;
  if (TDFeSSL* ssl = Gateway(fpConfiguracoes)) ssl->SetProxyPass(valor);
}

void TWebServicesConf::SetTimeOut(int valor) {
  if (valor == FTimeOut) return;
  FTimeOut = valor;
  if (TDFeSSL* ssl = Gateway(fpConfiguracoes)) ssl->SetTimeOut(valor);
}

void TWebServicesConf::SetTimeOutPorThread(bool valor) {
  if (valor == FTimeOutPorThread) return;
  FTimeOutPorThread = valor;
  if (TDFeSSL* ssl = Gateway(fpConfiguracoes)) ssl->SetTimeOutPorThread(valor);
}

void TWebServicesConf::SetSSLType(TSSLType valor) {
  if (valor == FSSLType) return;
  FSSLType = valor;
  if (TDFeSSL* ssl = Gateway(fpConfiguracoes)) ssl->SetSSLType(valor);
}

// Example: 0 or -3 stores 5, while 7 stores 7.
void TWebServicesConf::SetTentativas(int valor) { FTentativas = valor <= 0 ? 5 : valor; }

void TWebServicesConf::SetIntervaloTentativas(std::uint32_t valor) {
  // Example: 200 stores 1000.
  FIntervaloTentativas = valor < 1000 ? 1000 : valor;
}

std::string LerArquivoListaServicos(const std::string& caminho) {
  std::ifstream in(platform::ResolveCase(caminho), std::ios::binary);
  // A file that cannot be opened yields no bytes, so the result is empty text.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A list edited on Windows may be Windows-1252, or UTF-8 with a byte-order
  // mark in front of the first section.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  return platform::Utf8OrCp1252ToUtf8(bytes);
}

std::string TWebServicesConf::LerArquivoServicos() {
  const std::string arquivo = fpConfiguracoes->Arquivos().IniServicos();
  // No configured name, or no such file, gives empty text, which makes LerParams fall back to the
  // embedded list.
  if (arquivo.empty() || !platform::FileExists(arquivo)) return {};
  return platform::Trim(LerArquivoListaServicos(arquivo));
}

std::string TWebServicesConf::LerRecursoServicos() { return LoadEmbeddedResource(FResourceName); }

void TWebServicesConf::LerParams() {
  std::string texto = LerArquivoServicos();
  // A file whose text trims to nothing also falls back to the resource.
  if (texto.empty()) texto = LerRecursoServicos();
  FParams = texto;
}

// Goes through the setters where they exist, so the gateway hears about changed proxy, time-out
// and TLS settings and the retry values are clamped again. Ambiente, Visualizar, Params and the
// other plain fields are copied directly.
void TWebServicesConf::Assign(const TWebServicesConf& de) {
  SetUF(de.FUF);
  FAmbiente = de.FAmbiente;
  FVisualizar = de.FVisualizar;
  SetProxyHost(de.FProxyHost);
  SetProxyPort(de.FProxyPort);
  SetProxyUser(de.FProxyUser);
  SetProxyPass(de.FProxyPass);
  FAguardarConsultaRet = de.FAguardarConsultaRet;
  SetTentativas(de.FTentativas);
  SetIntervaloTentativas(de.FIntervaloTentativas);
  FAjustaAguardaConsultaRet = de.FAjustaAguardaConsultaRet;
  FSalvar = de.FSalvar;
  FParams = de.FParams;
  SetTimeOut(de.FTimeOut);
  SetTimeOutPorThread(de.FTimeOutPorThread);
  FQuebradeLinha = de.FQuebradeLinha;
  FTimeZoneConf = de.FTimeZoneConf;
  SetSSLType(de.FSSLType);
  FResourceName = de.FResourceName;
}

namespace {
// The proxy password key is the configured INI key, or the proxy host when that key is blank. The
// host must therefore be set before the password is read or written.
std::string ChaveSenhaProxy(const TConfiguracoes& c, const std::string& host) {
  return platform::Trim(c.ChaveCryptINI()).empty() ? host : c.ChaveCryptINI();
}
}  // namespace

void TWebServicesConf::GravarIni(platform::IniFile& ini) const {
  // UF, time zone and proxy go to fixed sections and are written even when there is no component
  // section.
  ini.WriteString("DFe", "UF", FUF);
  ini.WriteInteger("DFe", "TimeZone.Modo", FTimeZoneConf.ModoDeteccao);
  ini.WriteString("DFe", "TimeZone.Str", FTimeZoneConf.TimeZoneStr);
  ini.WriteString("Proxy", "Servidor", FProxyHost);
  ini.WriteString("Proxy", "Porta", FProxyPort);
  ini.WriteString("Proxy", "Usuario", FProxyUser);
  // The password is scrambled with the key from ChaveSenhaProxy and stored as Base64. LerIni
  // reverses this with the same key.
  ini.WriteString("Proxy", "Senha",
                  platform::certstore::EncodeBase64(EmbaralharSenhaXor(
                      FProxyPass, ChaveSenhaProxy(*fpConfiguracoes, FProxyHost))));
  const std::string& s = fpConfiguracoes->SessaoIni();
  // Without a component section, the remaining settings are not written.
  if (s.empty()) return;
  ini.WriteInteger(s, "Ambiente", FAmbiente);
  ini.WriteBool(s, "SalvarWS", FSalvar);
  ini.WriteInteger(s, "Timeout", FTimeOut);
  ini.WriteBool(s, "TimeoutPorThread", FTimeOutPorThread);
  ini.WriteBool(s, "Visualizar", FVisualizar);
  ini.WriteBool(s, "AjustaAguardaConsultaRet", FAjustaAguardaConsultaRet);
  ini.WriteInteger(s, "AguardarConsultaRet", FAguardarConsultaRet);
  ini.WriteInteger(s, "IntervaloTentativas", FIntervaloTentativas);
  ini.WriteInteger(s, "Tentativas", FTentativas);
  ini.WriteInteger(s, "SSLType", FSSLType);
  ini.WriteString(s, "QuebradeLinha", FQuebradeLinha);
}

void TWebServicesConf::LerIni(const platform::IniFile& ini) {
  const std::string& s = fpConfiguracoes->SessaoIni();
  // Checked before anything changes.
  std::uint32_t aguardar = FAguardarConsultaRet;
  std::uint32_t intervalo = FIntervaloTentativas;
  if (!s.empty()) {
    aguardar = LerEsperaIni(ini, s, "AguardarConsultaRet", FAguardarConsultaRet);
    intervalo = LerEsperaIni(ini, s, "IntervaloTentativas", FIntervaloTentativas);
  }
  // Each read defaults to the current value, so keys missing from the file leave their settings
  // unchanged. SetUF ignores an unknown UF.
  SetUF(ini.ReadString("DFe", "UF", FUF));
  FTimeZoneConf.ModoDeteccao =
      LerEnumeradoIni(ini, "DFe", "TimeZone.Modo", FTimeZoneConf.ModoDeteccao, tzManual);
  FTimeZoneConf.TimeZoneStr = ini.ReadString("DFe", "TimeZone.Str", FTimeZoneConf.TimeZoneStr);
  // The host is set before the password is decoded because ChaveSenhaProxy may use the host as the
  // key, matching the host that GravarIni wrote.
  SetProxyHost(ini.ReadString("Proxy", "Servidor", FProxyHost));
  SetProxyPort(ini.ReadString("Proxy", "Porta", FProxyPort));
  SetProxyUser(ini.ReadString("Proxy", "Usuario", FProxyUser));
  // Text that is not Base64 gives no value and is treated as an empty scrambled password.
  const auto senha = platform::certstore::DecodeBase64(ini.ReadString("Proxy", "Senha", ""));
  SetProxyPass(EmbaralharSenhaXor(senha.value_or(std::string()),
                                  ChaveSenhaProxy(*fpConfiguracoes, FProxyHost)));
  // As in GravarIni, the remaining settings live only in the component section.
  if (s.empty()) return;
  FAmbiente = LerEnumeradoIni(ini, s, "Ambiente", FAmbiente, taHomologacao);
  FSalvar = ini.ReadBool(s, "SalvarWS", FSalvar);
  SetTimeOut(ini.ReadInteger(s, "Timeout", FTimeOut));
  SetTimeOutPorThread(ini.ReadBool(s, "TimeoutPorThread", FTimeOutPorThread));
  FVisualizar = ini.ReadBool(s, "Visualizar", FVisualizar);
  FAjustaAguardaConsultaRet =
      ini.ReadBool(s, "AjustaAguardaConsultaRet", FAjustaAguardaConsultaRet);
  // The waits read at the start are applied here, and the interval is raised to at least 1000 ms.
  FAguardarConsultaRet = aguardar;
  SetIntervaloTentativas(intervalo);
  SetTentativas(ini.ReadInteger(s, "Tentativas", FTentativas));
  SetSSLType(LerEnumeradoIni(ini, s, "SSLType", FSSLType, LT_SSHv2));
  FQuebradeLinha = ini.ReadString(s, "QuebradeLinha", FQuebradeLinha);
}

}  // namespace quenlo
