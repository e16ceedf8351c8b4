/*
 * Keeps the endorsement's general settings and copies and persists them. Any insurer other than
 * segNenhum that is assigned, copied or read from the INI file makes the owning component load its
 * endpoint list and build a provider. Because of this, Assign and LerIni set the insurer last,
 * after the other fields are in place.
 */
#include "services/ane/geral_conf_ane.h"

#include "dfe/configuracoes.h"
#include "dfe/ini_enumerado.h"
#include "services/ane/ane_exception.h"
#include "services/ane/fisc_ane.h"

namespace quenlo {

TGeralConfANe::TGeralConfANe(TConfiguracoes* configuracoes) : TGeralConf(configuracoes) {}

// The new value is stored before LerParametros runs, because LerParametros reads FSeguradora.
void TGeralConfANe::SetSeguradora(TSeguradora valor) {
  FSeguradora = valor;
  if (valor != segNenhum) LerParametros();
}

void TGeralConfANe::LerParametros() {
  // Any owner that is not the endorsement component, and a missing configuration, both leave the
  // provider untouched.
  auto* componente = dynamic_cast<TFiscANe*>(fpConfiguracoes ? fpConfiguracoes->Owner() : nullptr);
  if (!componente) return;
  componente->LerSeguradoras();
  // This check runs after the endpoint list is loaded. It only fires when LerParametros is called
  // directly, since SetSeguradora skips segNenhum.
  if (FSeguradora == segNenhum) throw EFiscDFeException(kSeguradoraNaoSelecionada);
  FxSeguradora = TextoDaSeguradora(FSeguradora);
  componente->SetProvider();
}

// A source that is only a TGeralConf copies just the base fields.
void TGeralConfANe::Assign(const TGeralConf& de) {
  TGeralConf::Assign(de);
  const auto* outra = dynamic_cast<const TGeralConfANe*>(&de);
  if (!outra) return;
  FxSeguradora = outra->FxSeguradora;
  FUsuario = outra->FUsuario;
  FSenha = outra->FSenha;
  FCodATM = outra->FCodATM;
  FCNPJEmitente = outra->FCNPJEmitente;
  SetVersaoDF(outra->FVersaoDF);
  // Setting this last means a provider built for the copied insurer sees the copied credentials
  // and version.
  SetSeguradora(outra->FSeguradora);
}

void TGeralConfANe::GravarIni(platform::IniFile& ini) const {
  TGeralConf::GravarIni(ini);
  const std::string& s = fpConfiguracoes->SessaoIni();
  // Enumerations are stored as their integer values.
  ini.WriteInteger(s, "TipoDoc", FTipoDoc);
  ini.WriteInteger(s, "VersaoDF", static_cast<int>(FVersaoDF));
  ini.WriteString(s, "Usuario", FUsuario);
  ini.WriteString(s, "Senha", FSenha);
  ini.WriteString(s, "CodATM", FCodATM);
  ini.WriteString(s, "CNPJEmitente", FCNPJEmitente);
  ini.WriteInteger(s, "Seguradora", FSeguradora);
}

void TGeralConfANe::LerIni(const platform::IniFile& ini) {
  TGeralConf::LerIni(ini);
  const std::string& s = fpConfiguracoes->SessaoIni();
  // The current values serve as defaults, so keys missing from the file keep what is set.
  FTipoDoc = LerEnumeradoIni(ini, s, "TipoDoc", FTipoDoc, tdAddBackMail);
  SetVersaoDF(LerEnumeradoIni(ini, s, "VersaoDF", FVersaoDF, TVersaoANe::ve200));
  FUsuario = ini.ReadString(s, "Usuario", FUsuario);
  FSenha = ini.ReadString(s, "Senha", FSenha);
  FCodATM = ini.ReadString(s, "CodATM", FCodATM);
  FCNPJEmitente = ini.ReadString(s, "CNPJEmitente", FCNPJEmitente);
  // A stored segNenhum keeps the current provider and leaves xSeguradora as it was.
  SetSeguradora(LerEnumeradoIni(ini, s, "Seguradora", FSeguradora, segPortoSeguro));
}

}  // namespace quenlo
