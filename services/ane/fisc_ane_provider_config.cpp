/*
 * Fills the provider's parameter records from one section of the endpoint list, one loader per
 * setting pair. CarregarEnderecos supplies the parsed list and the insurer's section name. Each
 * loader reads a production or homologation key and falls back to an empty text when the key is
 * missing, except Consultar, which falls back to Enviar. Params is handed to TFiscANeConfigParams
 * as a single text.
 */
#include "services/ane/fisc_ane_provider_config.h"

namespace quenlo {

void TConfigGeral::LoadParams(const platform::IniFile& ini, const std::string& secao) {
  // A missing key passes "", which SetAsString ignores while its stored text is still empty, so
  // the list stays unchanged.
  Params.SetAsString(ini.ReadString(secao, "Params", ""));
}

void TConfigWebServices::LoadUrlProducao(const platform::IniFile& ini, const std::string& secao) {
  Producao.Enviar = ini.ReadString(secao, "ProEnviar", "");
  // Enviar must be read first because it is the default here; for example, ProEnviar=X with no
  // ProConsultar makes both endpoints X.
  Producao.Consultar = ini.ReadString(secao, "ProConsultar", Producao.Enviar);
}

void TConfigWebServices::LoadUrlHomologacao(const platform::IniFile& ini,
                                            const std::string& secao) {
  Homologacao.Enviar = ini.ReadString(secao, "HomEnviar", "");
  // The homologation endpoints follow the same rule: HomConsultar falls back to HomEnviar.
  Homologacao.Consultar = ini.ReadString(secao, "HomConsultar", Homologacao.Enviar);
}

void TConfigWebServices::LoadLinkUrlProducao(const platform::IniFile& ini,
                                             const std::string& secao) {
  // A missing link key gives an empty LinkURL.
  Producao.LinkURL = ini.ReadString(secao, "ProLinkURL", "");
}

void TConfigWebServices::LoadLinkUrlHomologacao(const platform::IniFile& ini,
                                                const std::string& secao) {
  Homologacao.LinkURL = ini.ReadString(secao, "HomLinkURL", "");
}

void TConfigWebServices::LoadNameSpaceProducao(const platform::IniFile& ini,
                                               const std::string& secao) {
  // A missing key gives an empty NameSpace for production, and the same holds for each loader
  // below.
  Producao.NameSpace = ini.ReadString(secao, "ProNameSpace", "");
}

void TConfigWebServices::LoadNameSpaceHomologacao(const platform::IniFile& ini,
                                                  const std::string& secao) {
  Homologacao.NameSpace = ini.ReadString(secao, "HomNameSpace", "");
}

void TConfigWebServices::LoadXMLNameSpaceProducao(const platform::IniFile& ini,
                                                  const std::string& secao) {
  Producao.XMLNameSpace = ini.ReadString(secao, "ProXMLNameSpace", "");
}

void TConfigWebServices::LoadXMLNameSpaceHomologacao(const platform::IniFile& ini,
                                                     const std::string& secao) {
  Homologacao.XMLNameSpace = ini.ReadString(secao, "HomXMLNameSpace", "");
}

void TConfigWebServices::LoadSoapActionProducao(const platform::IniFile& ini,
                                                const std::string& secao) {
  // A missing key gives an empty SoapAction.
  Producao.SoapAction = ini.ReadString(secao, "ProSoapAction", "");
}

void TConfigWebServices::LoadSoapActionHomologacao(const platform::IniFile& ini,
                                                   const std::string& secao) {
  Homologacao.SoapAction = ini.ReadString(secao, "HomSoapAction", "");
}

}  // namespace quenlo
