#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dfe/embedded_resources.h"
#include "tests/services/ane/ane_provider_fixture.h"

namespace quenlo::testing {
namespace {

// The endorsement endpoint list the program carries, and the file beside the
// program that replaces it.
class ListaDeServicosANe : public AneProviderFixture {
 protected:
  void SetUp() override {
    AneProviderFixture::SetUp();
    ane->Configuracoes().WebServices().SetParams("");  // load the real list
  }
};

TEST_F(ListaDeServicosANe, EmbeddedListHasEachInsurerWithOneEndpointForBothEnvironments) {
  const std::string lista = LoadEmbeddedResource("FiscANeServicos");
  EXPECT_EQ(lista.substr(0, lista.find('\n')), ";;;;;;;;;;;;;; ENDERECOS DO ANe ;;;;;;;;;;;;;;;;");

  struct Caso {
    TSeguradora seguradora;
    std::string esquema;  // how the insurer's service is reached
    std::string caminho;
  };
  const std::vector<Caso> casos = {
      {segATM, "https://", "/20/index.soap?wsdl"},
      {segELT, "http://", "/ELTAverbaService/ELTAverbaService.svc?wsdl"},
      {segPortoSeguro, "https://", "/php/conn.php"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.caminho);
    TFiscANeProvider& p = Selecionar(caso.seguradora);
    const TConfigWebServices& ws = p.ConfigWebServices();
    const std::string url = ws.Producao.Enviar;
    EXPECT_EQ(url.rfind(caso.esquema, 0), 0u) << url;
    ASSERT_GE(url.size(), caso.caminho.size());
    EXPECT_EQ(url.substr(url.size() - caso.caminho.size()), caso.caminho);
    EXPECT_EQ(ws.Homologacao.Enviar, url);
    EXPECT_EQ(ws.Producao.Consultar, url);
    EXPECT_EQ(ws.Homologacao.Consultar, url);
    EXPECT_EQ(ws.Producao.SoapAction + ws.Producao.NameSpace + p.ConfigGeral().Params.AsString(),
              "");
  }
}

TEST_F(ListaDeServicosANe, AFileBesideTheProgramReplacesTheList) {
  WriteFileBytes(programa / "FiscANeServicos.ini",
                 "[ATM]\r\nHomEnviar=" + seguro->Url("/local/atm") + "\r\n");
  Selecionar(segATM);
  NovoDocumento("<CTe/>");
  seguro->Script("/local/atm", ScriptedReply::With(200, "<r><Response/></r>"));
  ASSERT_TRUE(ane->Enviar());
  EXPECT_EQ(seguro->Last().path, "/local/atm");
  EXPECT_TRUE(Envio().Erros.empty()) << Envio().Erros[0].Descricao;
}

}  // namespace
}  // namespace quenlo::testing
