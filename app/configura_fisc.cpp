/*
 * Configures the fiscal document components from the company INI file and the ERP's dadossis
 * table. Web service values are read with lower bounds, written back in that form and then
 * applied. Crypto back ends and the TLS choice come from a section for each document type, and the
 * schema folder is set only when a known schema file is there. Each public routine catches
 * std::exception and shows it as an atypical situation; the CT-e and NF-e routines then return
 * false.
 */
#include "app/configura_fisc.h"

#include <algorithm>
#include <exception>

#include "app/embaralha_senha.h"
#include "app/erp_paths.h"
#include "app/funcoes.h"
#include "platform/error.h"
#include "platform/ini/ini_file.h"
#include "platform/path/path.h"
#include "platform/text/number.h"
#include "platform/ui/ui.h"

namespace quenlo {
namespace {

void Mostra(const std::string& texto, platform::MessageKind tipo = platform::MessageKind::Warning) {
  platform::CurrentUi().Message(texto, tipo);
}

std::string ArquivoIni(std::string_view pastaEmpresa, std::string_view arquivoIni) {
  return platform::ResolveCase(platform::ToNativePath(JuntaPastaErp(pastaEmpresa, arquivoIni)));
}

// The [WebService] and [Proxy] values both document components read.
struct ValoresWebService {
  // These defaults match the read defaults and lower bounds used by LeValoresWebService.
  bool visualizar = false;
  bool salvarSoap = false;
  bool ajustarAut = false;
  int aguardar = 500;
  int tentativas = 6;
  int intervalo = 500;
  int timeOut = 300000;
  std::string proxyHost, proxyPorta, proxyUser, proxyPass;
};

ValoresWebService LeValoresWebService(const platform::IniFile& ini) {
  ValoresWebService v;
  v.visualizar = ini.ReadInteger("WebService", "Visualizar", 0) != 0;
  v.salvarSoap = ini.ReadInteger("WebService", "SalvarSOAP", 0) != 0;
  v.ajustarAut = ini.ReadInteger("WebService", "AjustarAut", 0) != 0;
  // Each value is raised to its floor: a stored Aguardar=100 becomes 500, and Tentativas is at
  // least 2; larger values are kept.
  v.aguardar = std::max(500, ini.ReadInteger("WebService", "Aguardar", 500));
  v.tentativas = std::max(2, ini.ReadInteger("WebService", "Tentativas", 6));
  v.intervalo = std::max(500, ini.ReadInteger("WebService", "Intervalo", 500));
  v.timeOut = std::max(300000, ini.ReadInteger("WebService", "TimeOut", 300000));
  v.proxyHost = ini.ReadString("Proxy", "Host", "");
  v.proxyPorta = ini.ReadString("Proxy", "Porta", "");
  v.proxyUser = ini.ReadString("Proxy", "User", "");
  // The INI keeps the proxy password scrambled, and only the unscrambled text is held here.
  v.proxyPass = DesembaralhaSenha(ini.ReadString("Proxy", "Pass", ""));
  return v;
}

// Proxy values are not written here; only ConfiguraFiscNFe writes them back.
void GravaValoresWebService(platform::IniFile& ini, const ValoresWebService& v) {
  ini.WriteBool("WebService", "Visualizar", v.visualizar);
  ini.WriteBool("WebService", "SalvarSOAP", v.salvarSoap);
  ini.WriteBool("WebService", "AjustarAut", v.ajustarAut);
  ini.WriteInteger("WebService", "Aguardar", v.aguardar);
  ini.WriteInteger("WebService", "Tentativas", v.tentativas);
  ini.WriteInteger("WebService", "Intervalo", v.intervalo);
  ini.WriteInteger("WebService", "TimeOut", v.timeOut);
}

void AplicaValoresWebService(TFiscDFe& componente, const ValoresWebService& v) {
  TWebServicesConf& ws = componente.Configuracoes().WebServices();
  ws.SetVisualizar(v.visualizar);
  ws.SetSalvar(v.salvarSoap);
  ws.SetAjustaAguardaConsultaRet(v.ajustarAut);
  // After the floors the values are positive, so the unsigned casts keep them.
  ws.SetAguardarConsultaRet(static_cast<std::uint32_t>(v.aguardar));
  ws.SetTentativas(v.tentativas);
  ws.SetIntervaloTentativas(static_cast<std::uint32_t>(v.intervalo));
  ws.SetTimeOut(v.timeOut);
  ws.SetProxyHost(v.proxyHost);
  ws.SetProxyPort(v.proxyPorta);
  ws.SetProxyUser(v.proxyUser);
  ws.SetProxyPass(v.proxyPass);
}

// CRIPTOGRAFIA picks the back ends ("1": OpenSSL, anything else rewritten as
// "0": WinCrypt/WinHTTP); SSLTYPE, when present and not "0", the TLS choice.
void AplicaBackEnds(TFiscDFe& componente, platform::IniFile& ini, std::string_view secao) {
  // A missing key is written too, so the file shows the choice in use.
  std::string criptografia = TrimTexto(ini.ReadString(secao, "CRIPTOGRAFIA", ""));
  // A missing, blank or unknown value is written back as "0" before anything else is set.
  if (criptografia != "0" && criptografia != "1") {
    ini.WriteString(secao, "CRIPTOGRAFIA", "0");
    criptografia = "0";
  }
  TGeralConf& geral = componente.Configuracoes().Geral();
  // TLS 1.2 applies when SSLTYPE is missing, empty or "0".
  TSSLType tls = LT_TLSv1_2;
  if (criptografia == "1") {
    geral.SetSSLCryptLib(cryOpenSSL);
    geral.SetSSLHttpLib(httpOpenSSL);
  } else {
    geral.SetSSLCryptLib(cryWinCrypt);
    geral.SetSSLHttpLib(httpWinHttp);
  }
  geral.SetSSLXmlSignLib(xsLibXml2);

  const std::string sslType = TrimTexto(ini.ReadString(secao, "SSLTYPE", ""));
  if (!sslType.empty() && sslType != "0") {
    const std::int64_t valor = platform::ParseInt(sslType);
    // A number outside the enumeration would be an undefined TLS choice.
    if (valor < LT_all || valor > LT_SSHv2)
      throw platform::Exception("SSLTYPE inválido: " + sslType);
    tls = static_cast<TSSLType>(valor);
  }
  componente.Configuracoes().WebServices().SetSSLType(tls);
}

void PastaSchemasSeExistir(TFiscDFe& componente, std::string_view pasta, std::string_view arquivo) {
  // The folder sits under the program drive; without the marker file, the component's schema path
  // is left as it was.
  const std::string caminho = platform::ResolveCase(platform::JoinPath(platform::ProgramDrive(), pasta));
  if (platform::FileExists(platform::JoinPath(caminho, arquivo)))
    componente.Configuracoes().Arquivos().SetPathSchemas(caminho);
}

}  // namespace

std::string TextoSituacaoAtipicaConfiguracao(std::string_view mensagem) {
  return "Situação Atípica encontrado no Sistema\r\r" + std::string(mensagem);
}

void ConfiguraCertificado(TFiscCTe& FiscCTe, std::string_view pastaEmpresa, std::string_view arquivoIni,
                          platform::db::Query& auxiliar, std::string_view pastaSistema) {
  try {
    const platform::IniFile ini(ArquivoIni(pastaEmpresa, arquivoIni));
    // The INI serial number is used only when dadossis has no CER_DIR.
    const std::string serie = ini.ReadString("CERTIFICADO", "SerieCertificado", "");

    auxiliar.Close();
    auxiliar.SetSql(" select CER_DIR, CER_SENHA, NFCE_CSC from dadossis ");
    auxiliar.Open();
    // The value comes from the row the query is on after Open.
    const std::string cerDir = TrimTexto(auxiliar.FieldByName("CER_DIR").AsString());
    TCertificadosConf& certificados = FiscCTe.Configuracoes().Certificados();
    if (!cerDir.empty()) {
      const std::string caminho = JuntaPastaErp(pastaSistema, "certificados\\" + cerDir + ".pfx");
      const std::string nativo = platform::ResolveCase(platform::ToNativePath(caminho));
      if (platform::FileExists(nativo)) {
        certificados.SetArquivoPFX(nativo);
        // The stored CER_SENHA is passed through CriptografaTexto with mode "D" before it is set.
        certificados.SetSenha(CriptografaTexto("D", auxiliar.FieldByName("CER_SENHA").AsString()));
      } else {
        // A missing PFX only warns; the unload and the UF below still run.
        Mostra("Arquivo PFX  não encontrado:\r" + caminho);
      }
    } else {
      certificados.SetNumeroSerie(serie);
    }
    FiscCTe.SSL().DescarregarCertificado();
    // The UF is set to "MG" whatever the company is.
    FiscCTe.Configuracoes().WebServices().SetUF("MG");
  } catch (const std::exception& falha) {
    Mostra(TextoSituacaoAtipicaConfiguracao(falha.what()), platform::MessageKind::Error);
  }
}

bool ConfiguraFiscCTe(TFiscCTe& FiscCTe, std::string_view pastaEmpresa, std::string_view arquivoIni) {
  try {
    platform::IniFile ini(ArquivoIni(pastaEmpresa, arquivoIni));
    const ValoresWebService valores = LeValoresWebService(ini);
    // Writing the read values back stores the floors and defaults in the file: Aguardar=100 is
    // stored as 500.
    GravaValoresWebService(ini, valores);
    AplicaValoresWebService(FiscCTe, valores);
    AplicaBackEnds(FiscCTe, ini, "CTe");
    PastaSchemasSeExistir(FiscCTe, "kp/Schemas/Cte", "tiposGeralCTe_v4.00.xsd");
    return true;
  } catch (const std::exception& falha) {
    Mostra(TextoSituacaoAtipicaConfiguracao(std::string("Configura FiscNfe\r\r") + falha.what()),
           platform::MessageKind::Error);
    return false;
  }
}

bool ConfiguraFiscNFe(TFiscNFe& FiscNFe, TModeloNFe modelo, std::string_view pastaEmpresa,
                      std::string_view arquivoIni) {
  try {
    platform::IniFile ini(ArquivoIni(pastaEmpresa, arquivoIni));
    FiscNFe.SetModelo(modelo);
    FiscNFe.SetVersaoDF(TVersaoNFe::ve400);
    FiscNFe.SetVersaoQRCode(TVersaoQrCode::veqr300);

    // The value is read with a default of 2 and written back, so the key exists afterwards.
    const int formasDePagamento = ini.ReadInteger("Fisc_NFe", "FormasdePagamento", 2);
    const ValoresWebService valores = LeValoresWebService(ini);
    static constexpr std::string_view kFiscConf[] = {"Salvar",          "PastaMensal",      "AddLiteral",
                                                     "EmissaoPathNFe",  "SalvarPathEvento", "SepararPorCNPJ",
                                                     "SepararPorModelo"};
    // Every flag is read before any write, so the values written back are the ones the file held.
    bool fiscConf[std::size(kFiscConf)];
    for (std::size_t i = 0; i < std::size(kFiscConf); ++i)
      fiscConf[i] = ini.ReadInteger("Fisc_conf", kFiscConf[i], 0) != 0;

    ini.WriteInteger("Fisc_NFe", "FormasdePagamento", formasDePagamento);
    GravaValoresWebService(ini, valores);
    ini.WriteString("Proxy", "Host", valores.proxyHost);
    ini.WriteString("Proxy", "Porta", valores.proxyPorta);
    ini.WriteString("Proxy", "User", valores.proxyUser);
    ini.WriteString("Proxy", "Pass", EmbaralhaSenha(valores.proxyPass));
    for (std::size_t i = 0; i < std::size(kFiscConf); ++i) ini.WriteBool("Fisc_conf", kFiscConf[i], fiscConf[i]);

    AplicaValoresWebService(FiscNFe, valores);
    // The NF-e component takes its back ends from the "NFCe" section.
    AplicaBackEnds(FiscNFe, ini, "NFCe");
    PastaSchemasSeExistir(FiscNFe, "kp/Schemas/Nfe", "consSitNFe_v4.00.xsd");
    return true;
  } catch (const std::exception& falha) {
    Mostra(TextoSituacaoAtipicaConfiguracao(std::string("Configura FiscNfe\r\r") + falha.what()),
           platform::MessageKind::Error);
    return false;
  }
}

}  // namespace quenlo
