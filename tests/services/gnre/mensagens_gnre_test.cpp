// The GNRE service messages: the result and configuration requests as
// written, and the batch receipt and configuration replies as read.
#include <gtest/gtest.h>

#include <string>

#include "services/gnre/config_uf.h"
#include "services/gnre/cons_config_uf.h"
#include "services/gnre/cons_res_lote_gnre.h"
#include "services/gnre/ret_lote_gnre.h"
#include "services/gnre/ret_receita.h"

namespace quenlo {
namespace {

// One row of the result-request table: the values set on TConsResLoteGNRE, the exact XML text
// expected from it and the value GerarXML must return.
struct CasoConsResLote {
  const char* nome;
  TFiscTipoAmbiente ambiente;
  const char* recibo;
  bool incluirPdf;
  const char* esperado;
  bool ok;
};

// Ambiente is written as 2 for homologation and 1 for production. The second row shows two rules:
// the receipt is left-padded with zeros to ten digits ("123456789" becomes "0123456789"), and
// incluirPDFGuias appears only when IncluirPDFGuias is true, written as "S".
TEST(ConsResLoteGNRETest, WritesTheResultRequest) {
  const CasoConsResLote casos[] = {
      {"homologation with pdf", taHomologacao, "1234567890", true,
       "<TConsLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente>"
       "<numeroRecibo>1234567890</numeroRecibo><incluirPDFGuias>S</incluirPDFGuias>"
       "</TConsLote_GNRE>",
       true},
      {"nine digits padded", taProducao, "123456789", false,
       "<TConsLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>1</ambiente>"
       "<numeroRecibo>0123456789</numeroRecibo></TConsLote_GNRE>",
       true},
  };
  // Each row gets a fresh request object, so no generated text or alert from one row can reach the
  // next. SCOPED_TRACE puts the row's name on any failure.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TConsResLoteGNRE cons;
    cons.ambiente = c.ambiente;
    cons.numeroRecibo = c.recibo;
    cons.IncluirPDFGuias = c.incluirPdf;
    // Both rows return true because neither raises an alert. The next test shows an alert turning
    // the result to false.
    EXPECT_EQ(cons.GerarXML(), c.ok);
    EXPECT_EQ(cons.Gerador.ArquivoFormatoXML, c.esperado);
  }
}

// Fifteen digits are over the receipt's maximum size. GerarXML returns false and records exactly
// one alert, yet the element is still written with the number as given, neither padded nor cut.
TEST(ConsResLoteGNRETest, TooLongReceiptIsAnAlertAndTheTextIsWrittenAnyway) {
  TConsResLoteGNRE cons;
  cons.numeroRecibo = "123456789012345";
  // Alerts do not pile up across runs either: after two runs there is still exactly one.
  cons.GerarXML();  // a second run starts from an empty text
  EXPECT_FALSE(cons.GerarXML());
  ASSERT_EQ(cons.Gerador.ListaDeAlertas.size(), 1u);
  EXPECT_NE(cons.Gerador.ListaDeAlertas[0].find("Tamanho maior que o máximo permitido"),
            std::string::npos);
  // Position 0 means the text begins with the root element, with nothing left over from the first
  // run.
  EXPECT_EQ(cons.Gerador.ArquivoFormatoXML.find("<TConsLote_GNRE"), 0u);
  EXPECT_NE(cons.Gerador.ArquivoFormatoXML.find("<numeroRecibo>123456789012345</numeroRecibo>"),
            std::string::npos);
}

// The receita element is written only for a nonzero revenue. The courier attribute appears only
// for revenue 100056, as "S" for "s" or "S" and "N" for any other text. For 100099 the courier
// value is dropped. The doubled spaces inside the expected element are part of the generated text.
TEST(ConsConfigUFTest, RevenueAndCourierAttribute) {
  struct Caso {
    const char* nome;
    int receita;
    const char* courier;
    const char* receitaEsperada;  // "" when no receita element
  } casos[] = {
      {"no revenue", 0, "S", ""},
      {"courier revenue, lower-case s", 100056, "s", "<receita  courier=\"S\" >100056</receita>"},
      {"courier revenue, other text", 100056, "x", "<receita  courier=\"N\" >100056</receita>"},
      {"other revenue ignores courier", 100099, "S", "<receita>100099</receita>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TConsConfigUF cons;
    cons.UF = "SP";
    cons.Ambiente = taHomologacao;
    cons.Receita = c.receita;
    cons.EmpresaCourier = c.courier;
    // Every row must generate without an alert. The UF and ambiente stay fixed, so only the
    // receita part of the text changes between rows.
    EXPECT_TRUE(cons.GerarXML());
    EXPECT_EQ(cons.Gerador.ArquivoFormatoXML,
              std::string("<TConsultaConfigUf xmlns=\"http://www.gnre.pe.gov.br\">"
                          "<ambiente>2</ambiente><uf>SP</uf>") +
                  c.receitaEsperada + "</TConsultaConfigUf>");
  }
}

// The reply's elements carry the ns1 prefix, and the reader must find them that way. Ambiente 2 is
// read as taHomologacao, and dataHoraRecibo in "yyyy-mm-dd hh:nn:ss" form is parsed into a
// date-time, checked here by formatting it back.
TEST(TretLoteGNRETest, ReadsTheBatchReceipt) {
  TTretLote_GNRE ret;
  ret.Leitor.Arquivo =
      "<ns1:TRetLote_GNRE xmlns:ns1=\"http://www.gnre.pe.gov.br\"><ns1:ambiente>2</ns1:ambiente>"
      "<ns1:situacaoRecepcao><ns1:codigo>100</ns1:codigo>"
      "<ns1:descricao>Lote recebido com sucesso</ns1:descricao></ns1:situacaoRecepcao>"
      "<ns1:recibo><ns1:numero>2600000123</ns1:numero>"
      "<ns1:dataHoraRecibo>2026-03-04 10:20:30</ns1:dataHoraRecibo>"
      "<ns1:tempoEstimadoProc>5000</ns1:tempoEstimadoProc></ns1:recibo></ns1:TRetLote_GNRE>";
  // ASSERT stops the test on a failed read, since the field checks after it would only repeat that
  // failure.
  ASSERT_TRUE(ret.LerXml());
  EXPECT_EQ(ret.Ambiente, taHomologacao);
  EXPECT_EQ(ret.codigo, 100);
  EXPECT_EQ(ret.descricao, "Lote recebido com sucesso");
  EXPECT_EQ(ret.numero, "2600000123");
  EXPECT_EQ(ret.dataHoraRecibo.Format("dd/mm/yyyy hh:nn:ss"), "04/03/2026 10:20:30");
  EXPECT_EQ(ret.tempoEstimadoProc, 5000);
}

// A root without the ns1 prefix is not recognized, so nothing is read and codigo keeps its default
// 0. An unparseable receipt date makes LerXml return false only when it is reached.
TEST(TretLoteGNRETest, RefusesARootWithoutThePrefixAndABadDate) {
  TTretLote_GNRE semPrefixo;
  semPrefixo.Leitor.Arquivo =
      "<TRetLote_GNRE><situacaoRecepcao><codigo>100</codigo></situacaoRecepcao></TRetLote_GNRE>";
  EXPECT_FALSE(semPrefixo.LerXml());
  EXPECT_EQ(semPrefixo.codigo, 0);

  TTretLote_GNRE dataRuim;
  dataRuim.Leitor.Arquivo =
      "<ns1:TRetLote_GNRE><ns1:situacaoRecepcao><ns1:codigo>100</ns1:codigo>"
      "</ns1:situacaoRecepcao><ns1:recibo><ns1:numero>77</ns1:numero>"
      "<ns1:dataHoraRecibo>ontem</ns1:dataHoraRecibo></ns1:recibo></ns1:TRetLote_GNRE>";
  // The failure comes from the date text, the last field in the recibo group.
  EXPECT_FALSE(dataRuim.LerXml());
  EXPECT_EQ(dataRuim.codigo, 100);  // read before the failure
  // numero comes before dataHoraRecibo inside recibo, so it is kept as well.
  EXPECT_EQ(dataRuim.numero, "77");
}

// A state configuration reply with two revenue codes: the first asks for
// products (listed) and extra fields, the second lists products it does not
// ask for.
const char* const kConfigUf =
    "<ns1:TConfigUf xmlns:ns1=\"http://www.gnre.pe.gov.br\"><ns1:ambiente>1</ns1:ambiente>"
    "<ns1:uf>MG</ns1:uf><ns1:situacaoConsulta><ns1:codigo>450</ns1:codigo>"
    "<ns1:descricao>Consulta da configuracao da UF processada com sucesso.</ns1:descricao>"
    "</ns1:situacaoConsulta><ns1:exigeUfFavorecida>S</ns1:exigeUfFavorecida>"
    "<ns1:exigeReceita>S</ns1:exigeReceita><ns1:receitas>"
    "<ns1:receita codigo=\"100099\" descricao=\"ICMS Substituicao\" courier=\"N\">"
    "<ns1:exigeContribuinteEmitente>N</ns1:exigeContribuinteEmitente>"
    "<ns1:exigeDetalhamentoReceita>N</ns1:exigeDetalhamentoReceita>"
    "<ns1:exigeProduto>S</ns1:exigeProduto>"
    "<ns1:produtos><ns1:produto><ns1:codigo>18</ns1:codigo><ns1:descricao>Materiais</ns1:descricao>"
    "</ns1:produto><ns1:produto><ns1:codigo>89</ns1:codigo><ns1:descricao>Outros</ns1:descricao>"
    "</ns1:produto></ns1:produtos>"
    "<ns1:exigePeriodoReferencia>S</ns1:exigePeriodoReferencia>"
    "<ns1:exigePeriodoApuracao>N</ns1:exigePeriodoApuracao>"
    "<ns1:exigeParcela>N</ns1:exigeParcela><ns1:valorExigido>P</ns1:valorExigido>"
    "<ns1:exigeDocumentoOrigem>S</ns1:exigeDocumentoOrigem>"
    "<ns1:tiposDocumentosOrigem></ns1:tiposDocumentosOrigem>"
    "<ns1:exigeContribuinteDestinatario>S</ns1:exigeContribuinteDestinatario>"
    "<ns1:exigeDataVencimento>S</ns1:exigeDataVencimento>"
    "<ns1:exigeDataPagamento>N</ns1:exigeDataPagamento>"
    "<ns1:exigeConvenio>N</ns1:exigeConvenio>"
    "<ns1:exigeCamposAdicionais>S</ns1:exigeCamposAdicionais>"
    "<ns1:camposAdicionais><ns1:campoAdicional><ns1:obrigatorio>S</ns1:obrigatorio>"
    "<ns1:codigo>17</ns1:codigo><ns1:tipo>T</ns1:tipo><ns1:tamanho>44</ns1:tamanho>"
    "<ns1:titulo>Chave de acesso</ns1:titulo></ns1:campoAdicional></ns1:camposAdicionais>"
    "</ns1:receita>"
    "<ns1:receita codigo=\"100102\" descricao=\"ICMS Consumidor Final\">"
    "<ns1:exigeProduto>N</ns1:exigeProduto>"
    "<ns1:produtos><ns1:produto><ns1:codigo>20</ns1:codigo></ns1:produto></ns1:produtos>"
    "<ns1:exigeProdutoExtra>S</ns1:exigeProdutoExtra>"
    "</ns1:receita></ns1:receitas></ns1:TConfigUf>";

// Ambiente 1 is read as taProducao. codigo comes from situacaoConsulta, and exigeUfFavorecida from
// the state level.
TEST(TConfigUfTest, ReadsTheStateAndItsRevenueCodes) {
  TTConfigUf cfg;
  cfg.Leitor.Arquivo = kConfigUf;
  ASSERT_TRUE(cfg.LerXml());
  EXPECT_EQ(cfg.Ambiente, taProducao);
  EXPECT_EQ(cfg.Uf, "MG");
  EXPECT_EQ(cfg.codigo, 450);
  EXPECT_EQ(cfg.exigeUfFavorecida, "S");
  // The state's requirements are the first revenue code's.
  EXPECT_EQ(cfg.exigeProduto, "S");
  // Both values match the first receita: reference period S and payment date N.
  EXPECT_EQ(cfg.exigePeriodoReferencia, "S");
  EXPECT_EQ(cfg.exigeDataPagamento, "N");

  // retReceita holds one item per receita element, in document order.
  const TRetInfReceitaCollection& receitas = cfg.InfReceita.retReceita;
  ASSERT_EQ(receitas.Count(), 2);
  // codigo, descricao and courier are taken from attributes of the receita element, not from child
  // elements.
  const TRetInfReceitaCollectionItem& primeira = receitas[0];
  EXPECT_EQ(primeira.RetInfReceita.codigo, 100099);
  EXPECT_EQ(primeira.RetInfReceita.descricao, "ICMS Substituicao");
  EXPECT_EQ(primeira.RetInfReceita.courier, "N");
  EXPECT_EQ(primeira.RetInfReceita.valorExigido, "P");
  // The first receita has exigeProduto S, so both produto elements are read, in order: the second
  // has codigo 89.
  ASSERT_EQ(primeira.retProduto.Count(), 2);
  EXPECT_EQ(primeira.retProduto[1].RetProduto.codigo, 89);
  EXPECT_EQ(primeira.retProduto[1].RetProduto.descricao, "Outros");
  // Period list only when both the reference and the period are asked for.
  EXPECT_EQ(primeira.retPeriodoApuracao.Count(), 0);
  // An asked-for list without items gives one empty entry.
  ASSERT_EQ(primeira.retTipoDocumentoOrigem.Count(), 1);
  // That single entry, made from the empty tiposDocumentosOrigem, has all fields at their
  // defaults, so codigo is 0.
  EXPECT_EQ(primeira.retTipoDocumentoOrigem[0].RetTipoDocumentoOrigem.codigo, 0);
  // exigeCamposAdicionais is S, so the one campoAdicional becomes one item.
  ASSERT_EQ(primeira.retCampoAdicional.Count(), 1);
  EXPECT_EQ(primeira.retCampoAdicional[0].RetCampoAdicional.codigo, 17);
  EXPECT_EQ(primeira.retCampoAdicional[0].RetCampoAdicional.tamanho, 44);
  // casasDecimais is absent from this field and stays 0.
  EXPECT_EQ(primeira.retCampoAdicional[0].RetCampoAdicional.casasDecimais, 0);
  EXPECT_EQ(primeira.retCampoAdicional[0].RetCampoAdicional.titulo, "Chave de acesso");

  const TRetInfReceitaCollectionItem& segunda = receitas[1];
  // This receita has no courier attribute, so courier is read as an empty string.
  EXPECT_EQ(segunda.RetInfReceita.codigo, 100102);
  EXPECT_EQ(segunda.RetInfReceita.courier, "");
  // Products listed but not asked for; a longer element name is not the field.
  EXPECT_EQ(segunda.RetInfReceita.exigeProduto, "N");
  // exigeProduto is N, so the listed produto 20 is skipped and the product collection stays empty.
  EXPECT_EQ(segunda.retProduto.Count(), 0);
}

// With exigeReceita N the receitas group is skipped even though it is present. No item is created,
// and the state-level requirement fields, which are copied from the first receita, stay empty.
TEST(TConfigUfTest, StateWithoutRevenueLeavesTheRevenueFieldsEmpty) {
  TTConfigUf cfg;
  cfg.Leitor.Arquivo =
      "<ns1:TConfigUf><ns1:ambiente>2</ns1:ambiente><ns1:uf>RJ</ns1:uf>"
      "<ns1:codigo>450</ns1:codigo><ns1:exigeUfFavorecida>S</ns1:exigeUfFavorecida>"
      "<ns1:exigeReceita>N</ns1:exigeReceita><ns1:receitas><ns1:receita codigo=\"1\">"
      "<ns1:exigeProduto>S</ns1:exigeProduto></ns1:receita></ns1:receitas></ns1:TConfigUf>";
  ASSERT_TRUE(cfg.LerXml());
  EXPECT_EQ(cfg.exigeReceita, "N");
  EXPECT_EQ(cfg.InfReceita.retReceita.Count(), 0);
  EXPECT_EQ(cfg.exigeProduto, "");
  EXPECT_EQ(cfg.exigeDetalhamentoReceita, "");
}

// TRetReceita read on its own. An empty receitas group still yields one default item with codigo
// 0. A text without the group makes LerXml false and adds no item.
TEST(RetReceitaTest, EmptyListGivesOneEmptyEntryAndMissingGroupFails) {
  TRetReceita vazia;
  vazia.Leitor.Arquivo = "<ns1:receitas></ns1:receitas>";
  EXPECT_TRUE(vazia.LerXml());
  ASSERT_EQ(vazia.retReceita.Count(), 1);
  EXPECT_EQ(vazia.retReceita[0].RetInfReceita.codigo, 0);

  TRetReceita semGrupo;
  semGrupo.Leitor.Arquivo = "<ns1:outra></ns1:outra>";
  EXPECT_FALSE(semGrupo.LerXml());
  EXPECT_EQ(semGrupo.retReceita.Count(), 0);
}

// The first campoAdicional is read in full (codigo 5, casasDecimais 2). The second's codigo "X1"
// is not a number, so LerXml returns false. ASSERT_GE leaves open whether an item for the failed
// field remains.
TEST(RetCampoAdicionalTest, NonNumericCodeStopsTheReading) {
  TRetCampoAdicional campos;
  campos.Leitor.Arquivo =
      "<ns1:camposAdicionais><ns1:campoAdicional><ns1:codigo>5</ns1:codigo>"
      "<ns1:casasDecimais>2</ns1:casasDecimais></ns1:campoAdicional>"
      "<ns1:campoAdicional><ns1:codigo>X1</ns1:codigo></ns1:campoAdicional>"
      "</ns1:camposAdicionais>";
  EXPECT_FALSE(campos.LerXml());
  ASSERT_GE(campos.retCampoAdicional.Count(), 1);
  EXPECT_EQ(campos.retCampoAdicional[0].RetCampoAdicional.codigo, 5);
  EXPECT_EQ(campos.retCampoAdicional[0].RetCampoAdicional.casasDecimais, 2);
}

}  // namespace
}  // namespace quenlo
