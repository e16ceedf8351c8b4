/*
 * Checks the endorsement endpoint list the program carries, read through the fixture with the real
 * list loaded rather than a test one. The first test checks, for each insurer, that one URL serves
 * both send and consult in production and homologation. The second checks that ELT's empty URL
 * turns a send into one recorded X999 error, worded for the chosen environment, with no request
 * reaching either fake server. The third checks that an ini file written into the program folder
 * takes precedence over the carried list for ATM.
 */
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
  // Only the text up to the first newline is compared, as a marker that the right resource loaded;
  // with no newline, find returns npos and substr keeps the whole string.
  EXPECT_EQ(lista.substr(0, lista.find('\n')), ";;;;;;;;;;;;;; ENDERECOS DO ANe ;;;;;;;;;;;;;;;;");

  // ELT publishes no host we can vouch for: its URL ships empty, for the
  // user to configure in a list beside the program.
  struct Caso {
    TSeguradora seguradora;
    std::string url;
  };
  const std::vector<Caso> casos = {
      {segATM, "https://webserver.averba.com.br/20/index.soap?wsdl"},
      {segELT, ""},
      {segPortoSeguro, "https://www.averbeporto.com.br/php/conn.php"},
  };
  for (const Caso& caso : casos) {
    // The trace labels a failing case by its URL; the ELT case shows an empty trace.
    SCOPED_TRACE(caso.url);
    TFiscANeProvider& p = Selecionar(caso.seguradora);
    const TConfigWebServices& ws = p.ConfigWebServices();
    EXPECT_EQ(ws.Producao.Enviar, caso.url);
    EXPECT_EQ(ws.Homologacao.Enviar, caso.url);
    EXPECT_EQ(ws.Producao.Consultar, caso.url);
    EXPECT_EQ(ws.Homologacao.Consultar, caso.url);
    // The three strings are concatenated, so a non-empty SoapAction, NameSpace or Params in any
    // insurer fails this single check.
    EXPECT_EQ(ws.Producao.SoapAction + ws.Producao.NameSpace + p.ConfigGeral().Params.AsString(),
              "");
  }
}

TEST_F(ListaDeServicosANe, EltWithTheShippedListAsksForItsUrlAndSendsNothing) {
  struct Caso {
    std::string ambiente;
    std::string mensagem;
  };
  const std::vector<Caso> casos = {
      {"1", "Erro de Conexão: Não informado a URL de Produção, favor entrar em contato com a Seguradora."},
      {"2", "Erro de Conexão: Não informado a URL de Homologação, favor entrar em contato com a Seguradora."},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.ambiente);
    // Code "1" yields the production message and "2" the homologation one; the documents are
    // cleared each round so that every send carries exactly the one document added below.
    ane->Configuracoes().WebServices().SetAmbienteCodigo(caso.ambiente);
    ane->Documentos().Clear();
    Selecionar(segELT);
    NovoDocumento("<CTe/>");

    // Enviar still returns true: the missing URL is not thrown but recorded in the send record, as
    // the checks below show.
    ASSERT_TRUE(ane->Enviar());

    ASSERT_EQ(Envio().Erros.Count(), 1u);
    EXPECT_EQ(Envio().Erros[0].Codigo, "X999");
    EXPECT_EQ(Envio().Erros[0].Descricao, caso.mensagem);
    EXPECT_FALSE(Envio().Sucesso);
    // Zero requests on both fake servers shows the error is raised before any connection is tried.
    EXPECT_EQ(aberto->ReceivedCount() + seguro->ReceivedCount(), 0u);
  }
}

TEST_F(ListaDeServicosANe, AFileBesideTheProgramReplacesTheList) {
  // The ini uses CRLF line ends and sets only HomEnviar, so the request arriving at /local/atm
  // shows that this send used the homologation URL from the file.
  WriteFileBytes(programa / "FiscANeServicos.ini",
                 "[ATM]\r\nHomEnviar=" + seguro->Url("/local/atm") + "\r\n");
  Selecionar(segATM);
  NovoDocumento("<CTe/>");
  seguro->Script("/local/atm", ScriptedReply::With(200, "<r><Response/></r>"));
  ASSERT_TRUE(ane->Enviar());
  EXPECT_EQ(seguro->Last().path, "/local/atm");
  // The streamed description is evaluated only when the expectation fails, that is when Erros is
  // not empty, so indexing the first error stays in range.
  EXPECT_TRUE(Envio().Erros.empty()) << Envio().Erros[0].Descricao;
}

}  // namespace
}  // namespace quenlo::testing
