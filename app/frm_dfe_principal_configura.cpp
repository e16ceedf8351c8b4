// Configura: sets up every fiscal component of the main window before each
// operation, from the company's CONFIGKP.INI (read into the CT-e and NF-e
// components first) and the company rows the data module read.
#include <exception>
#include <string>

#include "app/configura_fisc.h"
#include "app/dtm_dfe.h"
#include "app/frm_dfe_principal.h"
#include "app/gnre/configura_gnre.h"
#include "services/gnre/fisc_gnre.h"
#include "platform/path/path.h"
#include "platform/text/number.h"
#include "platform/ui/ui.h"

namespace quenlo {
namespace {

// The alert layout given to GTIN and GNRE through ConfiguraGeralComoNFe.
constexpr const char* kFormatoAlerta = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";

// Libraries, TLS choice, web-service values and proxy, in this order.
void CopiaConfiguracaoDoCTe(const TFiscDFe& de, TFiscDFe& para) {
  // Used for CIOT and endorsement. Certificates are not copied here; CopiaCertificadoDoCTe handles
  // them separately.
  const TGeralConf& geralDe = de.Configuracoes().Geral();
  TGeralConf& geral = para.Configuracoes().Geral();
  geral.SetSSLLib(geralDe.SSLLib());
  geral.SetSSLHttpLib(geralDe.SSLHttpLib());
  geral.SetSSLCryptLib(geralDe.SSLCryptLib());
  geral.SetSSLXmlSignLib(geralDe.SSLXmlSignLib());
  const TWebServicesConf& wsDe = de.Configuracoes().WebServices();
  TWebServicesConf& ws = para.Configuracoes().WebServices();
  ws.SetSSLType(wsDe.SSLType());
  ws.SetVisualizar(wsDe.Visualizar());
  ws.SetAguardarConsultaRet(wsDe.AguardarConsultaRet());
  ws.SetTentativas(wsDe.Tentativas());
  ws.SetIntervaloTentativas(wsDe.IntervaloTentativas());
  ws.SetTimeOut(wsDe.TimeOut());
  ws.SetProxyHost(wsDe.ProxyHost());
  ws.SetProxyPort(wsDe.ProxyPort());
  ws.SetProxyUser(wsDe.ProxyUser());
  ws.SetProxyPass(wsDe.ProxyPass());
}

// The general and file settings GTIN (and GNRE) share, libraries from NF-e.
void ConfiguraGeralComoNFe(const TFiscNFe& FiscNFe, TFiscDFe& componente) {
  // Besides the libraries, this turns on saving, schema error display and accent removal, and
  // forces normal emission, whatever the NF-e component holds.
  const TGeralConf& geralNFe = FiscNFe.Configuracoes().Geral();
  TGeralConf& geral = componente.Configuracoes().Geral();
  geral.SetSSLLib(geralNFe.SSLLib());
  geral.SetSSLCryptLib(geralNFe.SSLCryptLib());
  geral.SetSSLHttpLib(geralNFe.SSLHttpLib());
  geral.SetSSLXmlSignLib(geralNFe.SSLXmlSignLib());
  geral.SetSalvar(true);
  geral.SetExibirErroSchema(true);
  geral.SetRetirarAcentos(true);
  geral.SetFormatoAlerta(kFormatoAlerta);
  geral.SetFormaEmissao(teNormal);
}

}  // namespace

// Copies the PFX file and password when the data module has a PFX path, otherwise the certificate
// serial number. FiscCTe must already have its certificate from ConfiguraCertificado, or the
// values copied would be stale.
void TfrmDfePrincipal::CopiaCertificadoDoCTe(TFiscDFe& componente) const {
  const TCertificadosConf& de = FiscCTe->Configuracoes().Certificados();
  TCertificadosConf& para = componente.Configuracoes().Certificados();
  if (!dtm_.sCertificadoPFX_Path.empty()) {
    para.SetArquivoPFX(de.ArquivoPFX());
    para.SetSenha(de.Senha());
  } else {
    para.SetNumeroSerie(de.NumeroSerie());
  }
}

void TfrmDfePrincipal::ConfiguraWebServiceComoNFe(TFiscDFe& componente) {
  // Opens the company row on demand because UF and the NF-e environment code come from it.
  if (!dtm_.adsq_DADOSSIS.Active()) dtm_.adsq_DADOSSIS.Open();
  TWebServicesConf& ws = componente.Configuracoes().WebServices();
  const TWebServicesConf& wsNFe = FiscNFe->Configuracoes().WebServices();
  ws.SetUF(dtm_.adsq_DADOSSIS.FieldByName("UF").AsString());
  // Only "P" means production (code "1"). Any other value, empty included, gives homologation
  // (code "2"). The status bar is updated each time, once for GNRE and once for GTIN.
  if (dtm_.adsq_DADOSSIS.FieldByName("CFG_NFE").AsString() == "P") {
    ws.SetAmbienteCodigo("1");
    MostraAmbiente("Produção");
  } else {
    ws.SetAmbienteCodigo("2");
    MostraAmbiente("Homologação");
  }
  ws.SetVisualizar(false);
  ws.SetSalvar(false);
  ws.SetAjustaAguardaConsultaRet(false);
  // Timeout, proxy and SSL type come from FiscNFe, so ConfiguraFiscNFe must run first.
  ws.SetTimeOut(wsNFe.TimeOut());
  ws.SetProxyHost(wsNFe.ProxyHost());
  ws.SetProxyPort(wsNFe.ProxyPort());
  ws.SetProxyUser(wsNFe.ProxyUser());
  ws.SetProxyPass(wsNFe.ProxyPass());
  ws.SetSSLType(wsNFe.SSLType());
}

void TfrmDfePrincipal::Configura() {
  dtm_.adicionaTempoLogGeral("Antes Configura");
  // These three calls load CONFIGKP.INI into the CT-e and NF-e components. They must come first,
  // because every later block copies from those two.
  ConfiguraCertificado(*FiscCTe, dtm_.sPath_Empresa, kArquivoConfigKP, dtm_.adsq_Auxiliar, dtm_.sPath_SISTEMA);
  ConfiguraFiscCTe(*FiscCTe, dtm_.sPath_Empresa, kArquivoConfigKP);
  ConfiguraFiscNFe(*FiscNFe, TModeloNFe::moNFe, dtm_.sPath_Empresa, kArquivoConfigKP);

  // CIOT.
  CopiaConfiguracaoDoCTe(*FiscCTe, *FiscCIOT);
  CopiaCertificadoDoCTe(*FiscCIOT);
  try {
    // An empty type reads as "00". That value and any code other than 1 to 3 mean no integration.
    // Example: "02" gives 2, which selects Ailog.
    const std::string tipo = dtm_.sCIOT_TIPO.empty() ? "00" : dtm_.sCIOT_TIPO;
    switch (platform::ParseInt(tipo)) {
      case 1: eIntegraCIOT = TIntegraCIOT::eFrete; break;
      case 2: eIntegraCIOT = TIntegraCIOT::eAilog; break;
      case 3: eIntegraCIOT = TIntegraCIOT::eANTT; break;
      default: eIntegraCIOT = TIntegraCIOT::eSemIntegracao; break;
    }
    FiscCIOT->Configuracoes().Geral().SetRetirarAcentos(true);
    FiscCIOT->SetUsuario(dtm_.sCIOT_User);
    FiscCIOT->SetSenha(dtm_.sCIOT_PSW);
    FiscCIOT->SetHashIntegrador(dtm_.sCIOT_HASH);
  } catch (const std::exception& falha) {
    platform::CurrentUi().Message(std::string("Erro ao configurar CIOT.\r") + falha.what(),
                                  platform::MessageKind::Error);
  }
  FiscCIOT->Configuracoes().WebServices().SetUF(dtm_.sEmitente_UF);
  // CIOT is always set to homologation here, unlike endorsement, which follows
  // bSEGURADORA_Producao.
  FiscCIOT->Configuracoes().WebServices().SetAmbiente(taHomologacao);
  FiscCIOT->SetCNPJEmitente(dtm_.sEmitente_CNPJ);

  // Endorsement.
  CopiaConfiguracaoDoCTe(*FiscCTe, *FiscANe);
  CopiaCertificadoDoCTe(*FiscANe);
  TConfiguracoesANe& ane = FiscANe->Configuracoes();
  ane.WebServices().SetUF(dtm_.sEmitente_UF);
  ane.WebServices().SetAmbiente(dtm_.bSEGURADORA_Producao ? taProducao : taHomologacao);
  ane.Geral().SetCNPJEmitente(dtm_.sEmitente_CNPJ);
  // Types other than "01" and "02" leave the insurer setting as it was.
  if (dtm_.sSEGURADORA_TIPO == "01")
    ane.Geral().SetSeguradora(segATM);
  else if (dtm_.sSEGURADORA_TIPO == "02")
    ane.Geral().SetSeguradora(segELT);
  ane.Geral().SetUsuario(dtm_.sSEGURADORA_User);
  ane.Geral().SetSenha(dtm_.sSEGURADORA_PSW);
  ane.Geral().SetCodATM(dtm_.sSEGURADORA_COD);
  ane.Geral().SetExibirErroSchema(true);
  ane.Geral().SetRetirarAcentos(true);
  ane.Geral().SetSalvar(false);
  ane.Geral().SetTipoDoc(tdCTe);
  ane.Arquivos().SetSalvar(false);
  ane.Arquivos().SetSepararPorMes(true);
  ane.Arquivos().SetPathANe(dtm_.sAVERCACAO_PATH_XML);
  // The monthly folder is worked out from the clock's current time, kept in the data module, and
  // then used as the save path.
  dtm_.sAVERBACAO_PathXml_Mensal = ane.Arquivos().GetPathANe(dtm_.Relogio().Now());
  ane.Arquivos().SetPathSalvar(dtm_.sAVERBACAO_PathXml_Mensal);

  // This log entry is written before GNRE and GTIN are configured, so the time logged leaves them
  // out.
  dtm_.adicionaTempoLogGeral("Depois Configura");

  // GNRE.
  TFiscGNRE& gnre = *FiscGNRE;
  CopiaCertificadoDoCTe(gnre);
  ConfiguraGeralComoNFe(*FiscNFe, gnre);
  // Set after ConfiguraGeralComoNFe so the shared NF-e settings do not replace the version.
  gnre.Configuracoes().Geral().SetVersaoDF(ve200);
  ConfiguraWebServiceComoNFe(gnre);
  // GNRE folders come from sPathGNRE and the current time, not from the INI file.
  ConfiguraArquivosGNRE(gnre.Configuracoes().Arquivos(), sPathGNRE, dtm_.Relogio().Now());

  // GTIN.
  CopiaCertificadoDoCTe(*FiscGTIN1);
  ConfiguraGeralComoNFe(*FiscNFe, *FiscGTIN1);
  TArquivosConf& arquivosGtin = FiscGTIN1->Configuracoes().Arquivos();
  arquivosGtin.SetSalvar(true);
  arquivosGtin.SetSepararPorMes(true);
  arquivosGtin.SetAdicionarLiteral(false);
  arquivosGtin.SetSepararPorCNPJ(false);
  arquivosGtin.SetSepararPorModelo(false);
  // Schemas are read from the program's drive, under KP/Schemas/GTIN.
  arquivosGtin.SetPathSchemas(platform::JoinPath(platform::ProgramDrive(), "KP/Schemas/GTIN"));
  ConfiguraWebServiceComoNFe(*FiscGTIN1);
}

}  // namespace quenlo
