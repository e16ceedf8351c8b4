/*
 * Tests the endorsement component TFiscANe with test providers in place of the real insurers. It
 * covers the component's fixed model identity and defaults, the one-document rule on sends, and
 * how a selected insurer is required before a send or consult. It also checks that each call
 * resets only its own response record before the provider runs, and how choosing an insurer
 * builds, replaces or keeps the provider. Further tests cover ini reading, writing and Assign,
 * status events, and the document list's owner check, file loading and XML writing. The fixture
 * installs a two-insurer endpoint list and captures every log line, and tratarLog decides whether
 * a logged error counts as handled.
 */
#include "services/ane/fisc_ane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "dfe/criar.h"
#include "platform/ini/ini_file.h"
#include "services/ane/ane_exception.h"
#include "tests/dfe/componente_teste.h"
#include "tests/services/ane/provider_teste.h"
#include "tests/support/temp_dir.h"

namespace quenlo::testing {
namespace {

// Gives ATM and ELT each a section with a homologation send URL on port 1 of the loopback address,
// so selecting either insurer finds its entry in the list.
constexpr const char* kLista =
    "[ATM]\nHomEnviar=https://127.0.0.1:1/atm\n"
    "[ELT]\nHomEnviar=https://127.0.0.1:1/elt\n";

// Runs f and returns the what() text of an exception of type E (or one derived from it), or "(nada
// lançado)" when f returns normally; exceptions of any other type propagate and fail the test.
template <typename E, typename F>
std::string Mensagem(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  return "(nada lançado)";
}

class FiscANe : public ::testing::Test {
 protected:
  // The list is installed before any insurer is selected, and the log hook records each line.
  // Setting tratado from tratarLog lets a test turn a logged error into a false return instead of
  // an exception.
  FiscANe() {
    ane->Configuracoes().WebServices().SetParams(kLista);
    ane->OnGerarLog = [this](const std::string& linha, bool& tratado) {
      log.push_back(linha);
      tratado = tratarLog;
    };
  }

  // Clears the list first, so each case starts with exactly n empty documents.
  void Documentos(std::size_t n) {
    ane->Documentos().Clear();
    for (std::size_t i = 0; i < n; ++i) ane->Documentos().New();
  }

  // Declared before ane, so it is constructed before the component and destroyed after it.
  ProvidersDeTeste providers;
  std::unique_ptr<TFiscANe> ane = Criar<TFiscANe>();
  std::vector<std::string> log;
  bool tratarLog = false;
};

TEST_F(FiscANe, IsTheANeModelWithItsOwnSectionAndEndpointList) {
  EXPECT_EQ(ane->GetNomeModeloDFe(), "ANe");
  EXPECT_EQ(ane->GetNameSpaceURI(), "");
  EXPECT_EQ(ane->Configuracoes().SessaoIni(), "ANe");
  EXPECT_EQ(ane->Configuracoes().WebServices().ResourceName(), "FiscANeServicos");
  const TGeralConfANe& geral = ane->Configuracoes().Geral();
  EXPECT_EQ(geral.TipoDoc(), tdCTe);
  EXPECT_EQ(geral.VersaoDF(), TVersaoANe::ve200);
  // The default insurer is set without creating a provider.
  EXPECT_EQ(geral.Seguradora(), segATM);
  EXPECT_EQ(geral.xSeguradora(), "");
  EXPECT_EQ(ane->Provider(), nullptr);
  EXPECT_EQ(ane->Status(), stANeIdle);
}

TEST_F(FiscANe, SendAllowsExactlyOneDocumentOfTheConfiguredKind) {
  ane->SetSeguradora(segATM, TVersaoANe::ve200);
  TProviderTeste* provider = ProviderDe(*ane);
  ASSERT_NE(provider, nullptr);
  struct Caso {
    TTipoDoc tipo;
    std::size_t documentos;
    std::string erro;  // empty: the send goes out
  };
  // For CT-e, NF-e and MDF-e the document count must be exactly 1. Zero raises "Nenhum <kind>
  // adicionado", and more than one raises the excess message with the current count, e.g. 2 CT-e
  // gives "Quantidade atual: 2".
  const Caso casos[] = {
      {tdCTe, 1, ""},
      {tdCTe, 0, "ERRO: Nenhum CT-e adicionado"},
      {tdCTe, 2,
       "ERRO: Conjunto de CT-e transmitidos (máximo de 1 CT-e) excedido. Quantidade atual: 2"},
      {tdNFe, 0, "ERRO: Nenhum NF-e adicionado"},
      {tdNFe, 3,
       "ERRO: Conjunto de NF-e transmitidos (máximo de 1 NF-e) excedido. Quantidade atual: 3"},
      {tdMDFe, 0, "ERRO: Nenhum MDF-e adicionado"},
      {tdMDFe, 2,
       "ERRO: Conjunto de MDF-e transmitidos (máximo de 1 MDF-e) excedido. Quantidade atual: 2"},
      {tdMDFe, 1, ""},
      // The mail-back request counts nothing.
      {tdAddBackMail, 0, ""},
      {tdAddBackMail, 5, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.tipo) + "/" + std::to_string(c.documentos));
    ane->Configuracoes().Geral().SetTipoDoc(c.tipo);
    Documentos(c.documentos);
    const int antes = provider->envios;
    log.clear();
    // An empty expected error means the send must reach the provider exactly once.
    if (c.erro.empty()) {
      EXPECT_TRUE(ane->Enviar());
      EXPECT_EQ(provider->envios, antes + 1);
    } else {
      // The provider's envios counter is unchanged on failure, so the count check runs before the
      // provider is called.
      EXPECT_EQ(Mensagem<EFiscDFeException>([&] { ane->Enviar(); }), c.erro);
      EXPECT_EQ(provider->envios, antes);
      // The logged line adds its own "ERRO: " in front of a message that already starts with it,
      // giving "ERRO: ERRO: Nenhum CT-e adicionado" for the zero CT-e case.
      EXPECT_EQ(log, std::vector<std::string>{"ERRO: " + c.erro});
    }
  }
}

TEST_F(FiscANe, AHandledCountFailureSendsNothingAndReportsFalse) {
  ane->SetSeguradora(segATM, TVersaoANe::ve200);
  // With the log line marked as handled, the two-document count failure makes both AverbarCTe and
  // Enviar return false instead of throwing.
  tratarLog = true;
  Documentos(2);
  EXPECT_FALSE(ane->AverbarCTe());
  EXPECT_FALSE(ane->Enviar());
  EXPECT_EQ(ProviderDe(*ane)->envios, 0);
  Documentos(1);
  // Once the count is fixed to one, the same component sends normally; envios counts only the call
  // that reached the provider.
  EXPECT_TRUE(ane->Enviar());
  EXPECT_EQ(ProviderDe(*ane)->envios, 1);
}

TEST_F(FiscANe, SendAndConsultWithoutInsurerRaise) {
  Documentos(1);
  // The fixture never selects an insurer, so no provider exists and both calls raise even though
  // one document is present.
  EXPECT_EQ(Mensagem<EFiscANeException>([&] { ane->Enviar(); }),
            "Nenhuma seguradora selecionada");
  EXPECT_EQ(Mensagem<EFiscANeException>([&] { ane->Consultar("123"); }),
            "Nenhuma seguradora selecionada");
}

TEST_F(FiscANe, EachCallClearsItsOwnRecordBeforeTheProviderRuns) {
  ane->SetSeguradora(segATM, TVersaoANe::ve200);
  TProviderTeste* provider = ProviderDe(*ane);
  Documentos(1);
  // Fills every field of a response record so that each hook below can see which fields were
  // reset.
  auto sujar = [](TANeWebserviceResponse& r) {
    r.Sucesso = true;
    r.Numero = "9";
    r.Protocolo = "p";
    r.ArquivoRetorno = "<x/>";
    r.Erros.New().Codigo = "X999";
    r.DadosSeguro.New().NumeroAverbacao = "1";
  };
  sujar(ane->WebService().Enviar());
  sujar(ane->WebService().Consultar());
  // CodigoVerificacao is dirtied on the send record so that aoEnviar can check it is cleared too.
  ane->WebService().Enviar().CodigoVerificacao = "c";

  // The hook runs inside the provider call, so it observes the record after the component's reset
  // and before the provider writes anything.
  provider->aoEnviar = [&] {
    const TANeEnviarResponse& r = ane->WebService().Enviar();
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(r.Numero, "");
    EXPECT_EQ(r.ArquivoRetorno, "");
    EXPECT_EQ(r.CodigoVerificacao, "");
    EXPECT_EQ(r.Erros.Count(), 0u);
    EXPECT_EQ(r.DadosSeguro.Count(), 0u);
    // The consult record is not touched by a send.
    EXPECT_EQ(ane->WebService().Consultar().Numero, "9");
  };
  EXPECT_TRUE(ane->Enviar());

  provider->aoConsultar = [&] {
    const TANeConsultarResponse& r = ane->WebService().Consultar();
    // The consult record already holds the key passed to Consultar when the provider runs, while
    // its Protocolo and Erros are cleared.
    EXPECT_EQ(r.Chave, "35240511222333000181570010000000011000000010");
    EXPECT_EQ(r.Protocolo, "");
    EXPECT_EQ(r.Erros.Count(), 0u);
  };
  EXPECT_TRUE(ane->Consultar("35240511222333000181570010000000011000000010"));
  // An empty key reaches the provider too.
  provider->aoConsultar = [&] { EXPECT_EQ(ane->WebService().Consultar().Chave, ""); };
  EXPECT_TRUE(ane->Consultar(""));
  // One send and two consults reached the provider; the empty key was not rejected before it.
  EXPECT_EQ(provider->envios, 1);
  EXPECT_EQ(provider->consultas, 2);
}

TEST_F(FiscANe, ChoosingAnInsurerReplacesTheProviderAndNoneKeepsIt) {
  TGeralConfANe& geral = ane->Configuracoes().Geral();
  // Setting the insurer on the general configuration alone creates the provider and fills
  // xSeguradora with its name.
  geral.SetSeguradora(segATM);
  ASSERT_NE(ProviderDe(*ane), nullptr);
  EXPECT_EQ(ProviderDe(*ane)->ConfigGeral.Seguradora, segATM);
  EXPECT_EQ(geral.xSeguradora(), "ATM");
  std::weak_ptr<IFiscANeProvider> atm = ane->Provider();

  geral.SetSeguradora(segELT);
  // The ATM provider expires once ELT is chosen, so the component held the only owning reference
  // and released it on replacement.
  EXPECT_TRUE(atm.expired());
  EXPECT_EQ(ProviderDe(*ane)->ConfigGeral.Seguradora, segELT);
  EXPECT_EQ(geral.xSeguradora(), "ELT");
  // The provider saw "ELT" in xSeguradora while being built, so the name is updated before the new
  // provider is created.
  EXPECT_EQ(ProviderDe(*ane)->xSeguradoraNaCriacao, "ELT");

  const IFiscANeProviderRef elt = ane->Provider();
  // Choosing segNenhum, through either the configuration or the component, keeps the existing
  // provider even though Seguradora then reads segNenhum.
  geral.SetSeguradora(segNenhum);
  EXPECT_EQ(ane->Provider(), elt);
  ane->SetSeguradora(segNenhum, TVersaoANe::ve200);
  EXPECT_EQ(ane->Provider(), elt);
  EXPECT_EQ(geral.Seguradora(), segNenhum);

  ane->SetSeguradora(segPortoSeguro, TVersaoANe::ve200);
  EXPECT_EQ(ProviderDe(*ane)->ConfigGeral.Seguradora, segPortoSeguro);
  EXPECT_EQ(geral.xSeguradora(), "PortoSeguro");

  // Asked directly with no insurer, the selection refuses.
  geral.SetSeguradora(segNenhum);
  // LerParametros called directly with segNenhum raises instead of keeping the provider.
  EXPECT_EQ(Mensagem<EFiscDFeException>([&] { geral.LerParametros(); }),
            "Seguradora não selecionada");
}

TEST_F(FiscANe, AnInsurerWithoutProviderLeavesNone) {
  // Restores the factory list without the test providers before the insurer is set to segNenhum;
  // GetProvider then returns null.
  TFiscANeProviderManager::RestaurarFabricas();  // the shipped list, no test providers
  ane->Configuracoes().Geral().SetSeguradora(segNenhum);
  EXPECT_EQ(TFiscANeProviderManager::GetProvider(*ane), nullptr);
}

TEST_F(FiscANe, TheProviderGoesWithTheComponent) {
  ane->SetSeguradora(segATM, TVersaoANe::ve200);
  std::weak_ptr<IFiscANeProvider> provider = ane->Provider();
  // Destroying the component also destroys the provider, since the weak reference expires with no
  // other owner left.
  ane.reset();
  EXPECT_TRUE(provider.expired());
}

TEST_F(FiscANe, ReadingAnIniWithAnInsurerSelectsItAfterTheCredentials) {
  TempDir pasta;
  const std::string lista = pasta / "servicos.ini";
  WriteFileBytes(lista, kLista);
  // Params is emptied and IniServicos points at the file, so the ELT section found below must come
  // from the file read during selection.
  ane->Configuracoes().WebServices().SetParams("");
  ane->Configuracoes().Arquivos().SetIniServicos(lista);

  // In this ini TipoDoc=0 is read as tdNFe and Seguradora=2 as segELT, as the checks below
  // confirm.
  platform::IniFile ini = platform::IniFile::FromText(
      "[ANe]\nTipoDoc=0\nSeguradora=2\nUsuario=joao\nSenha=s3nh@\nCodATM=77\n"
      "CNPJEmitente=11222333000181\nEmissaoPathANe=1\nPathANe=/tmp/averba\n");
  ane->Configuracoes().LerIni(ini);

  const TGeralConfANe& geral = ane->Configuracoes().Geral();
  EXPECT_EQ(geral.TipoDoc(), tdNFe);
  EXPECT_EQ(geral.Seguradora(), segELT);
  TProviderTeste* provider = ProviderDe(*ane);
  ASSERT_NE(provider, nullptr);
  EXPECT_EQ(provider->ConfigGeral.Seguradora, segELT);
  // The provider saw the user, password, CodATM and CNPJ at creation, so LerIni applies the
  // credentials before it selects the insurer.
  EXPECT_EQ(provider->usuarioNaCriacao, "joao");
  EXPECT_EQ(provider->senhaNaCriacao, "s3nh@");
  EXPECT_EQ(provider->codAtmNaCriacao, "77");
  EXPECT_EQ(provider->cnpjNaCriacao, "11222333000181");
  // The endpoint list was loaded for it.
  EXPECT_NE(ane->Configuracoes().WebServices().Params().find("[ELT]"), std::string::npos);
  EXPECT_TRUE(ane->Configuracoes().Arquivos().EmissaoPathANe());
  EXPECT_EQ(ane->Configuracoes().Arquivos().PathANe(), "/tmp/averba");
}

TEST_F(FiscANe, AnOutOfRangeInsurerInTheIniIsRefused) {
  platform::IniFile ini = platform::IniFile::FromText("[ANe]\nSeguradora=7\n");
  // Seguradora=7 raises an error naming the setting, and no provider is created.
  EXPECT_NE(Mensagem<EFiscDFeException>([&] { ane->Configuracoes().LerIni(ini); })
                .find("Seguradora"),
            std::string::npos);
  EXPECT_EQ(ane->Provider(), nullptr);
}

TEST_F(FiscANe, IniRoundTripAndAssignKeepEverySetting) {
  TConfiguracoesANe& c = ane->Configuracoes();
  c.Geral().SetTipoDoc(tdMDFe);
  c.Geral().SetUsuario("maria");
  c.Geral().SetSenha("segredo");
  c.Geral().SetCodATM("123");
  c.Geral().SetCNPJEmitente("11222333000181");
  c.Geral().SetSeguradora(segELT);
  c.Arquivos().SetEmissaoPathANe(true);
  c.Arquivos().SetPathANe("/dados/ane");

  platform::IniFile ini = platform::IniFile::FromText("");
  c.GravarIni(ini);
  // Enumerations are written as their ordinals and booleans as "1": tdMDFe is "2", segELT is "2",
  // ve200 is "0".
  EXPECT_EQ(ini.ReadString("ANe", "TipoDoc", ""), "2");
  EXPECT_EQ(ini.ReadString("ANe", "Seguradora", ""), "2");
  EXPECT_EQ(ini.ReadString("ANe", "VersaoDF", ""), "0");
  EXPECT_EQ(ini.ReadString("ANe", "Senha", ""), "segredo");  // stored as typed
  EXPECT_EQ(ini.ReadString("ANe", "PathANe", ""), "/dados/ane");
  EXPECT_EQ(ini.ReadString("ANe", "EmissaoPathANe", ""), "1");

  auto outro = Criar<TFiscANe>();
  // The list must be set before LerIni, so that reading Seguradora can select ELT's provider in
  // the new component.
  outro->Configuracoes().WebServices().SetParams(kLista);
  outro->Configuracoes().LerIni(ini);
  const TGeralConfANe& g = outro->Configuracoes().Geral();
  EXPECT_EQ(g.TipoDoc(), tdMDFe);
  EXPECT_EQ(g.Usuario(), "maria");
  EXPECT_EQ(g.Senha(), "segredo");
  EXPECT_EQ(g.CodATM(), "123");
  EXPECT_EQ(g.CNPJEmitente(), "11222333000181");
  EXPECT_EQ(g.Seguradora(), segELT);
  EXPECT_EQ(outro->Configuracoes().Arquivos().PathANe(), "/dados/ane");

  // Assign copies all but TipoDoc, and selects the insurer in the target.
  auto copia = Criar<TFiscANe>();
  copia->Configuracoes().WebServices().SetParams(kLista);
  // Assign leaves TipoDoc at its default tdCTe, copies the rest, and builds a provider whose
  // componente is the target component, not the source.
  copia->Configuracoes().Assign(c);
  const TGeralConfANe& a = copia->Configuracoes().Geral();
  EXPECT_EQ(a.TipoDoc(), tdCTe);
  EXPECT_EQ(a.Usuario(), "maria");
  EXPECT_EQ(a.CNPJEmitente(), "11222333000181");
  EXPECT_EQ(a.Seguradora(), segELT);
  EXPECT_EQ(a.xSeguradora(), "ELT");
  ASSERT_NE(ProviderDe(*copia), nullptr);
  EXPECT_EQ(ProviderDe(*copia)->ConfigGeral.Seguradora, segELT);
  EXPECT_EQ(&ProviderDe(*copia)->componente, copia.get());
  EXPECT_TRUE(copia->Configuracoes().Arquivos().EmissaoPathANe());
  EXPECT_EQ(copia->Configuracoes().Arquivos().PathANe(), "/dados/ane");
}

TEST_F(FiscANe, StatusChangesFireOnceAndMailReturnsToIdle) {
  std::vector<TStatusFiscANe> vistos;
  ane->OnStatusChange = [&] { vistos.push_back(ane->Status()); };
  // Setting the same status twice fires OnStatusChange only once, so only actual changes are
  // reported.
  ane->SetStatus(stANeEnviar);
  ane->SetStatus(stANeEnviar);
  ane->SetStatus(stANeIdle);
  EXPECT_EQ(vistos, (std::vector<TStatusFiscANe>{stANeEnviar, stANeIdle}));

  vistos.clear();
  // No mail component is linked: the base refuses, and the status still
  // comes back.
  EXPECT_EQ(Mensagem<EFiscDFeException>([&] { ane->EnviarEmail("a@b.c", "assunto"); }),
            "Componente FiscMail não associado");
  EXPECT_EQ(vistos, (std::vector<TStatusFiscANe>{stANeEmail, stANeIdle}));
  EXPECT_TRUE(ane->AddBackMail());
}

TEST_F(FiscANe, EndorsementFolderFollowsTheSaveFolderRule) {
  TempDir pasta;
  TArquivosConfANe& arquivos = ane->Configuracoes().Arquivos();
  // With AdicionarLiteral and SepararPorMes set, the folder for 15 May 2024 becomes
  // PathANe/202405/ANe, and GetPathANe creates it on disk.
  arquivos.SetPathANe(pasta / "averbacao");
  arquivos.SetAdicionarLiteral(true);
  arquivos.SetSepararPorMes(true);
  const std::string dir = arquivos.GetPathANe(platform::DateTime::Encode(2024, 5, 15));
  // Trailing slashes are trimmed before comparing, so the check holds whether or not the returned
  // path ends with one.
  EXPECT_EQ(dir.substr(0, dir.find_last_not_of('/') + 1), pasta / "averbacao/202405/ANe");
  EXPECT_TRUE(std::filesystem::is_directory(dir));
}

// ---- documents ----

TEST(DocumentosANe, BelongOnlyToAnEndorsementComponent) {
  auto outro = Criar<TComponenteTeste>();
  // Both the list and a single document demand a TFiscANe owner; another component and a null
  // owner both raise the same text.
  EXPECT_EQ(Mensagem<EFiscANeException>([&] { TDocumentos lista(outro.get()); }),
            "AOwner deve ser do tipo TFiscANe");
  EXPECT_EQ(Mensagem<EFiscANeException>([&] { TDocumento documento(outro.get()); }),
            "AOwner deve ser do tipo TFiscANe");
  EXPECT_EQ(Mensagem<EFiscANeException>([&] { TDocumento documento(nullptr); }),
            "AOwner deve ser do tipo TFiscANe");
}

TEST_F(FiscANe, DocumentsNeedAProviderToReadOrWriteXml) {
  TDocumento& documento = ane->Documentos().New();
  // Without an insurer there is no provider, so a document can neither parse nor generate XML.
  EXPECT_EQ(Mensagem<EFiscANeException>([&] { documento.LerXML("<x/>"); }),
            "Nenhuma seguradora selecionada");
  EXPECT_EQ(Mensagem<EFiscANeException>([&] { documento.GerarXML(); }),
            "Nenhuma seguradora selecionada");
  EXPECT_EQ(ane->Documentos().GetNamePath(), "Documento");
}

TEST_F(FiscANe, LoadingAFileAddsOneNamedDocument) {
  ane->SetSeguradora(segATM, TVersaoANe::ve200);
  TempDir pasta;
  const std::string arquivo = pasta / "cte.xml";
  // A Windows-1252 file: "ção" as single bytes.
  WriteFileBytes(arquivo, std::string("<cte>a\xE7\xE3o</cte>"));
  const std::string utf8 = pasta / "cte-utf8.xml";
  WriteFileBytes(utf8, "<cte>ação</cte>");

  // The shipped insurers read nothing: the document stays empty.
  EXPECT_TRUE(ane->Documentos().LoadFromFile(arquivo));
  ASSERT_EQ(ane->Documentos().Count(), 1u);
  // The file name is recorded even though nothing was read into the document.
  EXPECT_EQ(ane->Documentos()[0].NomeArq(), arquivo);
  EXPECT_EQ(ane->Documentos()[0].Xml(), "");

  // With ler set, the test provider reads the file: Xml comes back in brackets and xmlDFe holds
  // the text as UTF-8. The Windows-1252 file and the UTF-8 file therefore yield the same content.
  ProviderDe(*ane)->ler = true;
  EXPECT_TRUE(ane->Documentos().LoadFromFile(arquivo));
  EXPECT_TRUE(ane->Documentos().LoadFromFile(utf8));
  ASSERT_EQ(ane->Documentos().Count(), 3u);
  EXPECT_EQ(ane->Documentos()[1].Xml(), "[<cte>ação</cte>]");
  EXPECT_EQ(ane->Documentos()[1].ANe().xmlDFe, "<cte>ação</cte>");
  EXPECT_EQ(ane->Documentos()[2].Xml(), "[<cte>ação</cte>]");
  EXPECT_EQ(ane->Documentos()[2].NomeArq(), utf8);
  EXPECT_EQ(ane->Documentos()[0].NomeArq(), arquivo);

  // A missing file raises and adds no document, so the count stays at three.
  EXPECT_THROW(ane->Documentos().LoadFromFile(pasta / "nao-existe.xml"), EFiscANeException);
  EXPECT_EQ(ane->Documentos().Count(), 3u);
}

TEST_F(FiscANe, DocumentsGenerateTheirXmlAndWriteItAsSingleByteText) {
  ane->SetSeguradora(segATM, TVersaoANe::ve200);
  // With gerar set, the provider builds XML from the ANe fields. GravarStream writes the UTF-8
  // "ção" as the single bytes E7 E3 that the Windows-1252 file above holds.
  ProviderDe(*ane)->gerar = true;
  TDocumento& documento = ane->Documentos().New();
  documento.ANe().CNPJ = "ção";
  std::ostringstream saida;
  EXPECT_TRUE(documento.GravarStream(saida));
  EXPECT_EQ(saida.str(), "<ane><CNPJ>\xE7\xE3o</CNPJ></ane>");
  EXPECT_EQ(documento.Alertas(), "sem alertas");

  // With an XML already there, nothing is generated again.
  documento.SetXml("<pronto/>");
  std::ostringstream outra;
  documento.GravarStream(outra);
  EXPECT_EQ(outra.str(), "<pronto/>");

  std::istringstream entrada("<mdfe/>");
  // With the second argument true, the new document holds the provider's generated XML with an
  // empty CNPJ, not the streamed text.
  EXPECT_TRUE(ane->Documentos().LoadFromStream(entrada, true));
  EXPECT_EQ(ane->Documentos()[1].Xml(), "<ane><CNPJ></CNPJ></ane>");
}

}  // namespace
}  // namespace quenlo::testing
