/*
 * Drives the ATM provider through AneProviderFixture against a scripted SOAP server. Each test
 * selects segATM, adds a document, scripts the reply for /hom/atm and calls Enviar or Consultar on
 * the component. The tests check how the request body is built: credentials first, then the
 * document on one line in CDATA, with no declaration and the supplement group cut. They also check
 * which SOAPAction each document kind uses, how reply elements fill TANeEnviarResponse, and how
 * failures become X999 events or exceptions with the component left idle. The last test covers the
 * static RemoverGrupo helper on its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dfe/exceptions.h"
#include "services/ane/fisc_ane_provider_atm.h"
#include "tests/fakes/ane_fake.h"
#include "tests/services/ane/ane_provider_fixture.h"
#include "tests/support/message_of.h"

namespace quenlo::testing {
namespace {

// Every ATM request body must start with this envelope prefix; the tests search for it joined to
// the operation element.
const std::string kEnvelopeInicio =
    R"(<soapenv:Envelope xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/" )"
    R"(xmlns:urn="urn:ATMWebSvr"><soapenv:Header/><soapenv:Body>)";
// These are the credential elements in the order the request carries them. They open both the
// operation element and ArquivoEnvio.
const std::string kCredenciais =
    "<usuario>usuario.atm</usuario><senha>senha123</senha><codatm>00012345</codatm>";

class ProviderATM : public AneProviderFixture {
 protected:
  // Scripts a 200 reply at /hom/atm, the path these tests expect to be called, wrapping response
  // in the ATM answer for operacao.
  void Responder(const std::string& operacao, const std::string& response) {
    seguro->Script("/hom/atm", ScriptedReply::With(200, RespostaATM(operacao, response)));
  }
};

TEST_F(ProviderATM, CteGoesOutOnOneLineWithoutDeclarationAndSupplementGroup) {
  Selecionar(segATM);
  // The document mixes CRLF, lone CR and LF breaks with a declaration and an infCTeSupl group. The
  // expected xmlCTe below shows all of these gone while the accented text stays.
  TANe& doc = NovoDocumento(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\">"
      "\r\n<infCte Id=\"CTe1\">\r\n<ide>São Paulo</ide>\n</infCte>\r"
      "<infCTeSupl><qrCodCTe>https://x?chCTe=1&amp;tpAmb=2</qrCodCTe></infCTeSupl>\r\n</CTe>");
  Responder("averbaCTe", "<Response><Numero>123</Numero></Response>");

  ASSERT_TRUE(ane->Enviar());

  // The cleaned document goes inside CDATA in an element named for the document kind.
  const std::string xmlCTe =
      "<xmlCTe><![CDATA[<CTe xmlns=\"http://www.portalfiscal.inf.br/cte\"><infCte Id=\"CTe1\">"
      "<ide>São Paulo</ide></infCte></CTe>]]></xmlCTe>";
  const ReceivedRequest pedido = seguro->Last();
  EXPECT_EQ(pedido.method, "POST");
  EXPECT_EQ(pedido.Header("SOAPAction"), "urn:ATMWebSvr#averbaCTe");
  EXPECT_EQ(pedido.Header("Content-Type").rfind("text/xml", 0), 0u) << pedido.Header("Content-Type");
  EXPECT_NE(pedido.body.find(kEnvelopeInicio + "<urn:averbaCTeRequest>" + kCredenciais + xmlCTe +
                             "</urn:averbaCTeRequest></soapenv:Body></soapenv:Envelope>"),
            std::string::npos)
      << pedido.body;
  // The request must carry the client certificate configured by the fixture.
  EXPECT_NE(pedido.clientCertificateSubject.find("EMPRESA TESTE LTDA"), std::string::npos);
  // Enviar replaces the document's xmlDFe with the wrapped form it sent.
  EXPECT_EQ(doc.xmlDFe, xmlCTe);
  // ArquivoEnvio holds only the operation's content, without the envelope, while EnvelopeEnvio is
  // the whole body as received.
  EXPECT_EQ(Envio().ArquivoEnvio, kCredenciais + xmlCTe);
  EXPECT_EQ(Envio().EnvelopeEnvio, pedido.body);
  EXPECT_EQ(Envio().Numero, "123");
  EXPECT_TRUE(Envio().Sucesso);
  // A successful call moves through sending, waiting and back to idle, in this order.
  EXPECT_EQ(estados, (std::vector<TStatusFiscANe>{stANeEnviar, stANeAguardaProcesso, stANeIdle}));
}

TEST_F(ProviderATM, EachDocumentKindHasItsOperationAndElement) {
  struct Caso {
    TTipoDoc tipo;
    std::string operacao;
    std::string documento;  // what the request carries after the credentials
  };
  // Only the group named for the document kind is cut, so this MDF-e loses infMDFeSupl while the
  // NFe below keeps its infCTeSupl.
  const std::string mdfe = "<MDFe><infMDFe/><infMDFeSupl><qr>1</qr></infMDFeSupl></MDFe>";
  const std::vector<Caso> casos = {
      {tdNFe, "averbaNFe", "<xmlNFe><![CDATA[<NFe><infNFe/><infCTeSupl/></NFe>]]></xmlNFe>"},
      {tdMDFe, "declaraMDFe", "<xmlMDFe><![CDATA[<MDFe><infMDFe/></MDFe>]]></xmlMDFe>"},
      {tdAddBackMail, "AddBackMail",
       "<aplicacao>Tabrix</aplicacao><assunto>CT-e 123</assunto><remetentes>a@x.com</remetentes>"
       "<destinatarios>b@y.com</destinatarios><corpo>Segue &lt;anexo&gt; &amp; dados</corpo>"
       "<chave>3524</chave><chaveresp>9999</chaveresp>"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.operacao);
    // Each round clears the documents and reselects the provider after the kind changes, so that
    // only this round's document is sent under the new kind.
    ane->Documentos().Clear();
    ane->Configuracoes().Geral().SetTipoDoc(caso.tipo);
    Selecionar(segATM);
    // AddBackMail reuses the MDF-e text but sends none of it; its request is built from the mail
    // fields set below.
    TANe& doc = NovoDocumento(caso.tipo == tdNFe ? "<NFe><infNFe/><infCTeSupl/></NFe>" : mdfe);
    doc.aplicacao = "Tabrix";
    doc.assunto = "CT-e 123";
    doc.remetentes = "a@x.com";
    doc.destinatarios = "b@y.com";
    // The body holds XML-special characters, which the expected request shows escaped as entities.
    doc.corpo = "Segue <anexo> & dados";
    doc.chave = "3524";
    doc.chaveresp = "9999";
    Responder(caso.operacao, "<Response/>");

    ane->Enviar();

    const ReceivedRequest pedido = seguro->Last();
    EXPECT_EQ(pedido.Header("SOAPAction"), "urn:ATMWebSvr#" + caso.operacao);
    EXPECT_NE(pedido.body.find("<urn:" + caso.operacao + "Request>" + kCredenciais +
                               caso.documento + "</urn:" + caso.operacao + "Request>"),
              std::string::npos)
        << pedido.body;
    EXPECT_TRUE(Envio().Erros.empty()) << Envio().Erros[0].Descricao;
  }
}

TEST_F(ProviderATM, ValuesAndDocumentCannotBreakTheRequest) {
  // The password holds &, < and >, which must be escaped as text inside its element.
  ane->Configuracoes().Geral().SetSenha("a&b<c>");
  Selecionar(segATM);
  NovoDocumento("<CTe><obs><![CDATA[x]]></obs></CTe>");
  Responder("averbaCTe", "<Response/>");

  ane->Enviar();

  EXPECT_NE(Envio().ArquivoEnvio.find("<senha>a&amp;b&lt;c&gt;</senha>"), std::string::npos);
  // A CDATA end inside the document is split across two CDATA sections, so it cannot close the
  // outer wrapper early.
  EXPECT_NE(Envio().ArquivoEnvio.find(
                "<xmlCTe><![CDATA[<CTe><obs><![CDATA[x]]]]><![CDATA[></obs></CTe>]]></xmlCTe>"),
            std::string::npos)
      << Envio().ArquivoEnvio;
  EXPECT_TRUE(Envio().Erros.empty());
}

TEST_F(ProviderATM, ReadsErrorsNoticesEndorsementAndDeclaration) {
  struct Caso {
    std::string nome;
    std::string operacao;
    std::string response;
    bool sucesso;
    std::vector<std::string> erros, alertas, infos;
    std::string dataHora;  // dd/mm/yyyy hh:nn:ss, "" for none
    std::string protocolo;
    std::size_t seguros;
  };
  // Errors make Sucesso false. Averbado or Declarado supply the date and protocol, and each
  // DadosSeguro becomes one record. An Info code shows up both as a notice and in Info. A root
  // other than Response or return yields X999.
  const std::vector<Caso> casos = {
      {"two errors", "averbaCTe",
       "<Response><Erros><Erro><Codigo>901</Codigo><Descricao>Usuario invalido</Descricao>"
       "<ValorEsperado>x</ValorEsperado><ValorInformado>y</ValorInformado></Erro>"
       "<Erro><Codigo>902</Codigo><Descricao>Senha</Descricao></Erro></Erros></Response>",
       false, {"901", "902"}, {}, {}, "", "", 0},
      {"endorsed with a notice", "averbaCTe",
       "<Response><Numero>123</Numero><Serie>1</Serie><Filial>01</Filial>"
       "<CNPJCli>11222333000181</CNPJCli><tpDoc>57</tpDoc>"
       "<Averbado><dhAverbacao>2024-05-15T10:30:45</dhAverbacao><Protocolo>P-77</Protocolo>"
       "<DadosSeguro><NumeroAverbacao>0600123</NumeroAverbacao><CNPJSeguradora>33000000000191"
       "</CNPJSeguradora><NomeSeguradora>Seguradora X</NomeSeguradora><NumApolice>AP-1</NumApolice>"
       "<TpMov>1</TpMov><TpDDR>2</TpDDR><ValorAverbado>15432.10</ValorAverbado>"
       "<RamoAverbado>RCTR-C</RamoAverbado></DadosSeguro>"
       "<DadosSeguro><NumeroAverbacao>0600124</NumeroAverbacao></DadosSeguro></Averbado>"
       "<Infos><Info><Codigo>70</Codigo><Descricao>Averbado</Descricao></Info></Infos></Response>",
       true, {}, {"70"}, {"70"}, "15/05/2024 10:30:45", "P-77", 2},
      {"MDF-e declared", "declaraMDFe",
       "<Response><Declarado><dhChancela>2024-06-01T08:00:00</dhChancela>"
       "<Protocolo>D-5</Protocolo></Declarado></Response>",
       true, {}, {}, {}, "01/06/2024 08:00:00", "D-5", 0},
      {"reply under return", "averbaCTe",
       "<return><Numero>9</Numero><Erros><Erro><Codigo>1</Codigo></Erro></Erros></return>",
       false, {"1"}, {}, {}, "", "", 0},
      {"neither Response nor return", "averbaCTe", "<Outro/>", false, {"X999"}, {}, {}, "", "", 0},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    ane->Documentos().Clear();
    // declaraMDFe goes with the MDF-e kind; every other case sends a CT-e.
    ane->Configuracoes().Geral().SetTipoDoc(caso.operacao == "declaraMDFe" ? tdMDFe : tdCTe);
    Selecionar(segATM);
    NovoDocumento("<Doc/>");
    Responder(caso.operacao, caso.response);

    ASSERT_TRUE(ane->Enviar());

    const TANeEnviarResponse& r = Envio();
    EXPECT_EQ(r.Sucesso, caso.sucesso);
    EXPECT_EQ(Codigos(r.Erros), caso.erros);
    EXPECT_EQ(Codigos(r.Alertas), caso.alertas);
    std::vector<std::string> infos;
    for (const auto& info : r.Info) infos.push_back(info->Codigo);
    EXPECT_EQ(infos, caso.infos);
    // A zero DataHora means no date. Otherwise the ISO-style reply value is compared in day-first
    // form with seconds.
    EXPECT_EQ(r.DataHora.value == 0 ? "" : r.DataHora.Format("dd/mm/yyyy hh:nn:ss"), caso.dataHora);
    EXPECT_EQ(r.Protocolo, caso.protocolo);
    EXPECT_EQ(r.DadosSeguro.Count(), caso.seguros);
  }
}

TEST_F(ProviderATM, ItemFieldsAreReadIntoTheRecords) {
  Selecionar(segATM);
  NovoDocumento("<Doc/>");
  Responder("averbaCTe",
            "<Response><Erros><Erro><Codigo>901</Codigo><Descricao>Usuario invalido</Descricao>"
            "<ValorEsperado>x</ValorEsperado><ValorInformado>y</ValorInformado></Erro></Erros>"
            "<Numero>123</Numero><Serie>1</Serie><Filial>01</Filial><CNPJCli>112</CNPJCli>"
            "<tpDoc>57</tpDoc><Averbado><DadosSeguro><NumeroAverbacao>0600123</NumeroAverbacao>"
            "<CNPJSeguradora>330</CNPJSeguradora><NomeSeguradora>Seg X</NomeSeguradora>"
            "<NumApolice>AP-1</NumApolice><TpMov>1</TpMov><TpDDR>2</TpDDR>"
            "<ValorAverbado>15432.10</ValorAverbado><RamoAverbado>RCTR-C</RamoAverbado>"
            "</DadosSeguro></Averbado></Response>");
  ane->Enviar();

  const TANeEnviarResponse& r = Envio();
  ASSERT_EQ(r.Erros.Count(), 1u);
  EXPECT_EQ(r.Erros[0].Descricao, "Usuario invalido");
  EXPECT_EQ(r.Erros[0].ValorEsperado, "x");
  EXPECT_EQ(r.Erros[0].ValorInformado, "y");
  EXPECT_EQ(r.Erros[0].Correcao, "");
  EXPECT_EQ(r.Numero + "|" + r.Serie + "|" + r.Filial + "|" + r.CNPJCliente + "|" + r.tpDoc,
            "123|1|01|112|57");
  ASSERT_EQ(r.DadosSeguro.Count(), 1u);
  const TDadosSeguro& s = r.DadosSeguro[0];
  EXPECT_EQ(s.NumeroAverbacao + "|" + s.CNPJSeguradora + "|" + s.NomeSeguradora + "|" +
                s.NumApolice + "|" + s.TpMov + "|" + s.TpDDR + "|" + s.RamoAverbado,
            "0600123|330|Seg X|AP-1|1|2|RCTR-C");
  // The value is parsed from text with a decimal point into a double.
  EXPECT_DOUBLE_EQ(s.ValorAverbado, 15432.10);
}

TEST_F(ProviderATM, FailuresOfTheCallBecomeCodedEvents) {
  Selecionar(segATM);
  NovoDocumento("<Doc/>");
  // A 500 status carrying a SOAP fault must still be turned into a recorded event rather than an
  // exception.
  seguro->Script("/hom/atm",
                 ScriptedReply::With(500, EnvelopeSoap11(
                                              "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>"
                                              "<faultstring>Falha interna ATM</faultstring>"
                                              "</SOAP-ENV:Fault>")));
  ASSERT_TRUE(ane->Enviar());
  // The fault becomes a single X999 event whose description starts with the connection prefix and
  // carries the faultstring.
  ASSERT_EQ(Codigos(Envio().Erros), std::vector<std::string>{"X999"});
  EXPECT_EQ(Envio().Erros[0].Descricao.rfind("Erro de Conexão: ", 0), 0u);
  EXPECT_NE(Envio().Erros[0].Descricao.find("Falha interna ATM"), std::string::npos)
      << Envio().Erros[0].Descricao;
  EXPECT_FALSE(Envio().Sucesso);
  // Unlike a successful call, this one goes straight from sending to idle, with no waiting state.
  EXPECT_EQ(estados, (std::vector<TStatusFiscANe>{stANeEnviar, stANeIdle}));
}

TEST_F(ProviderATM, AMailBackWithoutDocumentRaisesAndLeavesTheComponentIdle) {
  ane->Configuracoes().Geral().SetTipoDoc(tdAddBackMail);
  Selecionar(segATM);
  // No count check guards a mail-back: building the request finds no item 0
  // in the document list, before anything is sent.
  EXPECT_EQ(MessageOf<EFiscDFeException>([&] { ane->Enviar(); }), "Índice da lista fora dos limites (0)");
  // The exception leaves no event recorded, the status idle and the server untouched.
  EXPECT_TRUE(Envio().Erros.empty());
  EXPECT_EQ(ane->Status(), stANeIdle);
  EXPECT_EQ(seguro->ReceivedCount(), 0u);
}

TEST_F(ProviderATM, ConsultIsNotOffered) {
  Selecionar(segATM);
  // Consultar is refused before any request is made, and the status returns to idle.
  EXPECT_EQ(MessageOf<EFiscDFeException>([&] { ane->Consultar("3524"); }),
            "Serviço não implementado para esta seguradora.");
  EXPECT_EQ(ane->Status(), stANeIdle);
  EXPECT_EQ(seguro->ReceivedCount(), 0u);
}

// Only the first attribute-free group pair is removed. A tag with attributes, an unclosed group,
// or no group at all leaves the text unchanged.
TEST(RemoverGrupo, CutsTheFirstGroupWithoutAttributesOnly) {
  struct Caso {
    std::string texto, esperado;
  };
  const std::vector<Caso> casos = {
      {"<a><g>1</g><b/></a>", "<a><b/></a>"},
      {"<a><g>1</g><g>2</g></a>", "<a><g>2</g></a>"},
      {"<a><g x=\"1\">1</g></a>", "<a><g x=\"1\">1</g></a>"},
      {"<a><g>unclosed</a>", "<a><g>unclosed</a>"},
      {"<a/>", "<a/>"},
  };
  for (const Caso& caso : casos)
    EXPECT_EQ(TFiscANeProviderATM::RemoverGrupo(caso.texto, "g"), caso.esperado) << caso.texto;
}

}  // namespace
}  // namespace quenlo::testing
