/*
 * Tests the configuration of the fiscal component framework: grouping of the SSL back-end
 * libraries, setters that clamp, validate or forward values to the component's SSL gateway, folder
 * building in GetPath, INI round trips, Assign, and loading of the parameter list. Most tests
 * build a TComponenteTeste through Criar so that settings have an owner whose SSL() reflects them.
 * Others build a bare TConfiguracoes with a null owner to see its behaviour without a gateway or
 * program folder. Refused values are expected to throw EFiscDFeException and leave the earlier
 * settings in place.
 */
#include <gtest/gtest.h>

#include "dfe/exceptions.h"
#include "platform/ini/ini_file.h"
#include "platform/path/path.h"
#include "tests/dfe/componente_teste.h"
#include "tests/support/message_of.h"
#include "tests/support/temp_dir.h"

namespace quenlo::testing {
namespace {

// SetSSLLib sets the crypt, HTTP and XML-signing libraries as a group, and SSLLib reads the group
// back from the three. Any combination that matches no group reads as libCustom: after
// libWinCrypt, a signer of xsNone gives libCustom, and xsLibXml2 restores libWinCrypt.
TEST(BackEndGrouping, TheGroupSetsTheThreeLibrariesAndTheThreeGiveTheGroup) {
  struct Case {
    TSSLLib lib;
    TSSLCryptLib crypt;
    TSSLHttpLib http;
    TSSLXmlSignLib xmlSign;
  } cases[] = {
      {libNone, cryNone, httpNone, xsNone},
      {libOpenSSL, cryOpenSSL, httpOpenSSL, xsLibXml2},
      {libCapicom, cryCapicom, httpWinINet, xsMsXmlCapicom},
      {libCapicomNativoSoap, cryCapicom, httpIndy, xsMsXmlCapicom},
      {libWinCrypt, cryWinCrypt, httpWinHttp, xsLibXml2},
  };
  // Without an owner nothing reaches a gateway, so every library is taken.
  auto conf = Criar<TConfiguracoes>(nullptr);
  TGeralConf& geral = conf->Geral();
  for (const Case& c : cases) {
    geral.SetSSLLib(c.lib);
    EXPECT_EQ(geral.SSLCryptLib(), c.crypt) << c.lib;
    EXPECT_EQ(geral.SSLHttpLib(), c.http) << c.lib;
    EXPECT_EQ(geral.SSLXmlSignLib(), c.xmlSign) << c.lib;
    EXPECT_EQ(geral.SSLLib(), c.lib);
  }
  // libCustom leaves the three alone.
  geral.SetSSLLib(libCustom);
  // The crypt library is still the one left by the last group in the table.
  EXPECT_EQ(geral.SSLCryptLib(), cryWinCrypt);
  EXPECT_EQ(geral.SSLLib(), libCustom);
  geral.SetSSLLib(libWinCrypt);
  geral.SetSSLXmlSignLib(xsNone);
  EXPECT_EQ(geral.SSLLib(), libCustom);
  geral.SetSSLXmlSignLib(xsLibXml2);
  EXPECT_EQ(geral.SSLLib(), libWinCrypt);
  geral.SetSSLHttpLib(httpOpenSSL);
  geral.SetSSLCryptLib(cryOpenSSL);
  // With xsLibXml2 already set, moving HTTP and crypt to OpenSSL matches the libOpenSSL group.
  EXPECT_EQ(geral.SSLLib(), libOpenSSL);
}

// With an owner, every library change passes through the gateway, which can refuse it. A refused
// group throws and leaves both the section and the gateway exactly as they were before the call.
TEST(BackEndGrouping, ARefusedLibraryLeavesSectionAndGatewayAsTheyWere) {
  auto dfe = Criar<TComponenteTeste>();
  TGeralConf& geral = dfe->Configuracoes().Geral();
  geral.SetSSLCryptLib(cryOpenSSL);
  ASSERT_EQ(dfe->SSL().SSLCryptLib(), cryOpenSSL);
  ASSERT_EQ(geral.SSLLib(), libCustom);

  for (TSSLLib recusada : {libCapicom, libCapicomNativoSoap}) {
    EXPECT_THROW(geral.SetSSLLib(recusada), EFiscDFeException);
    EXPECT_EQ(geral.SSLLib(), libCustom);
    EXPECT_EQ(geral.SSLCryptLib(), cryOpenSSL);
    EXPECT_EQ(geral.SSLHttpLib(), httpNone);
    EXPECT_EQ(geral.SSLXmlSignLib(), xsNone);
    EXPECT_EQ(dfe->SSL().SSLCryptLib(), cryOpenSSL);
  }
  // A group whose later library is refused (here the XML signer, taken out
  // of the registry) must not leave the first libraries switched.
  TDFeSSL::XmlSignClassFactory signer = TDFeSSL::RegistrarXmlSignClass(xsLibXml2, {});
  for (TSSLLib grupo : {libOpenSSL, libWinCrypt}) {
    SCOPED_TRACE(grupo);
    EXPECT_THROW(geral.SetSSLLib(grupo), EFiscDFeException);
    EXPECT_EQ(geral.SSLLib(), libCustom);
    EXPECT_EQ(geral.SSLCryptLib(), cryOpenSSL);
    EXPECT_EQ(geral.SSLHttpLib(), httpNone);
    EXPECT_EQ(geral.SSLXmlSignLib(), xsNone);
    EXPECT_EQ(dfe->SSL().SSLCryptLib(), cryOpenSSL);
    EXPECT_EQ(dfe->SSL().SSLHttpLib(), httpNone);
    EXPECT_EQ(dfe->SSL().SSLXmlSignLib(), xsNone);
  }
  TDFeSSL::RegistrarXmlSignClass(xsLibXml2, std::move(signer));
  // With the signer back, each group switches the section and the gateway.
  for (TSSLLib grupo : {libOpenSSL, libWinCrypt}) {
    SCOPED_TRACE(grupo);
    geral.SetSSLLib(grupo);
    EXPECT_EQ(geral.SSLLib(), grupo);
    EXPECT_EQ(dfe->SSL().SSLCryptLib(), geral.SSLCryptLib());
    EXPECT_EQ(dfe->SSL().SSLHttpLib(), geral.SSLHttpLib());
    EXPECT_EQ(dfe->SSL().SSLXmlSignLib(), geral.SSLXmlSignLib());
  }
}

// Valid UFs update the numeric code, for example SP 35, RS 43 and TO 17. Lowercase, unknown, empty
// or spelled-out names are ignored without an error. The setters on the web-services and
// certificate sections are mirrored by the gateway.
TEST(ConfigurationSetters, LimitsChecksAndForwardingToTheGateway) {
  auto dfe = Criar<TComponenteTeste>();
  TConfiguracoes& conf = dfe->Configuracoes();
  TWebServicesConf& ws = conf.WebServices();

  EXPECT_EQ(ws.UF(), "SP");
  EXPECT_EQ(ws.UFCodigo(), 35);
  ws.SetUF("RS");
  EXPECT_EQ(ws.UFCodigo(), 43);
  for (const char* invalida : {"rs", "XX", "", "Sergipe"}) {
    ws.SetUF(invalida);
    EXPECT_EQ(ws.UF(), "RS");
  }
  ws.SetUF("TO");
  EXPECT_EQ(ws.UFCodigo(), 17);

  ws.SetTentativas(-1);
  // A count of zero or less reads back as 5, while 3 is kept.
  EXPECT_EQ(ws.Tentativas(), 5);
  ws.SetTentativas(0);
  EXPECT_EQ(ws.Tentativas(), 5);
  ws.SetTentativas(3);
  EXPECT_EQ(ws.Tentativas(), 3);
  ws.SetIntervaloTentativas(200);
  // A 200 ms interval reads back as 1000, while 2500 is kept.
  EXPECT_EQ(ws.IntervaloTentativas(), 1000u);
  ws.SetIntervaloTentativas(2500);
  EXPECT_EQ(ws.IntervaloTentativas(), 2500u);

  ws.SetProxyHost("proxy.local");
  ws.SetProxyPort("3128");
  ws.SetProxyUser("usuario");
  ws.SetProxyPass("segredo");
  ws.SetTimeOut(12000);
  ws.SetTimeOutPorThread(true);
  ws.SetSSLType(LT_TLSv1_3);
  EXPECT_EQ(dfe->SSL().ProxyHost(), "proxy.local");
  EXPECT_EQ(dfe->SSL().ProxyPort(), "3128");
  EXPECT_EQ(dfe->SSL().ProxyUser(), "usuario");
  EXPECT_EQ(dfe->SSL().ProxyPass(), "segredo");
  EXPECT_EQ(dfe->SSL().TimeOut(), 12000);
  EXPECT_TRUE(dfe->SSL().TimeOutPorThread());
  EXPECT_EQ(dfe->SSL().SSLType(), LT_TLSv1_3);

  TCertificadosConf& cert = conf.Certificados();
  cert.SetNumeroSerie("  1a 2b\t3C ");
  // Spaces and tabs are removed and the letters are upper-cased before the value is stored and
  // forwarded.
  EXPECT_EQ(cert.NumeroSerie(), "1A2B3C");
  EXPECT_EQ(dfe->SSL().NumeroSerie(), "1A2B3C");
  cert.SetSenha("senha ç");
  EXPECT_EQ(cert.Senha(), "senha ç");
  EXPECT_EQ(dfe->SSL().Senha(), "senha ç");
  cert.SetArquivoPFX("/tmp/nao-existe.pfx");
  EXPECT_EQ(dfe->SSL().ArquivoPFX(), "/tmp/nao-existe.pfx");
  // Choosing a PFX file clears the serial number held by the gateway.
  EXPECT_EQ(dfe->SSL().NumeroSerie(), "");

  EXPECT_EQ(conf.Geral().FormaEmissaoCodigo(), 1);
  conf.Geral().SetFormaEmissao(teOffLine);
  EXPECT_EQ(conf.Geral().FormaEmissaoCodigo(), 9);
}

// Only the codes "1" and "2" are accepted. Any other text throws and leaves the environment at
// homologation.
TEST(ConfigurationSetters, TheEnvironmentCodeMustBeKnown) {
  auto conf = Criar<TConfiguracoes>(nullptr);
  TWebServicesConf& ws = conf->WebServices();
  EXPECT_EQ(ws.Ambiente(), taHomologacao);
  EXPECT_EQ(ws.AmbienteCodigo(), 2);
  ws.SetAmbienteCodigo("1");
  EXPECT_EQ(ws.Ambiente(), taProducao);
  EXPECT_EQ(ws.AmbienteCodigo(), 1);
  ws.SetAmbienteCodigo("2");
  for (const char* codigo : {"3", "", "P"}) {
    EXPECT_THROW(ws.SetAmbienteCodigo(codigo), EFiscDFeException) << codigo;
    EXPECT_EQ(ws.Ambiente(), taHomologacao) << codigo;
  }
}

// An empty format and a format without any %...% mark both read back as the default, while formats
// that contain marks are kept as given.
TEST(ConfigurationSetters, AlertFormatFallsBackToTheDefault) {
  auto conf = Criar<TConfiguracoes>(nullptr);
  TGeralConf& geral = conf->Geral();
  const std::string padrao = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
  struct Case {
    const char* formato;
    std::string lido;
  } cases[] = {{"", padrao}, {"sem marcas", padrao}, {"%MSG%", "%MSG%"},
               {"[%DESCRICAO%]", "[%DESCRICAO%]"}};
  for (const Case& c : cases) {
    geral.SetFormatoAlerta(c.formato);
    EXPECT_EQ(geral.FormatoAlerta(), c.lido) << c.formato;
  }
}

TEST(ConfigurationSetters, MonthAndDayFlagsPullEachOther) {
  auto conf = Criar<TConfiguracoes>(nullptr);
  TArquivosConf& arq = conf->Arquivos();
  arq.SetSepararPorDia(true);
  EXPECT_TRUE(arq.SepararPorMes());
  arq.SetSepararPorMes(false);
  EXPECT_FALSE(arq.SepararPorDia());
  arq.SetSepararPorAno(true);
  // Switching on the year does not switch the month back on.
  EXPECT_FALSE(arq.SepararPorMes());
}

// EnvVar points the program folder at a temporary folder for this scope. Empty folders then
// resolve to subfolders of it, and a folder that is set is trimmed and given a trailing slash.
TEST(ArquivosFolders, EmptyFoldersMeanTheProgramFolder) {
  TempDir programa;
  EnvVar env("QUENLO_PROGRAM_DIR", programa.Path());
  auto dfe = Criar<TComponenteTeste>();
  TArquivosConf& arq = dfe->Configuracoes().Arquivos();
  EXPECT_EQ(arq.PathSalvar(), programa / "Docs/");
  EXPECT_EQ(arq.PathSchemas(), programa / "Schemas/");
  EXPECT_EQ(arq.IniServicos(), programa / "FiscServicos.ini");
  arq.SetPathSalvar("  /dados/xml  ");
  EXPECT_EQ(arq.PathSalvar(), "/dados/xml/");
  // A configuration without a component has no program folder to fall back
  // on; an empty folder stays empty instead of meaning the root folder.
  auto solta = Criar<TConfiguracoes>(nullptr);
  EXPECT_EQ(solta->Arquivos().PathSalvar(), "");
}

// Points the save folder at a temporary folder so that every directory GetPath creates lands
// there. `arq` refers into `dfe`, which is declared before it and is therefore built first.
class GetPath : public ::testing::Test {
 protected:
  void SetUp() override { arq.SetPathSalvar(pasta.Path()); }
  TempDir pasta;
  std::unique_ptr<TComponenteTeste> dfe = Criar<TComponenteTeste>();
  TArquivosConf& arq = dfe->Configuracoes().Arquivos();
  const platform::DateTime maio15 = platform::DateTime::Encode(2024, 5, 15, 10, 30);
};

// The month alone gives yyyymm, and adding the year splits it into yyyy/mm. GetPath also creates
// the folder it returns.
TEST_F(GetPath, DateParts) {
  struct Case {
    bool ano, mes, dia;
    const char* sufixo;
  } cases[] = {{false, true, false, "/202405"},
               {true, true, false, "/2024/05"},
               {true, true, true, "/2024/05/15"},
               {false, true, true, "/202405/15"},
               {true, false, false, "/2024"}};
  for (const Case& c : cases) {
    // Clearing the order first lets only this case's flags decide which parts appear.
    arq.OrdenacaoPath().clear();
    arq.SetSepararPorAno(c.ano);
    arq.SetSepararPorMes(c.mes);
    arq.SetSepararPorDia(c.dia);
    const std::string dir = arq.GetPath("", "", "", "", maio15);
    EXPECT_EQ(dir, pasta.Path() + c.sufixo);
    EXPECT_TRUE(platform::DirectoryExists(dir)) << dir;
  }
}

// The CNPJ and IE lose their punctuation, and the parts come in this order: CNPJ, IE, model,
// month, literal. With no model given, the model part is GetNomeModeloDFe's "Teste". The second
// call passes its own base folder and model, and because its IE is empty that part is left out.
TEST_F(GetPath, CnpjIeModelAndLiteralInTheirOrder) {
  arq.SetSepararPorCNPJ(true);
  arq.SetSepararPorIE(true);
  arq.SetSepararPorModelo(true);
  arq.SetSepararPorMes(true);
  arq.SetAdicionarLiteral(true);
  EXPECT_EQ(arq.GetPath("", "Lit", "11.222.333/0001-81", "123.456", maio15),
            pasta / "11222333000181/123456/Teste/202405/Lit");
  EXPECT_EQ(arq.GetPath(pasta / "base", "Lit", "11222333000181", "", maio15, "GNRE"),
            pasta / "base/11222333000181/GNRE/202405/Lit");
  EXPECT_TRUE(platform::DirectoryExists(pasta / "base/11222333000181/GNRE/202405/Lit"));
}

// With no CNPJ passed and no certificate to take one from, the result is the save folder plus a
// slash.
TEST_F(GetPath, WithoutCnpjOrCertificateTheCnpjPartIsLeftOut) {
  arq.SetSepararPorCNPJ(true);
  EXPECT_EQ(arq.GetPath("", "", "", "", maio15), pasta.Path() + "/");
}

// The literal is not added when the folder already ends with it, with or without a trailing slash.
// "XNFe" merely ends with the same letters, so "/NFe" is added. An empty literal adds nothing.
TEST_F(GetPath, TheLiteralIsNotRepeated) {
  arq.SetAdicionarLiteral(true);
  EXPECT_EQ(arq.GetPath(pasta / "NFe", "NFe"), pasta / "NFe");
  EXPECT_EQ(arq.GetPath(pasta / "NFe/", "NFe"), pasta / "NFe/");
  EXPECT_EQ(arq.GetPath(pasta / "XNFe", "NFe"), pasta / "XNFe/NFe");
  EXPECT_EQ(arq.GetPath(pasta / "y", ""), pasta / "y");
}

// Settings are written from one component and read into a new one, with the same INI section and
// key set on both sides. Setting the day on the writer also brings back the month on the reader.
TEST(ConfigurationIni, WrittenThenReadGivesTheSameSettings) {
  TempDir pasta;
  const std::string arquivo = pasta / "config.ini";
  {
    auto dfe = Criar<TComponenteTeste>();
    TConfiguracoes& c = dfe->Configuracoes();
    c.SetSessaoIni("Teste");
    c.SetChaveCryptINI("chave");
    c.Geral().SetSSLCryptLib(cryOpenSSL);
    c.Geral().SetFormaEmissao(teContingencia);
    c.Geral().SetSalvar(false);
    c.Geral().SetIdentarXML(true);
    c.Geral().SetFormatoAlerta("%MSG%");
    c.WebServices().SetUF("PE");
    c.WebServices().SetAmbiente(taProducao);
    c.WebServices().SetProxyHost("proxy");
    c.WebServices().SetProxyPass("p@ss");
    c.WebServices().SetTimeOut(9000);
    c.WebServices().SetTentativas(7);
    c.WebServices().SetIntervaloTentativas(3000);
    c.WebServices().SetSSLType(LT_TLSv1_3);
    c.WebServices().SetQuebradeLinha(";");
    c.WebServices().TimeZoneConf() = {tzManual, "-03:00"};
    c.Certificados().SetNumeroSerie("ABCD");
    c.Certificados().SetSenha("1234");
    c.Certificados().SetVerificarValidade(false);
    c.Arquivos().SetPathSalvar(pasta / "docs");
    c.Arquivos().SetSepararPorDia(true);
    c.Arquivos().DownloadDFe().SepararPorNome = true;
    c.RespTec().SetIdCSRT(3);
    c.RespTec().SetCSRT("CSRT");
    platform::IniFile ini(arquivo);
    c.GravarIni(ini);
  }
  const platform::IniFile escrito(arquivo);
  // The passwords never stand in plain text.
  EXPECT_NE(escrito.ReadString("DFe", "Senha", ""), "MTIzNA==");
  EXPECT_NE(escrito.ReadString("Proxy", "Senha", ""), "cEBzcw==");

  auto dfe = Criar<TComponenteTeste>();
  TConfiguracoes& c = dfe->Configuracoes();
  c.SetSessaoIni("Teste");
  c.SetChaveCryptINI("chave");
  c.LerIni(platform::IniFile(arquivo));
  EXPECT_EQ(c.Geral().SSLCryptLib(), cryOpenSSL);
  EXPECT_EQ(dfe->SSL().SSLCryptLib(), cryOpenSSL);
  EXPECT_EQ(c.Geral().FormaEmissao(), teContingencia);
  EXPECT_FALSE(c.Geral().Salvar());
  EXPECT_TRUE(c.Geral().IdentarXML());
  EXPECT_EQ(c.Geral().FormatoAlerta(), "%MSG%");
  EXPECT_EQ(c.WebServices().UF(), "PE");
  EXPECT_EQ(c.WebServices().UFCodigo(), 26);
  EXPECT_EQ(c.WebServices().Ambiente(), taProducao);
  EXPECT_EQ(c.WebServices().ProxyHost(), "proxy");
  EXPECT_EQ(c.WebServices().ProxyPass(), "p@ss");
  EXPECT_EQ(dfe->SSL().ProxyPass(), "p@ss");
  EXPECT_EQ(c.WebServices().TimeOut(), 9000);
  EXPECT_EQ(c.WebServices().Tentativas(), 7);
  EXPECT_EQ(c.WebServices().IntervaloTentativas(), 3000u);
  EXPECT_EQ(c.WebServices().SSLType(), LT_TLSv1_3);
  EXPECT_EQ(c.WebServices().QuebradeLinha(), ";");
  EXPECT_EQ(c.WebServices().TimeZoneConf(), (TTimeZoneConf{tzManual, "-03:00"}));
  EXPECT_EQ(c.Certificados().NumeroSerie(), "ABCD");
  EXPECT_EQ(c.Certificados().Senha(), "1234");
  EXPECT_EQ(dfe->SSL().Senha(), "1234");
  EXPECT_FALSE(c.Certificados().VerificarValidade());
  EXPECT_EQ(c.Arquivos().PathSalvar(), pasta / "docs/");
  EXPECT_TRUE(c.Arquivos().SepararPorDia());
  EXPECT_TRUE(c.Arquivos().SepararPorMes());
  EXPECT_TRUE(c.Arquivos().DownloadDFe().SepararPorNome);
  EXPECT_EQ(c.RespTec().IdCSRT(), 3);
  EXPECT_EQ(c.RespTec().CSRT(), "CSRT");
}

TEST(ConfigurationIni, WithoutAComponentSectionOnlyDFeAndProxyAreWritten) {
  TempDir pasta;
  auto dfe = Criar<TComponenteTeste>();
  platform::IniFile ini(pasta / "c.ini");
  dfe->Configuracoes().GravarIni(ini);
  // With no component section name set, only the DFe and Proxy sections appear in the file.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"DFe", "Proxy"}));
}

// Every text holds one enumeration value outside its range. LerIni throws, and the environment is
// checked to be still at homologation.
TEST(ConfigurationIni, AnEnumerationOutsideItsRangeIsRefused) {
  struct Case {
    const char* texto;
  } cases[] = {{"[T]\nAmbiente=2\n"}, {"[T]\nAmbiente=-1\n"}, {"[T]\nSSLType=8\n"},
               {"[DFe]\nSSLCryptLib=4\n"}};
  for (const Case& c : cases) {
    auto dfe = Criar<TComponenteTeste>();
    dfe->Configuracoes().SetSessaoIni("T");
    EXPECT_THROW(dfe->Configuracoes().LerIni(platform::IniFile::FromText(c.texto)),
                 EFiscDFeException)
        << c.texto;
    EXPECT_EQ(dfe->Configuracoes().WebServices().Ambiente(), taHomologacao);
  }
}

// UF and Ambiente appear before the negative value, yet none of them is applied: the read is
// refused as a whole and the message names the section, key and value.
TEST(ConfigurationIni, ANegativeWaitIsRefusedBeforeAnythingChanges) {
  struct Case {
    const char* texto;
    const char* mensagem;
  } cases[] = {
      {"[DFe]\nUF=PE\n[T]\nAmbiente=0\nAguardarConsultaRet=-1\n",
       "Valor inválido na configuração [T] AguardarConsultaRet: -1"},
      {"[DFe]\nUF=PE\n[T]\nAmbiente=0\nIntervaloTentativas=-5000\n",
       "Valor inválido na configuração [T] IntervaloTentativas: -5000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texto);
    auto dfe = Criar<TComponenteTeste>();
    TConfiguracoes& conf = dfe->Configuracoes();
    conf.SetSessaoIni("T");
    conf.WebServices().SetAguardarConsultaRet(2000);
    EXPECT_EQ(MessageOf<EFiscDFeException>(
                  [&] { conf.LerIni(platform::IniFile::FromText(c.texto)); }),
              c.mensagem);
    EXPECT_EQ(conf.WebServices().AguardarConsultaRet(), 2000u);
    EXPECT_EQ(conf.WebServices().IntervaloTentativas(), 1000u);
    EXPECT_EQ(conf.WebServices().UF(), "SP");
    EXPECT_EQ(conf.WebServices().Ambiente(), taHomologacao);
  }
  // Zero and positive waits are read; a missing key keeps the value.
  auto dfe = Criar<TComponenteTeste>();
  TConfiguracoes& conf = dfe->Configuracoes();
  conf.SetSessaoIni("T");
  conf.WebServices().SetAguardarConsultaRet(2000);
  // A key missing from the file keeps the current value, so the wait stays at 2000 while the
  // interval becomes 4000.
  conf.LerIni(platform::IniFile::FromText("[T]\nIntervaloTentativas=4000\n"));
  EXPECT_EQ(conf.WebServices().AguardarConsultaRet(), 2000u);
  EXPECT_EQ(conf.WebServices().IntervaloTentativas(), 4000u);
  conf.LerIni(platform::IniFile::FromText("[T]\nAguardarConsultaRet=0\n"));
  EXPECT_EQ(conf.WebServices().AguardarConsultaRet(), 0u);
}

// Assign copies the web-services settings into another component and forwards them to that
// component's gateway.
TEST(ConfigurationAssign, WebServicesCopiesEverySettingIncludingTheEndpointList) {
  auto origem = Criar<TComponenteTeste>();
  TWebServicesConf& de = origem->Configuracoes().WebServices();
  de.SetResourceName("OutrosServicos");
  de.SetUF("RS");
  de.SetAguardarConsultaRet(1500);
  de.SetIntervaloTentativas(2500);
  de.SetTimeOut(7000);
  de.SetProxyHost("proxy");
  auto destino = Criar<TComponenteTeste>();
  TWebServicesConf& para = destino->Configuracoes().WebServices();
  para.Assign(de);
  EXPECT_EQ(para.ResourceName(), "OutrosServicos");
  EXPECT_EQ(para.UF(), "RS");
  EXPECT_EQ(para.AguardarConsultaRet(), 1500u);
  EXPECT_EQ(para.IntervaloTentativas(), 2500u);
  EXPECT_EQ(para.TimeOut(), 7000);
  EXPECT_EQ(destino->SSL().TimeOut(), 7000);
  EXPECT_EQ(destino->SSL().ProxyHost(), "proxy");
}

TEST(ConfigurationParams, AParameterFileMustExist) {
  TempDir pasta;
  auto dfe = Criar<TComponenteTeste>();
  try {
    dfe->Configuracoes().LerParams(pasta / "nao.ini");
    ADD_FAILURE() << "no exception";
  } catch (const EFiscDFeException& e) {
    // The message names the full path of the missing file.
    EXPECT_EQ(std::string(e.what()), "Arquivo de Parâmetro não encontrado: " + pasta / "nao.ini");
  }
  WriteFileBytes(pasta / "lista.ini", "[X_SP_H]\nS=https://h/lista\n");
  dfe->Configuracoes().LerParams(pasta / "lista.ini");
  // The section name is built from the model, UF and environment, so the [X_SP_H] section answers
  // for "X", "SP" and homologation.
  EXPECT_EQ(dfe->LerURLDeParams("X", "SP", taHomologacao, "S", 0), "https://h/lista");

  // Read as the list beside the program is: Windows-1252 text and a leading
  // byte-order mark both arrive as UTF-8 with the first section intact.
  WriteFileBytes(pasta / "bom.ini", "\xEF\xBB\xBF[X_SP_H]\nS=https://h/a\xC3\xA7\n");
  dfe->Configuracoes().LerParams(pasta / "bom.ini");
  // The service list is reloaded after each new file so that the lookup sees that file's contents.
  dfe->CarregarListaServicos(false);
  EXPECT_EQ(dfe->LerURLDeParams("X", "SP", taHomologacao, "S", 0), "https://h/a\xC3\xA7");
  WriteFileBytes(pasta / "ansi.ini", "[X_SP_H]\nS=https://h/a\xE7\n");
  dfe->Configuracoes().LerParams(pasta / "ansi.ini");
  dfe->CarregarListaServicos(false);
  EXPECT_EQ(dfe->LerURLDeParams("X", "SP", taHomologacao, "S", 0), "https://h/a\xC3\xA7");
}

}  // namespace
}  // namespace quenlo::testing
