/*
 * Tests the shared machinery of TFiscANeProviderProprio through a test provider and client. This
 * covers configuration and endpoints read from the component, schema validation and signing before
 * the message goes out, the record of a failed call, and refusal of a step the provider does not
 * build. Two static text helpers are tested as well. TProviderTeste supplies the message and
 * counts how often its reply reader runs, and TClienteTeste posts that message unchanged.
 * ProviderBase writes a schema the message must satisfy, scripts /hom/atm and builds the test
 * provider over the component.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dfe/exceptions.h"
#include "services/ane/fisc_ane_provider_proprio.h"
#include "tests/services/ane/ane_provider_fixture.h"
#include "tests/support/message_of.h"

namespace quenlo::testing {
namespace {

// A client that posts the message as it stands and returns the reply's root.
class TClienteTeste : public TFiscANeWebserviceNoSoap {
 public:
  using TFiscANeWebserviceNoSoap::TFiscANeWebserviceNoSoap;
  // The header argument is ignored. FPMsgOrig keeps the message, which then goes out unchanged
  // under the action urn:teste.
  std::string Enviar(const std::string&, const std::string& msg) override {
    FPMsgOrig = msg;
    return ExecutarSemCabecalho("urn:teste", msg, {""});
  }
  // Consults take the same path as sends.
  std::string Consultar(const std::string& cabecalho, const std::string& msg) override {
    return Enviar(cabecalho, msg);
  }
};

// A provider whose messages the test sets; it counts its reader's runs.
class TProviderTeste : public TFiscANeProviderProprio {
 public:
  using TFiscANeProviderProprio::TFiscANeProviderProprio;
  // The default message satisfies kSchema: one int element n under teste.
  std::string mensagem = "<teste><n>1</n></teste>";
  // When false, MontarConsulta first runs the base version, which raises for a provider without a
  // consult.
  bool montaConsulta = true;
  // Counts the runs of LerRetornoEnvio, so a test can tell whether a reply was read.
  int leituras = 0;

 protected:
  std::unique_ptr<TFiscANeWebservice> CriarCliente(TMetodo metodo) override {
    // The client posts to ObterURL for the method, so each test's endpoint list decides where
    // requests go.
    return std::make_unique<TClienteTeste>(FiscANe(), "POST", ObterURL(metodo), metodo,
                                           "text/xml");
  }
  void MontarEnvio(TANeWebserviceResponse& r) override { r.ArquivoEnvio = mensagem; }
  void MontarConsulta(TANeWebserviceResponse& r) override {
    if (!montaConsulta) TFiscANeProviderProprio::MontarConsulta(r);
    r.ArquivoEnvio = mensagem;
  }
  void LerRetornoEnvio(TANeWebserviceResponse&) override { ++leituras; }
};

// The schema requires teste with one int element n, so a non-numeric n fails validation.
const std::string kSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="teste">
    <xs:complexType><xs:sequence><xs:element name="n" type="xs:int"/></xs:sequence></xs:complexType>
  </xs:element>
</xs:schema>
)";

class ProviderBase : public AneProviderFixture {
 protected:
  void SetUp() override {
    AneProviderFixture::SetUp();
    // The schema is written as ANe.xsd under schemas, the name the provider's send schema setting
    // holds.
    WriteFileBytes(pasta / "schemas/ANe.xsd", kSchema);
    seguro->Script("/hom/atm", ScriptedReply::With(200, "<ok/>"));
    Selecionar(segATM);  // the endpoint section the test provider reads is "ATM"
    // The provider is built after segATM is selected, and estados is cleared so that tests see
    // only their own status changes.
    provider = CriarProvider<TProviderTeste>(ane.get());
    estados.clear();
  }
  std::shared_ptr<TProviderTeste> provider;
};

TEST_F(ProviderBase, NeedsAComponent) {
  EXPECT_EQ(MessageOf<EFiscDFeException>([] { CriarProvider<TProviderTeste>(nullptr); }),
            "Componente FiscANe não informado");
}

TEST_F(ProviderBase, DefaultsAndEndpointsComeFromTheComponent) {
  // The Nenhum section is present to show that only the selected insurer's section is read.
  ane->Configuracoes().WebServices().SetParams(
      "[Nenhum]\nProEnviar=https://errado\n\n[ATM]\nProEnviar=https://p/env\n"
      "ProConsultar=https://p/con\nHomEnviar=https://h/env\nProLinkURL=https://p/link\n"
      "HomNameSpace=urn:h\nProXMLNameSpace=urn:px\nHomSoapAction=urn:h#acao\n"
      "Params=modo:lote|versao: 2\n");
  struct Caso {
    std::string ambiente;
    TFiscTipoAmbiente esperado;
    std::string enviar, consultar;
  };
  const std::vector<Caso> casos = {
      {"1", taProducao, "https://p/env", "https://p/con"},
      // No consult key: the consult uses the send endpoint.
      {"2", taHomologacao, "https://h/env", "https://h/env"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.ambiente);
    ane->Configuracoes().WebServices().SetAmbienteCodigo(caso.ambiente);
    auto p = CriarProvider<TProviderTeste>(ane.get());
    EXPECT_EQ(p->ConfigGeral().Ambiente, caso.esperado);
    EXPECT_EQ(p->ObterURL(tmEnviar), caso.enviar);
    EXPECT_EQ(p->ObterURL(tmConsultar), caso.consultar);
    EXPECT_TRUE(p->ConfigGeral().UseCertificateHTTP);
    EXPECT_FALSE(p->ConfigGeral().UseAuthorizationHeader);
    EXPECT_EQ(p->ConfigGeral().Identificador, "Id");
    EXPECT_EQ(p->ConfigGeral().Seguradora, segATM);
    EXPECT_EQ(p->ConfigWebServices().Producao.LinkURL, "https://p/link");
    EXPECT_EQ(p->ConfigWebServices().Producao.XMLNameSpace, "urn:px");
    EXPECT_EQ(p->ConfigWebServices().Homologacao.NameSpace, "urn:h");
    EXPECT_EQ(p->ConfigWebServices().Homologacao.SoapAction, "urn:h#acao");
    // The value keeps the blank after the colon.
    EXPECT_EQ(p->ConfigGeral().Params.ValorParametro("versao"), " 2");
    EXPECT_EQ(p->ConfigSchemas().Enviar, "ANe.xsd");
    EXPECT_TRUE(p->ConfigSchemas().Validar);
    // The schema path is the version text followed by a slash.
    EXPECT_EQ(p->GetSchemaPath(), "2.00/");
    TANe ane;
    std::string xml, alertas;
    // The base GerarXml and LerXML both report failure.
    EXPECT_FALSE(p->GerarXml(ane, xml, alertas));
    EXPECT_FALSE(p->LerXML("<a/>", ane, xml));
  }
}

TEST_F(ProviderBase, SchemaValidationStopsABadMessageBeforeItIsSent) {
  struct Caso {
    std::string nome;
    TMetodo metodo;
    std::string mensagem;
    std::string schemaConsulta;
    std::vector<std::string> erros;
  };
  const std::vector<Caso> casos = {
      {"valid send", tmEnviar, "<teste><n>1</n></teste>", "ANe.xsd", {}},
      {"invalid send", tmEnviar, "<teste><n>um</n></teste>", "ANe.xsd", {"X800"}},
      {"valid consult", tmConsultar, "<teste><n>2</n></teste>", "ANe.xsd", {}},
      {"consult without schema", tmConsultar, "<teste><n>2</n></teste>", "***", {"X001"}},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    provider->mensagem = caso.mensagem;
    // With *** as the consult schema, the consult is refused as X001 and nothing is sent.
    provider->ConfigSchemas().Consultar = caso.schemaConsulta;
    seguro->ClearReceived();
    if (caso.metodo == tmEnviar) provider->Enviar();
    else provider->Consultar();
    const TANeWebserviceResponse& r =
        caso.metodo == tmEnviar ? static_cast<TANeWebserviceResponse&>(Envio()) : Consulta();
    EXPECT_EQ(Codigos(r.Erros), caso.erros);
    // Exactly one request goes out when no error is expected; a validation or missing-schema error
    // stops the call before sending.
    EXPECT_EQ(seguro->ReceivedCount(), caso.erros.empty() ? 1u : 0u);
    if (caso.erros == std::vector<std::string>{"X800"})
      EXPECT_EQ(r.Erros[0].Descricao.rfind("Erro de Validação: ", 0), 0u) << r.Erros[0].Descricao;
    if (caso.erros == std::vector<std::string>{"X001"})
      EXPECT_EQ(r.Erros[0].Descricao, "Serviço não implementado pela Seguradora.");
    EXPECT_EQ(ane->Status(), stANeIdle);
  }
}

TEST_F(ProviderBase, SigningFailureIsRecordedAndNothingIsSent) {
  // Validation is off, so only signing can stop the call.
  provider->ConfigSchemas().Validar = false;
  provider->ConfigAssinar().Enviar = true;
  provider->mensagem = "<teste><infTeste Id=\"T1\"><n>1</n></infTeste></teste>";
  provider->ConfigMsgDados().Enviar.DocElemento = "teste";

  // The signature goes on the element named by InfElemento. Naming one absent from the message
  // gives X801 and no request.
  provider->ConfigMsgDados().Enviar.InfElemento = "infTeste";
  provider->Enviar();
  EXPECT_TRUE(Envio().Erros.empty()) << Envio().Erros[0].Descricao;
  EXPECT_NE(seguro->Last().body.find("<SignatureValue>"), std::string::npos) << seguro->Last().body;

  seguro->ClearReceived();
  provider->ConfigMsgDados().Enviar.InfElemento = "naoExiste";
  provider->Enviar();
  ASSERT_EQ(Codigos(Envio().Erros), std::vector<std::string>{"X801"});
  EXPECT_EQ(Envio().Erros[0].Descricao.rfind("Erro ao Assinar: ", 0), 0u);
  EXPECT_EQ(seguro->ReceivedCount(), 0u);
}

TEST_F(ProviderBase, AFailedCallNeverShowsTheSuccessOfAnEarlierOne) {
  provider->Enviar();
  ASSERT_TRUE(Envio().Sucesso);
  ASSERT_EQ(provider->leituras, 1);
  EXPECT_EQ(Envio().ArquivoRetorno, "<ok/>");
  EXPECT_EQ(estados, (std::vector<TStatusFiscANe>{stANeEnviar, stANeAguardaProcesso, stANeIdle}));

  // Called again without the component clearing the record first.
  estados.clear();
  // Dropping the connection makes the second call fail. leituras stays 1 because the reader never
  // runs, and Sucesso must turn false even though the record was not cleared.
  seguro->Script("/hom/atm", ScriptedReply::Drop());
  provider->Enviar();
  EXPECT_FALSE(Envio().Sucesso);
  EXPECT_EQ(Codigos(Envio().Erros), std::vector<std::string>{"X999"});
  EXPECT_EQ(provider->leituras, 1);
  EXPECT_EQ(estados, (std::vector<TStatusFiscANe>{stANeEnviar, stANeIdle}));
}

TEST_F(ProviderBase, AStepTheInsurerLacksRaisesWithTheComponentIdle) {
  provider->montaConsulta = false;
  // The base MontarConsulta throws, leaving the status idle and no request sent.
  EXPECT_EQ(MessageOf<EFiscDFeException>([&] { provider->Consultar(); }),
            "Serviço não implementado para esta seguradora.");
  EXPECT_EQ(ane->Status(), stANeIdle);
  EXPECT_EQ(seguro->ReceivedCount(), 0u);
}

TEST(ProviderProprio, TrocarQuebraDeLinha) {
  struct Caso {
    std::string texto, quebra, esperado;
  };
  // Each CRLF, lone CR or LF is replaced by quebra; with an empty quebra the breaks simply vanish.
  const std::vector<Caso> casos = {
      {"a\r\nb\rc\nd", "\n", "a\nb\nc\nd"},
      {"a\r\nb\rc\nd", "|", "a|b|c|d"},
      {"a\r\n\r\nb", "", "ab"},
      {" \r\n ", "|", " \r\n "},  // blank texts stay as they are
      {"", "|", ""},
  };
  for (const Caso& caso : casos)
    EXPECT_EQ(TFiscANeProviderProprio::TrocarQuebraDeLinha(caso.texto, caso.quebra), caso.esperado);
}

TEST(ProviderProprio, ConverterParaUTF8) {
  const std::string decl = R"(<?xml version="1.0" encoding="UTF-8"?>)";
  struct Caso {
    std::string texto, esperado;
  };
  // The result always has a UTF-8 declaration. A UTF-8 one stays, an ISO-8859-1 one is replaced,
  // and a text without one gets it added, with the accented character the same in each case.
  const std::vector<Caso> casos = {
      {decl + "<a>ç</a>", decl + "<a>ç</a>"},
      {R"(<?xml version="1.0" encoding="ISO-8859-1"?><a>ç</a>)", decl + "<a>ç</a>"},
      {"<a/>", decl + "<a/>"},
  };
  for (const Caso& caso : casos)
    EXPECT_EQ(TFiscANeProviderProprio::ConverterParaUTF8(caso.texto), caso.esperado);
}

}  // namespace
}  // namespace quenlo::testing
