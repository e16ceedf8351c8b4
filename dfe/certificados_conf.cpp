/*
 * Holds where a component's certificate comes from (URL, file path or PFX bytes), with its serial
 * number, password and validity flag, and forwards each changed value to the owner's gateway when
 * one exists. Setters return early on an unchanged value, so repeating a value never reaches the
 * gateway. The password is held scrambled under a key taken from the time of day and unscrambled
 * on read. GravarIni and LerIni persist everything under section "DFe", with the PFX bytes and the
 * password in Base64.
 */
#include "dfe/certificados_conf.h"

#include "dfe/configuracoes.h"
#include "dfe/ssl/dfe_ssl.h"
#include "platform/certstore/base64.h"
#include "platform/clock/clock.h"
#include "platform/text/ascii.h"

namespace quenlo {
namespace {
// Null while there is no configuration or no gateway yet; setters then only store the value, and
// TFiscDFe::Inicializar copies the stored values into the gateway once it exists.
TDFeSSL* Gateway(TConfiguracoes* c) { return c ? c->SSL() : nullptr; }
}  // namespace

TCertificadosConf::TCertificadosConf(TConfiguracoes* configuracoes)
    : fpConfiguracoes(configuracoes) {}

void TCertificadosConf::SetURLPFX(const std::string& valor) {
  if (valor == FURLPFX) return;
  FURLPFX = valor;
  if (TDFeSSL* ssl = Gateway(fpConfiguracoes)) ssl->SetURLPFX(valor);
}

void TCertificadosConf::SetArquivoPFX(const std::string& valor) {
  if (valor == FArquivoPFX) return;
  FArquivoPFX = valor;
  if (TDFeSSL* ssl = Gateway(fpConfiguracoes)) ssl->SetArquivoPFX(valor);
}

void TCertificadosConf::SetDadosPFX(const std::string& valor) {
  if (valor == FDadosPFX) return;
  FDadosPFX = valor;
  if (TDFeSSL* ssl = Gateway(fpConfiguracoes)) ssl->SetDadosPFX(valor);
}

void TCertificadosConf::SetNumeroSerie(const std::string& valor) {
  // The raw input is compared, so "ab 12" given after "AB12" is stored again as "AB12" and
  // forwarded once more.
  if (valor == FNumeroSerie) return;
  std::string compacto;
  for (char c : valor)
    if (!platform::IsBlank(c)) compacto += c;
  FNumeroSerie = platform::UpperAscii(compacto);
  if (TDFeSSL* ssl = Gateway(fpConfiguracoes)) ssl->SetNumeroSerie(FNumeroSerie);
}

std::string TCertificadosConf::Senha() const { return EmbaralharSenhaXor(FSenha, FK); }

void TCertificadosConf::SetSenha(const std::string& valor) {
  // An empty FK means no password was ever set, so the first call always stores, even an empty
  // password.
  if (!FK.empty() && EmbaralharSenhaXor(valor, FK) == FSenha) return;
  FK = platform::DefaultClock().Now().Format("hhnnsszzz");
  FSenha = EmbaralharSenhaXor(valor, FK);
  if (TDFeSSL* ssl = Gateway(fpConfiguracoes)) ssl->SetSenha(valor);
}

void TCertificadosConf::Assign(const TCertificadosConf& de) {
  // Each source clears the others in the gateway: this order decides which
  // one the gateway keeps.
  SetDadosPFX(de.FDadosPFX);
  SetSenha(de.Senha());
  SetNumeroSerie(de.FNumeroSerie);
  SetArquivoPFX(de.FArquivoPFX);
  SetURLPFX(de.FURLPFX);
  // VerificarValidade is copied directly and is not forwarded to the gateway.
  FVerificarValidade = de.FVerificarValidade;
}

void TCertificadosConf::GravarIni(platform::IniFile& ini) const {
  ini.WriteString("DFe", "URLPFX", FURLPFX);
  ini.WriteString("DFe", "ArquivoPFX", FArquivoPFX);
  ini.WriteString("DFe", "NumeroSerie", FNumeroSerie);
  ini.WriteBool("DFe", "VerificarValidade", FVerificarValidade);
  ini.WriteString("DFe", "DadosPFX", platform::certstore::EncodeBase64(FDadosPFX));
  const std::string& chave = fpConfiguracoes->ChaveCryptINI();
  const std::string senha = Senha();
  ini.WriteString("DFe", "Senha",
                  platform::certstore::EncodeBase64(
                      chave.empty() ? senha : EmbaralharSenhaXor(senha, chave)));
}

void TCertificadosConf::LerIni(const platform::IniFile& ini) {
  SetURLPFX(ini.ReadString("DFe", "URLPFX", FURLPFX));
  SetArquivoPFX(ini.ReadString("DFe", "ArquivoPFX", FArquivoPFX));
  SetNumeroSerie(ini.ReadString("DFe", "NumeroSerie", FNumeroSerie));
  FVerificarValidade = ini.ReadBool("DFe", "VerificarValidade", FVerificarValidade);
  const auto dados = platform::certstore::DecodeBase64(ini.ReadString("DFe", "DadosPFX", ""));
  // Unlike the keys above, whose default is the current value, a missing or undecodable entry
  // gives empty PFX bytes.
  SetDadosPFX(dados.value_or(std::string()));
  const auto senha = platform::certstore::DecodeBase64(ini.ReadString("DFe", "Senha", ""));
  const std::string& chave = fpConfiguracoes->ChaveCryptINI();
  const std::string plain = senha.value_or(std::string());
  // The stored text is unscrambled with the same ChaveCryptINI, so reading needs the key that was
  // set when writing.
  SetSenha(chave.empty() ? plain : EmbaralharSenhaXor(plain, chave));
}

}  // namespace quenlo
