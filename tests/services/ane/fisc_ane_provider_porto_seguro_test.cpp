/*
 * Tests the provider selected by segPortoSeguro on the seguro fake. Sending POSTs the document,
 * converted to Windows-1252 and Base64-encoded inside RemoteFileInfo elements, under a JSON
 * content type and without SOAPAction. It then reads Codigo, Resultado and Protocolo from an XML
 * reply. Consulting switches to a GET with the key in a query string, keeps the reply text as it
 * came, and does not affect the next send. An empty key is recorded as X126 without any request.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/certstore/base64.h"
#include "platform/text/ascii.h"
#include "platform/text/cp1252.h"
#include "services/ane/fisc_ane_provider_porto_seguro.h"
#include "tests/fakes/ane_fake.h"
#include "tests/services/ane/ane_provider_fixture.h"

namespace quenlo::testing {
namespace {

class ProviderPortoSeguro : public AneProviderFixture {};

TEST_F(ProviderPortoSeguro, SendPostsTheUploadBodyAsJsonAndReadsTheXmlReply) {
  Selecionar(segPortoSeguro);
  const std::string cte = "<CTe><xObs>Entrega às 8h</xObs></CTe>";
  NovoDocumento(cte);
  seguro->Script("/hom/porto",
                 ScriptedReply::With(200, "<Retorno><Codigo>3</Codigo><Resultado>CT-e duplicado"
                                          "</Resultado><Protocolo>77</Protocolo></Retorno>"));
  ASSERT_TRUE(ane->Enviar());

  const ReceivedRequest pedido = seguro->Last();
  EXPECT_EQ(pedido.method, "POST");
  EXPECT_EQ(pedido.target, "/hom/porto");
  EXPECT_EQ(pedido.Header("Content-Type").rfind("application/json", 0), 0u);
  // No header name, in any case, may be SOAPAction.
  for (const std::string& nome : pedido.HeaderNames())
    EXPECT_FALSE(platform::EqualsIgnoreCase(nome, "SOAPAction"));
  EXPECT_EQ(pedido.body, "<tem:RemoteFileInfo><tem:FileByteStream>" +
                             platform::certstore::EncodeBase64(platform::Utf8ToCp1252(cte)) +
                             "</tem:FileByteStream></tem:RemoteFileInfo>");
  EXPECT_NE(pedido.clientCertificateSubject.find("EMPRESA TESTE LTDA"), std::string::npos);

  // Code 3 here is a failure, recorded as error 3 with the Resultado text as its description.
  EXPECT_FALSE(Envio().Sucesso);
  ASSERT_EQ(Codigos(Envio().Erros), std::vector<std::string>{"3"});
  EXPECT_EQ(Envio().Erros[0].Descricao, "CT-e duplicado");
  EXPECT_EQ(Envio().Protocolo, "77");
}

TEST_F(ProviderPortoSeguro, ConsultGetsTheKeyQueryAndKeepsTheReplyAsItCame) {
  // The cast exposes Method, which reports the verb of the provider's last call.
  auto& provider = dynamic_cast<TFiscANeProviderPortoSeguro&>(Selecionar(segPortoSeguro));
  const std::string json = R"({"success":1,"S":{"chave":"3524"}})";
  seguro->Script("/hom/porto", [&] {
    ScriptedReply r = ScriptedReply::With(200, json);
    r.contentType = "application/json";
    return r;
  }());
  const std::string chave = "35240511222333000181570010000001231000001234";

  ASSERT_TRUE(ane->Consultar(chave));

  const ReceivedRequest pedido = seguro->Last();
  EXPECT_EQ(pedido.method, "GET");
  EXPECT_EQ(pedido.target, "/hom/porto?out=json&download=1&chave[]=" + chave);
  EXPECT_EQ(pedido.body, "");
  EXPECT_EQ(provider.Method(), "GET");
  // ArquivoEnvio keeps only the query string, since a GET has no body.
  EXPECT_EQ(Consulta().ArquivoEnvio, "?out=json&download=1&chave[]=" + chave);
  // The JSON reply is stored as text, without parsing.
  EXPECT_EQ(Consulta().ArquivoRetorno, json);
  EXPECT_TRUE(Consulta().Sucesso);
  EXPECT_TRUE(Consulta().Erros.empty());
  EXPECT_EQ(estados,
            (std::vector<TStatusFiscANe>{stANeConsultar, stANeAguardaProcesso, stANeIdle}));

  // The next send goes to the endpoint itself again, by POST.
  NovoDocumento("<CTe/>");
  // A send after the consult must POST to the bare path again, so the consult's verb and query did
  // not stick.
  seguro->Script("/hom/porto", ScriptedReply::With(200, "<R><Codigo>1</Codigo></R>"));
  ASSERT_TRUE(ane->Enviar());
  EXPECT_EQ(seguro->Last().method, "POST");
  EXPECT_EQ(seguro->Last().target, "/hom/porto");
}

TEST_F(ProviderPortoSeguro, AKeyCannotAddParametersToTheQuery) {
  Selecionar(segPortoSeguro);
  seguro->Script("/hom/porto", ScriptedReply::With(200, "{}"));
  ASSERT_TRUE(ane->Consultar("3524&out=xml #1"));
  // Every reserved character in the key is percent-encoded, so & and = cannot start a new
  // parameter and # cannot cut the query short.
  EXPECT_EQ(seguro->Last().target, "/hom/porto?out=json&download=1&chave[]=3524%26out%3Dxml%20%231");
  EXPECT_TRUE(Consulta().Erros.empty());
}

TEST_F(ProviderPortoSeguro, ConsultWithoutKeyIsRecordedAndNothingIsSent) {
  Selecionar(segPortoSeguro);
  // Consultar returns true even though nothing was sent; the missing key is only recorded.
  ASSERT_TRUE(ane->Consultar(""));
  ASSERT_EQ(Codigos(Consulta().Erros), std::vector<std::string>{"X126"});
  EXPECT_EQ(Consulta().Erros[0].Descricao, "Chave do DFe não informada.");
  EXPECT_FALSE(Consulta().Sucesso);
  EXPECT_EQ(seguro->ReceivedCount(), 0u);
  EXPECT_EQ(ane->Status(), stANeIdle);
}

}  // namespace
}  // namespace quenlo::testing
