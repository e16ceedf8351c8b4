/*
 * Checks TGNRER, which fills a TGNRE from guide XML, mostly through round trips. Escrever writes a
 * filled sample guide with TGNREW in a chosen layout, and Ler parses that text back into a fresh
 * guide whose fields are then compared with the original. Hand-written XML covers inputs the
 * writer does not produce: a 2.00 guide amount without an item total, several items, mismatched
 * identification groups, extra fields added to a non-empty list, and a badly formatted date.
 * Layout 1.00 text is read correctly even when the reader is set to ve200.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/error.h"
#include "services/gnre/gnre_r.h"
#include "services/gnre/gnre_w.h"
#include "tests/services/gnre/guia_exemplo.h"

namespace quenlo {
namespace {

using testing::PreencherGuiaExemplo;
using testing::Reais;

// Hands the writer a copy so the caller's guide never reaches GerarXml, and returns the text
// whatever GerarXml reports, since its result is ignored.
std::string Escrever(const TGNRE& g, TVersaoGNRE versao) {
  TGNRE copia = g;
  TGNREW w(&copia);
  w.SetVersao(versao);
  w.GerarXml();
  return w.Gerador().ArquivoFormatoXML;
}

// The declared version defaults to ve100; a false LerXml fails the test, but the partly filled
// guide is still returned.
TGNRE Ler(const std::string& xml, TVersaoGNRE versaoDeclarada = ve100) {
  TGNRE g;
  TGNRER r(&g);
  r.SetVersao(versaoDeclarada);
  r.Leitor().Arquivo = xml;
  EXPECT_TRUE(r.LerXml());
  return g;
}

// Compares the fields both layouts carry; each test checks the fields only one layout holds. It
// expects exactly one extra field, code 17 with "NF 123", as in the writer's expected sample text.
void EsperarDadosComuns(const TGNRE& lida, const TGNRE& original) {
  EXPECT_EQ(lida.c01_UfFavorecida, original.c01_UfFavorecida);
  EXPECT_EQ(lida.c02_receita, original.c02_receita);
  EXPECT_EQ(lida.c27_tipoIdentificacaoEmitente, original.c27_tipoIdentificacaoEmitente);
  EXPECT_EQ(lida.c03_idContribuinteEmitente, original.c03_idContribuinteEmitente);
  EXPECT_EQ(lida.c28_tipoDocOrigem, original.c28_tipoDocOrigem);
  EXPECT_EQ(lida.c04_docOrigem, original.c04_docOrigem);
  EXPECT_EQ(lida.c06_valorPrincipal, original.c06_valorPrincipal);
  EXPECT_EQ(lida.c10_valorTotal, original.c10_valorTotal);
  EXPECT_EQ(lida.c14_dataVencimento, original.c14_dataVencimento);
  EXPECT_EQ(lida.c16_razaoSocialEmitente, original.c16_razaoSocialEmitente);
  EXPECT_EQ(lida.c17_inscricaoEstadualEmitente, original.c17_inscricaoEstadualEmitente);
  EXPECT_EQ(lida.c18_enderecoEmitente, original.c18_enderecoEmitente);
  EXPECT_EQ(lida.c19_municipioEmitente, original.c19_municipioEmitente);
  EXPECT_EQ(lida.c20_ufEnderecoEmitente, original.c20_ufEnderecoEmitente);
  EXPECT_EQ(lida.c21_cepEmitente, original.c21_cepEmitente);
  EXPECT_EQ(lida.c22_telefoneEmitente, original.c22_telefoneEmitente);
  EXPECT_EQ(lida.c35_idContribuinteDestinatario, original.c35_idContribuinteDestinatario);
  EXPECT_EQ(lida.c37_razaoSocialDestinatario, original.c37_razaoSocialDestinatario);
  EXPECT_EQ(lida.c38_municipioDestinatario, original.c38_municipioDestinatario);
  EXPECT_EQ(lida.c33_dataPagamento, original.c33_dataPagamento);
  EXPECT_EQ(lida.c42_identificadorGuia, original.c42_identificadorGuia);
  EXPECT_EQ(lida.referencia.periodo, original.referencia.periodo);
  EXPECT_EQ(lida.referencia.mes, original.referencia.mes);
  EXPECT_EQ(lida.referencia.ano, original.referencia.ano);
  EXPECT_EQ(lida.referencia.parcela, original.referencia.parcela);
  // ASSERT returns from this helper only, so the calling test goes on with its own checks.
  ASSERT_EQ(lida.camposExtras.Count(), 1u);
  EXPECT_EQ(lida.camposExtras.Items(0)->CampoExtra().codigo, 17);
  EXPECT_EQ(lida.camposExtras.Items(0)->CampoExtra().valor, "NF 123");
}

TEST(GNRER, Layout100ReadsBackWhatWasWritten) {
  TGNRE original;
  PreencherGuiaExemplo(original);
  // These fields are set here rather than taken from the sample, so that their round trip is
  // checked.
  original.c25_detalhamentoReceita = 42;
  original.c26_produto = 7;
  original.c15_convenio = "ICMS 10/2020";
  original.c36_inscricaoEstadualDestinatario = "1234567";
  // The declared version does not matter: the text decides the layout.
  const TGNRE lida = Ler(Escrever(original, ve100), ve200);
  EsperarDadosComuns(lida, original);
  EXPECT_EQ(lida.c25_detalhamentoReceita, 42);
  EXPECT_EQ(lida.c26_produto, 7);
  EXPECT_EQ(lida.c15_convenio, "ICMS 10/2020");
  // Reads back 2 because the sample recipient is identified by a CPF.
  EXPECT_EQ(lida.c34_tipoIdentificacaoDestinatario, 2);
  EXPECT_EQ(lida.c36_inscricaoEstadualDestinatario, "1234567");
  // In 1.00 the extra field's kind travels with it and reads back as "T".
  EXPECT_EQ(lida.camposExtras.Items(0)->CampoExtra().tipo, "T");
  // Layout 1.00 carries no FECP amounts.
  EXPECT_EQ(lida.ValorFECP.units, 0);
}

TEST(GNRER, Layout200ReadsBackWhatWasWritten) {
  TGNRE original;
  PreencherGuiaExemplo(original);
  // A kind other than the default, so tipoGnre is shown to round-trip.
  original.tipoGNRE = tgMultiplosDoc;
  original.c25_detalhamentoReceita = 42;
  original.c26_produto = 7;
  original.c15_convenio = "ICMS 10/2020";
  original.c36_inscricaoEstadualDestinatario = "1234567";
  original.TotalFECP = Reais(2);
  original.MultaFECP = Reais(3);
  original.JurosICMS = Reais(4);
  original.JurosFECP = Reais(5);
  original.AtualMonetICMS = Reais(6);
  original.AtualMonetFECP = Reais(7.25);
  original.numeroControle = "9";
  const TGNRE lida = Ler(Escrever(original, ve200));
  EsperarDadosComuns(lida, original);
  EXPECT_EQ(lida.tipoGNRE, tgMultiplosDoc);
  EXPECT_EQ(lida.c25_detalhamentoReceita, 42);
  EXPECT_EQ(lida.c26_produto, 7);
  EXPECT_EQ(lida.c15_convenio, "ICMS 10/2020");
  EXPECT_EQ(lida.c36_inscricaoEstadualDestinatario, "1234567");
  // ValorFECP reads back as 10 though this test sets no FECP amount; the sample guide carries it,
  // as the tipo 12 amount of 10.00 in the writer's expected 2.00 text.
  EXPECT_EQ(lida.ValorFECP, Reais(10));
  EXPECT_EQ(lida.TotalFECP, Reais(2));
  // MultaICMS 1.5 likewise comes from the sample, the tipo 31 amount of 1.50.
  EXPECT_EQ(lida.MultaICMS, Reais(1.5));
  EXPECT_EQ(lida.MultaFECP, Reais(3));
  EXPECT_EQ(lida.JurosICMS, Reais(4));
  EXPECT_EQ(lida.JurosFECP, Reais(5));
  EXPECT_EQ(lida.AtualMonetICMS, Reais(6));
  EXPECT_EQ(lida.AtualMonetFECP, Reais(7.25));
  // Neither the control number nor the extra field's kind travel in 2.00.
  EXPECT_EQ(lida.numeroControle, "");
  EXPECT_EQ(lida.camposExtras.Items(0)->CampoExtra().tipo, "");
}

TEST(GNRER, Layout200TakesTheKindOfIdentificationFromTheElement) {
  TGNRE original;
  PreencherGuiaExemplo(original);
  // Swaps the sample's CNPJ emitter and CPF recipient. The 2.00 text has no element for the
  // identification kind, so the reader derives it from whether identificacao holds a CPF or a
  // CNPJ.
  original.c27_tipoIdentificacaoEmitente = 2;
  original.c03_idContribuinteEmitente = "52998224725";
  original.c34_tipoIdentificacaoDestinatario = 1;
  original.c35_idContribuinteDestinatario = "11222333000181";
  const TGNRE lida = Ler(Escrever(original, ve200));
  EXPECT_EQ(lida.c27_tipoIdentificacaoEmitente, 2);
  EXPECT_EQ(lida.c03_idContribuinteEmitente, "52998224725");
  EXPECT_EQ(lida.c34_tipoIdentificacaoDestinatario, 1);
  EXPECT_EQ(lida.c35_idContribuinteDestinatario, "11222333000181");
}

TEST(GNRER, Layout200GuideAmountGivesWayToTheTotal) {
  const std::string base =
      "<TDadosGNRE versao=\"2.00\"><ufFavorecida>SP</ufFavorecida><itensGNRE><item>"
      "<receita>100102</receita>";
  const std::string fim = "</item></itensGNRE><valorGNRE>80.00</valorGNRE></TDadosGNRE>";
  // With no item total, valorGNRE 80.00 becomes the total.
  EXPECT_EQ(Ler(base + fim).c10_valorTotal, Reais(80));
  // A tipo 21 item amount of 95.10 takes precedence over valorGNRE 80.00.
  EXPECT_EQ(Ler(base + "<valor tipo=\"21\">95.10</valor>" + fim).c10_valorTotal, Reais(95.1));
}

TEST(GNRER, Layout200ReadsTheFirstItemOnly) {
  const std::string xml =
      "<TDadosGNRE versao=\"2.00\"><ufFavorecida>RJ</ufFavorecida><itensGNRE>"
      "<item><receita>100099</receita><documentoOrigem tipo=\"10\">111</documentoOrigem>"
      "<valor tipo=\"11\">10.00</valor></item>"
      "<item><receita>100048</receita><documentoOrigem tipo=\"22\">222</documentoOrigem>"
      "<valor tipo=\"11\">20.00</valor></item></itensGNRE></TDadosGNRE>";
  // Only the first item is read; the second item's receita 100048 and origin document 222 are
  // dropped.
  const TGNRE g = Ler(xml);
  EXPECT_EQ(g.c01_UfFavorecida, "RJ");
  EXPECT_EQ(g.c02_receita, 100099);
  EXPECT_EQ(g.c28_tipoDocOrigem, 10);
  EXPECT_EQ(g.c04_docOrigem, "111");
  EXPECT_EQ(g.c06_valorPrincipal, Reais(10));
}

TEST(GNRER, Layout100IdentificationGroupGivesTheBareNumber) {
  struct Caso {
    const char* xml;
    const char* emitente;
  };
  const Caso casos[] = {
      {"<TDadosGNRE><c27_tipoIdentificacaoEmitente>1</c27_tipoIdentificacaoEmitente>"
       "<c03_idContribuinteEmitente><CNPJ>11222333000181</CNPJ></c03_idContribuinteEmitente>"
       "</TDadosGNRE>",
       "11222333000181"},
      {"<TDadosGNRE><c27_tipoIdentificacaoEmitente>2</c27_tipoIdentificacaoEmitente>"
       "<c03_idContribuinteEmitente><CPF>52998224725</CPF></c03_idContribuinteEmitente>"
       "</TDadosGNRE>",
       "52998224725"},
      // The kind asks for a CPF the group does not hold.
      {"<TDadosGNRE><c27_tipoIdentificacaoEmitente>2</c27_tipoIdentificacaoEmitente>"
       "<c03_idContribuinteEmitente><CNPJ>11222333000181</CNPJ></c03_idContribuinteEmitente>"
       "</TDadosGNRE>",
       ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.xml);
    // In 1.00 the emitter id is the bare number inside the child that c27 selects: 1 picks CNPJ
    // and 2 picks CPF. When they do not match, the result is empty text and the other child is not
    // used.
    EXPECT_EQ(Ler(c.xml).c03_idContribuinteEmitente, c.emitente);
  }
}

TEST(GNRER, Layout100ExtraFieldsAreAppended) {
  TGNRE g;
  g.camposExtras.Add()->CampoExtra() = {1, "T", "antes"};
  // The guide already holds one extra field, so the two fields read land at indexes 1 and 2 rather
  // than replacing it.
  TGNRER r(&g);
  r.Leitor().Arquivo =
      "<TDadosGNRE><c39_camposExtras><campoExtra><codigo>5</codigo><tipo>N</tipo>"
      "<valor>5,00</valor></campoExtra><campoExtra><codigo>6</codigo><tipo>D</tipo>"
      "<valor>2026-01-01</valor></campoExtra></c39_camposExtras></TDadosGNRE>";
  r.LerXml();
  ASSERT_EQ(g.camposExtras.Count(), 3u);
  EXPECT_EQ(g.camposExtras.Items(1)->CampoExtra().codigo, 5);
  // Kind and value are stored as text, so "5,00" and "2026-01-01" are kept exactly as written.
  EXPECT_EQ(g.camposExtras.Items(2)->CampoExtra().tipo, "D");
  EXPECT_EQ(g.camposExtras.Items(2)->CampoExtra().valor, "2026-01-01");
}

TEST(GNRER, MalformedDateRaisesAfterTheFieldsBeforeIt) {
  TGNRE g;
  TGNRER r(&g);
  r.Leitor().Arquivo =
      "<TDadosGNRE><c01_UfFavorecida>BA</c01_UfFavorecida><c02_receita>100099</c02_receita>"
      "<c04_docOrigem>77</c04_docOrigem><c14_dataVencimento>15/03/2026</c14_dataVencimento>"
      "</TDadosGNRE>";
  // A date in day/month/year form makes LerXml throw instead of returning false, and the fields
  // read before it, UF and origin document, are already stored in g.
  EXPECT_THROW(r.LerXml(), platform::Exception);
  EXPECT_EQ(g.c01_UfFavorecida, "BA");
  EXPECT_EQ(g.c04_docOrigem, "77");
}

}  // namespace
}  // namespace quenlo
