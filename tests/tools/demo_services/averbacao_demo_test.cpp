// The insurers' endorsement services of the demo program answering the
// program's own endorsement component (ATM and ELT providers) and the Porto
// Seguro portal client, configured only through the program folder's files.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ane/porto_seguro_indy.h"
#include "dfe/criar.h"
#include "platform/error.h"
#include "services/ane/fisc_ane.h"
#include "tests/fakes/pki/test_pki.h"
#include "tests/support/message_of.h"
#include "tests/tools/demo_services/programa_demo.h"
#include "tools/demo_services/demo_catalog.h"

namespace quenlo::testing {
namespace {

// These are the CT-e and MDF-e access keys. The protocol each reply must carry is derived from
// them by demo::ProtocoloAverbacao.
const std::string kChaveCte = "35250611222333000181570010000001231000001234";
const std::string kChaveMdfe = "35250611222333000181580010000004561000004567";

// The CT-e has Id "CTe" plus the key, series 1, number 123, the issuer's CNPJ and a cargo value of
// 1500.50. The ATM reply is expected to echo these values back.
std::string Cte(const std::string& chave) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\">"
         "<infCte Id=\"CTe" + chave + "\" versao=\"4.00\"><ide><serie>1</serie><nCT>123</nCT></ide>"
         "<emit><CNPJ>11222333000181</CNPJ></emit><infCTeNorm><infCarga><vCarga>1500.50</vCarga>"
         "</infCarga></infCTeNorm></infCte><infCTeSupl><qrCodCTe>x</qrCodCTe></infCTeSupl></CTe>";
}

// The MDF-e has number 456 and no cargo value, so the reply carries no insurance items.
std::string Mdfe(const std::string& chave) {
  return "<MDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><infMDFe Id=\"MDFe" + chave +
         "\" versao=\"3.00\"><ide><serie>1</serie><nMDF>456</nMDF></ide><emit><CNPJ>11222333000181</CNPJ>"
         "</emit></infMDFe><infMDFeSupl><qrCodMDFe>x</qrCodMDFe></infMDFeSupl></MDFe>";
}

class AverbacaoDemoTest : public DemoServicesFixture {
 protected:
  // The component as the program configures it for an insurer, in
  // homologation, endpoints from FiscANeServicos.ini.
  std::unique_ptr<TFiscANe> Ane(TSeguradora seguradora, TTipoDoc tipo = tdCTe) {
    // Each call builds a new component from the test PKI's company PFX. The ATM user, password and
    // code are set for every insurer.
    auto ane = Criar<TFiscANe>();
    TConfiguracoesANe& c = ane->Configuracoes();
    c.Geral().SetSSLCryptLib(cryWinCrypt);
    c.Geral().SetSSLHttpLib(httpWinHttp);
    c.Geral().SetSSLXmlSignLib(xsLibXml2);
    c.Certificados().SetArquivoPFX(Pki().empresa.pfxModern);
    c.Certificados().SetSenha(kPfxPassword);
    c.Arquivos().SetPathSalvar(pasta / "salvos");
    c.WebServices().SetAmbienteCodigo("2");
    c.Geral().SetUsuario(std::string(demo::kAtmUsuario));
    c.Geral().SetSenha(std::string(demo::kAtmSenha));
    c.Geral().SetCodATM(std::string(demo::kAtmCodigo));
    c.Geral().SetCNPJEmitente("11222333000181");
    c.Geral().SetTipoDoc(tipo);
    c.Geral().SetSeguradora(seguradora);
    return ane;
  }

  // Adds one document to the component's list. The file name always ends "-cte.xml", the MDF-e
  // included.
  static void Documento(TFiscANe& ane, const std::string& xml, const std::string& chave) {
    TANe& documento = ane.Documentos().New().ANe();
    documento.xmlDFe = xml;
    documento.NomeArq = chave + "-cte.xml";
    documento.CNPJ = "11222333000181";
  }

  // Joins the code and description of every error, to explain a failed expectation.
  static std::string Erros(const TANeWebserviceResponse& r) {
    std::string texto;
    for (const auto& erro : r.Erros) texto += erro->Codigo + " " + erro->Descricao + "; ";
    return texto;
  }

  // The moment every successful reply is expected to carry in DataHora.
  const platform::DateTime kMomento = platform::DateTime::Encode(2025, 6, 2, 10, 0, 0);
};

TEST_F(AverbacaoDemoTest, AtmEndorsesTheCteWithTheCatalogueProtocolAndInsurance) {
  auto ane = Ane(segATM);
  Documento(*ane, Cte(kChaveCte), kChaveCte);

  EXPECT_TRUE(ane->Enviar());

  const TANeEnviarResponse& r = ane->WebService().Enviar();
  EXPECT_TRUE(r.Sucesso) << Erros(r);
  EXPECT_EQ(r.Numero, "123");
  EXPECT_EQ(r.Serie, "1");
  EXPECT_EQ(r.Filial, "0001");
  EXPECT_EQ(r.CNPJCliente, "11222333000181");
  EXPECT_EQ(r.tpDoc, "57");
  EXPECT_EQ(r.DataHora, kMomento) << r.DataHora.Format("dd/mm/yyyy hh:nn:ss");
  // The protocol must be the catalogue's derivation from the key and have the catalogue's length.
  EXPECT_EQ(r.Protocolo, demo::ProtocoloAverbacao(kChaveCte));
  EXPECT_EQ(r.Protocolo.size(), demo::kTamanhoProtocoloAverbacao);
  ASSERT_EQ(r.DadosSeguro.Count(), 1u);
  // The single insurance item repeats the protocol as its number and carries the CT-e's vCarga of
  // 1500.50.
  EXPECT_EQ(r.DadosSeguro[0].NumeroAverbacao, r.Protocolo);
  EXPECT_DOUBLE_EQ(r.DadosSeguro[0].ValorAverbado, 1500.50);
  EXPECT_EQ(r.Info.Count(), 1u);
  EXPECT_EQ(r.Alertas.Count(), 1u);
}

TEST_F(AverbacaoDemoTest, AtmDeclaresTheMdfeWithoutInsuranceItems) {
  auto ane = Ane(segATM, tdMDFe);
  Documento(*ane, Mdfe(kChaveMdfe), kChaveMdfe);

  EXPECT_TRUE(ane->Enviar());

  const TANeEnviarResponse& r = ane->WebService().Enviar();
  EXPECT_TRUE(r.Sucesso) << Erros(r);
  EXPECT_EQ(r.Numero, "456");
  // tpDoc reads "58" here, where the CT-e gave "57".
  EXPECT_EQ(r.tpDoc, "58");
  EXPECT_EQ(r.DataHora, kMomento);
  EXPECT_EQ(r.Protocolo, demo::ProtocoloAverbacao(kChaveMdfe));
  EXPECT_EQ(r.DadosSeguro.Count(), 0u);
}

TEST_F(AverbacaoDemoTest, AtmRefusesWrongCredentialsAndDocumentsWithoutKey) {
  struct Caso {
    const char* nome;
    std::string usuario, senha, codigo;
    std::string xml;
    const char* erro;
  };
  // Any wrong credential gives error "900", and a document whose infCte has no Id gives "901".
  const Caso casos[] = {
      {"wrong password", std::string(demo::kAtmUsuario), "errada", std::string(demo::kAtmCodigo), Cte(kChaveCte), "900"},
      {"wrong user", "outro", std::string(demo::kAtmSenha), std::string(demo::kAtmCodigo), Cte(kChaveCte), "900"},
      {"wrong ATM code", std::string(demo::kAtmUsuario), std::string(demo::kAtmSenha), "99999999", Cte(kChaveCte), "900"},
      {"no key", std::string(demo::kAtmUsuario), std::string(demo::kAtmSenha), std::string(demo::kAtmCodigo),
       "<CTe><infCte/></CTe>", "901"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto ane = Ane(segATM);
    // These calls overwrite the credentials that Ane set, before the document is added.
    ane->Configuracoes().Geral().SetUsuario(caso.usuario);
    ane->Configuracoes().Geral().SetSenha(caso.senha);
    ane->Configuracoes().Geral().SetCodATM(caso.codigo);
    Documento(*ane, caso.xml, kChaveCte);

    // The result of Enviar is ignored here; the response object alone is checked.
    ane->Enviar();

    const TANeEnviarResponse& r = ane->WebService().Enviar();
    EXPECT_FALSE(r.Sucesso);
    ASSERT_EQ(r.Erros.Count(), 1u) << Erros(r);
    EXPECT_EQ(r.Erros[0].Codigo, caso.erro);
    EXPECT_EQ(r.Protocolo, "");
    EXPECT_EQ(r.DadosSeguro.Count(), 0u);
  }
}

TEST_F(AverbacaoDemoTest, EltEndorsesAnyUploadWithAKeyAndRejectsOneWithout) {
  {
    auto ane = Ane(segELT);
    Documento(*ane, Cte(kChaveCte), kChaveCte);
    EXPECT_TRUE(ane->Enviar());
    const TANeEnviarResponse& r = ane->WebService().Enviar();
    EXPECT_TRUE(r.Sucesso) << Erros(r);
    // ELT's reply carries no alerts, unlike ATM's, and reports the Status "Processado".
    EXPECT_EQ(r.Alertas.Count(), 0u);
    EXPECT_EQ(r.CNPJCliente, "11222333000181");
    EXPECT_EQ(r.CTe, kChaveCte);
    EXPECT_EQ(r.DataHora, kMomento);
    EXPECT_EQ(r.Protocolo, demo::ProtocoloAverbacao(kChaveCte));
    EXPECT_EQ(r.Status, "Processado");
  }
  {
    auto ane = Ane(segELT);
    Documento(*ane, "<CTe>sem chave</CTe>", kChaveCte);
    ane->Enviar();
    const TANeEnviarResponse& r = ane->WebService().Enviar();
    EXPECT_FALSE(r.Sucesso);
    ASSERT_EQ(r.Erros.Count(), 1u) << Erros(r);
    // ELT reports a missing key with its own code "3", not ATM's "901".
    EXPECT_EQ(r.Erros[0].Codigo, "3");
    EXPECT_EQ(r.Protocolo, "");
  }
}

TEST_F(AverbacaoDemoTest, PortoSeguroWebServiceEndorsesTheUploadedCte) {
  auto ane = Ane(segPortoSeguro);
  Documento(*ane, Cte(kChaveCte), kChaveCte);

  EXPECT_TRUE(ane->Enviar());

  const TANeEnviarResponse& r = ane->WebService().Enviar();
  EXPECT_TRUE(r.Sucesso) << Erros(r);
  EXPECT_EQ(r.CNPJCliente, "11222333000181");
  EXPECT_EQ(r.CTe, kChaveCte);
  EXPECT_EQ(r.DataHora, kMomento);
  // The Porto Seguro web service returns the same catalogue protocol for the same key.
  EXPECT_EQ(r.Protocolo, demo::ProtocoloAverbacao(kChaveCte));
}

// ---- Porto Seguro portal ----------------------------------------------------

class PortalDemoTest : public DemoServicesFixture {
 protected:
  void SetUp() override {
    // The base SetUp runs first so the fixture's folder is ready before the CT-e file is written
    // into it.
    DemoServicesFixture::SetUp();
    WriteFileBytes(arquivo, Cte(kChaveCte));
  }

  // The client with the portal's default endpoint (QuenloREST.ini's).
  static std::unique_ptr<TPortoSeguroIndy> Cliente(const std::string& senha = std::string(demo::kPortoSeguroSenha)) {
    // No endpoint is set, so the client uses its default; only the user, the password and the key
    // are set.
    auto cliente = std::make_unique<TPortoSeguroIndy>();
    cliente->SetUserName(std::string(demo::kPortoSeguroUsuario));
    cliente->SetPassword(senha);
    cliente->SetChave(kChaveCte);
    return cliente;
  }

  // The file is named after the key, with an upper-case ".XML" extension.
  std::string arquivo = pasta / (kChaveCte + "-cte.XML");
};

TEST_F(PortalDemoTest, UploadThenConsultGiveTheCatalogueProtocol) {
  auto envio = Cliente();
  // The upload must return the catalogue protocol and the cookie, which is given as its name and
  // value joined by "=".
  ASSERT_TRUE(envio->UpLoad(arquivo));
  EXPECT_EQ(envio->Protocolo(), demo::ProtocoloAverbacao(kChaveCte));
  EXPECT_EQ(envio->MensagemRetorno(), "Arquivo XML processado e guardado com sucesso.");
  EXPECT_EQ(envio->CookieName(), demo::kPortoSeguroCookieNome);
  EXPECT_EQ(envio->Cookie(), std::string(demo::kPortoSeguroCookieNome) + "=" +
                                 std::string(demo::kPortoSeguroCookieValor));

  // A second client consults the same file and gets the same protocol inside the consult message.
  auto consulta = Cliente();
  ASSERT_TRUE(consulta->Consulta(arquivo));
  EXPECT_EQ(consulta->Protocolo(), demo::ProtocoloAverbacao(kChaveCte));
  EXPECT_EQ(consulta->MensagemRetorno(),
            "Resultado da Consulta: ;Protocolo: [" + demo::ProtocoloAverbacao(kChaveCte) + "]");
}

TEST_F(PortalDemoTest, RefusesWrongLoginAndFilesThatAreNoDocument) {
  // A wrong password is worded differently by upload and by consult, and both raise
  // platform::Exception.
  EXPECT_EQ(MessageOf<platform::Exception>([&] { Cliente("errada")->UpLoad(arquivo); }),
            "Falha no Login: ;Usuário ou Senha Inválidos");
  EXPECT_EQ(MessageOf<platform::Exception>([&] { Cliente("errada")->Consulta(arquivo); }),
            "Resultado da Consulta: ; Falha no Login: Usuário ou Senha Inválidos");

  // Plain text is rejected as outside the expected format, while XML without a key is rejected as
  // not a valid document.
  WriteFileBytes(pasta / "texto.XML", "isto nao e um XML");
  EXPECT_EQ(MessageOf<platform::Exception>([&] { Cliente()->UpLoad(pasta / "texto.XML"); }),
            "Arquivo rejeitado: ;Motivo: Arquivo fora do formato espeado (XML ou Zip).");
  WriteFileBytes(pasta / "outro.XML", "<CTe><infCte/></CTe>");
  EXPECT_EQ(MessageOf<platform::Exception>([&] { Cliente()->UpLoad(pasta / "outro.XML"); }),
            "Arquivo rejeitado: ;Motivo: Arquivo não é um XML válido.");

  auto consulta = Cliente();
  consulta->SetChave("123");
  // Consulting with the key "123", which the file does not hold, returns false instead of raising,
  // and the reason goes to MensagemRetorno.
  EXPECT_FALSE(consulta->Consulta(arquivo));
  EXPECT_EQ(consulta->MensagemRetorno(), "Resultado da Consulta: ;Motivo: Chave do arquivo XML não encontrada.");
}

}  // namespace
}  // namespace quenlo::testing
