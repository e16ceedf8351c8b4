/*
 * Tests the ELT provider, which calls its server through the fixture's aberto fake rather than
 * seguro. Sending puts the document's character count, a file name and the CNPJ in the SOAP
 * header. The whole document, converted to Windows-1252 and Base64-encoded, goes in the body. The
 * reply's result code decides between notices and errors. Further tests cover endpoint choice by
 * environment, missing endpoints, empty or unreadable replies, and the refused consult.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dfe/exceptions.h"
#include "platform/certstore/base64.h"
#include "platform/text/cp1252.h"
#include "services/ane/fisc_ane_provider_elt.h"
#include "tests/fakes/ane_fake.h"
#include "tests/services/ane/ane_provider_fixture.h"
#include "tests/support/message_of.h"

namespace quenlo::testing {
namespace {

// 60 characters, 62 UTF-8 bytes: the length must count characters.
const std::string kCte = "<?xml version=\"1.0\"?>\r\n<CTe><xObs>Avaria na carga ção</xObs></CTe>";

// Returns the text between the first inicio and the next fim, or the rest of the text if fim is
// absent. When inicio is missing it returns a marker naming it, so a failed check shows what was
// not found.
std::string Entre(const std::string& texto, const std::string& inicio, const std::string& fim) {
  const auto a = texto.find(inicio);
  if (a == std::string::npos) return "<missing " + inicio + ">";
  const auto b = texto.find(fim, a + inicio.size());
  return texto.substr(a + inicio.size(), b - a - inicio.size());
}

class ProviderELT : public AneProviderFixture {};

TEST_F(ProviderELT, UploadsTheDocumentInBase64WithLengthNameAndCnpjInTheHeader) {
  Selecionar(segELT);
  NovoDocumento(kCte);
  aberto->Script("/hom/elt", ScriptedReply::With(200, RespostaELT("1", "Arquivo recebido", "PR-1",
                                                                  "2024-05-15T10:30:00")));
  ASSERT_TRUE(ane->Enviar());

  const ReceivedRequest pedido = aberto->Last();
  const std::string ns = "http://tempuri.org/";
  EXPECT_EQ(pedido.Header("SOAPAction"), ns + "IELTAverbaService/FileUpload");
  EXPECT_EQ(pedido.Header("Content-Type").rfind("text/xml", 0), 0u);
  EXPECT_NE(pedido.body.find("xmlns:tem=\"" + ns + "\">"), std::string::npos) << pedido.body;
  const std::string cabecalho = Entre(pedido.body, "<soapenv:Header>", "</soapenv:Header>");
  // Length counts characters: with two two-byte characters it is two less than the byte size, as
  // the next line checks.
  EXPECT_EQ(cabecalho,
            "<tem:Length>" + std::to_string(platform::Utf8Length(kCte)) + "</tem:Length>"
            "<tem:FileName>35240511222333000181570010000001231000001234-cte.xml</tem:FileName>"
            "<tem:CNPJ>11222333000181</tem:CNPJ>");
  EXPECT_EQ(platform::Utf8Length(kCte) + 2, kCte.size());
  const std::string base64 = Entre(pedido.body, "<soapenv:Body><tem:RemoteFileInfo><tem:FileByteStream>",
                                   "</tem:FileByteStream></tem:RemoteFileInfo></soapenv:Body>");
  // The Base64 text must be one unbroken run with no line breaks.
  EXPECT_EQ(base64.find_first_of("\r\n"), std::string::npos);
  // The document goes as it stands (declaration, line breaks), in Windows-1252.
  EXPECT_EQ(platform::certstore::DecodeBase64(base64), platform::Utf8ToCp1252(kCte));

  const TANeEnviarResponse& r = Envio();
  EXPECT_TRUE(r.Sucesso);
  EXPECT_EQ(Codigos(r.Alertas), std::vector<std::string>{"1"});
  EXPECT_EQ(r.Alertas[0].Descricao, "Arquivo recebido");
  EXPECT_EQ(r.Protocolo, "PR-1");
  EXPECT_EQ(r.CNPJCliente, "11222333000181");
  EXPECT_EQ(r.CTe, "35240511222333000181570010000001231000001234");
  EXPECT_EQ(r.Status, "Processado");
  // Only day, month, hour and minute are compared.
  EXPECT_EQ(r.DataHora.Format("dd/mm/yyyy hh:nn"), "15/05/2024 10:30");
}

TEST_F(ProviderELT, ResultCodeDecidesErrorsAndNotices) {
  struct Caso {
    std::string codigo;
    bool sucesso;
    std::vector<std::string> erros, alertas;
  };
  // Code 1 is success with a notice and code 2 is success with nothing recorded. Any other code is
  // a failure with an error whose description is the result text.
  const std::vector<Caso> casos = {
      {"1", true, {}, {"1"}},
      {"2", true, {}, {}},
      {"3", false, {"3"}, {}},
      {"7", false, {"7"}, {}},
  };
  // One document serves all cases; each Enviar resends it against a newly scripted reply.
  Selecionar(segELT);
  NovoDocumento("<CTe/>");
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.codigo);
    aberto->Script("/hom/elt", ScriptedReply::With(200, RespostaELT(caso.codigo, "Resultado " +
                                                                                   caso.codigo)));
    ASSERT_TRUE(ane->Enviar());
    EXPECT_EQ(Envio().Sucesso, caso.sucesso);
    EXPECT_EQ(Codigos(Envio().Erros), caso.erros);
    EXPECT_EQ(Codigos(Envio().Alertas), caso.alertas);
    if (!caso.erros.empty()) EXPECT_EQ(Envio().Erros[0].Descricao, "Resultado " + caso.codigo);
  }
}

TEST_F(ProviderELT, EnvironmentPicksTheEndpointAndAMissingOneIsReported) {
  struct Caso {
    std::string ambiente;
    std::string lista;
    std::string caminho;   // path that must be called, "" when none
    std::string mensagem;  // X999 description, "" when the call goes out
  };
  // The endpoint list has one section per insurer with Pro and Hom keys. Each case keeps both keys
  // or drops the one its environment needs.
  const std::string pro = "ProEnviar=" + aberto->Url("/prod/elt") + "\n";
  const std::string hom = "HomEnviar=" + aberto->Url("/hom/elt") + "\n";
  const std::vector<Caso> casos = {
      {"1", "[ELT]\n" + pro + hom, "/prod/elt", ""},
      {"2", "[ELT]\n" + pro + hom, "/hom/elt", ""},
      {"2", "[ELT]\n" + pro, "",
       "Erro de Conexão: Não informado a URL de Homologação, favor entrar em contato com a "
       "Seguradora."},
      {"1", "[ELT]\n" + hom, "",
       "Erro de Conexão: Não informado a URL de Produção, favor entrar em contato com a "
       "Seguradora."},
  };
  aberto->Script("/prod/elt", ScriptedReply::With(200, RespostaELT("2", "")));
  aberto->Script("/hom/elt", ScriptedReply::With(200, RespostaELT("2", "")));
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.ambiente + " " + caso.lista);
    ane->Documentos().Clear();
    // Ambiente 1 uses the Pro key and 2 uses the Hom key. A missing key yields X999 with a message
    // naming that environment, and nothing is sent.
    ane->Configuracoes().WebServices().SetAmbienteCodigo(caso.ambiente);
    ane->Configuracoes().WebServices().SetParams(caso.lista);
    Selecionar(segELT);
    NovoDocumento("<CTe/>");
    // Received requests are cleared so that the count and Last refer to this round only.
    aberto->ClearReceived();

    // Enviar returns true even when the endpoint is missing; the error goes only to the record.
    ASSERT_TRUE(ane->Enviar());

    if (caso.caminho.empty()) {
      EXPECT_EQ(aberto->ReceivedCount(), 0u);
      ASSERT_EQ(Codigos(Envio().Erros), std::vector<std::string>{"X999"});
      EXPECT_EQ(Envio().Erros[0].Descricao, caso.mensagem);
      EXPECT_FALSE(Envio().Sucesso);
    } else {
      EXPECT_EQ(aberto->Last().path, caso.caminho);
      EXPECT_TRUE(Envio().Erros.empty());
    }
  }
}

TEST_F(ProviderELT, EmptyOrUnreadableReplyIsNoEndorsement) {
  Selecionar(segELT);
  NovoDocumento("<CTe/>");
  // A handled transport failure leaves the call with no reply at all.
  aberto->Script("/hom/elt", ScriptedReply::Drop());
  // Marking the error handled keeps it from raising, so the empty reply is recorded as X201.
  ane->OnTransmitError = [](int, int, const std::string&, const std::string&, const std::string&,
                            bool&, bool& tratado) { tratado = true; };
  ASSERT_TRUE(ane->Enviar());
  EXPECT_EQ(Codigos(Envio().Erros), std::vector<std::string>{"X201"});
  EXPECT_EQ(Envio().Erros[0].Descricao, "WebService retornou um XML vazio.");
  EXPECT_FALSE(Envio().Sucesso);

  // With the handler cleared, an unparseable DataHora in an otherwise readable reply yields X999
  // and no success.
  ane->OnTransmitError = nullptr;
  aberto->Script("/hom/elt", ScriptedReply::With(200, EnvelopeSoap11(
                                                         "<R><Codigo>1</Codigo><DataHora>ontem"
                                                         "</DataHora></R>")));
  ASSERT_TRUE(ane->Enviar());
  EXPECT_EQ(Codigos(Envio().Erros), std::vector<std::string>{"X999"});
  EXPECT_FALSE(Envio().Sucesso);
}

TEST_F(ProviderELT, ConsultIsNotOffered) {
  Selecionar(segELT);
  EXPECT_EQ(MessageOf<EFiscDFeException>([&] { ane->Consultar(""); }),
            "Serviço não implementado para esta seguradora.");
  EXPECT_EQ(aberto->ReceivedCount(), 0u);
}

}  // namespace
}  // namespace quenlo::testing
