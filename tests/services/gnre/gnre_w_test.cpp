/*
 * Checks TGNREW, which turns a TGNRE into guide XML in layout 1.00 or 2.00. GerarXml builds the
 * text into Gerador().ArquivoFormatoXML, records problems in Gerador().ListaDeAlertas and returns
 * false in the cases that raise alerts. The tests compare the whole output for the sample guide in
 * both layouts, check that a new guide still writes its defaults, and run a table of single
 * changes looking for text that must or must not appear and for alerts. Finally, generated guides
 * are wrapped in a batch that xmllint validates against the schemas under data/schemas/gnre/xsd.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "services/gnre/gnre_w.h"
#include "tests/services/gnre/guia_exemplo.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using testing::PreencherGuiaExemplo;
using testing::Reais;

// Joins the alerts one per line, for failure messages and substring searches.
std::string Alertas(const TGNREW& w) {
  std::string s;
  for (const std::string& a : w.Gerador().ListaDeAlertas) s += a + "\n";
  return s;
}

// Expected 1.00 text for the sample guide: one element per field, named after it, ids wrapped in
// CNPJ or CPF, dates as year-month-day and amounts with two decimals after a point.
const char* const kExemplo100 =
    "<TDadosGNRE><c01_UfFavorecida>PE</c01_UfFavorecida><c02_receita>100099</c02_receita>"
    "<c27_tipoIdentificacaoEmitente>1</c27_tipoIdentificacaoEmitente>"
    "<c03_idContribuinteEmitente><CNPJ>11222333000181</CNPJ></c03_idContribuinteEmitente>"
    "<c28_tipoDocOrigem>10</c28_tipoDocOrigem><c04_docOrigem>12345</c04_docOrigem>"
    "<c06_valorPrincipal>100.00</c06_valorPrincipal><c10_valorTotal>150.50</c10_valorTotal>"
    "<c14_dataVencimento>2026-03-15</c14_dataVencimento>"
    "<c16_razaoSocialEmitente>EMPRESA TESTE LTDA</c16_razaoSocialEmitente>"
    "<c17_inscricaoEstadualEmitente>032141840</c17_inscricaoEstadualEmitente>"
    "<c18_enderecoEmitente>RUA A, 10</c18_enderecoEmitente>"
    "<c19_municipioEmitente>11606</c19_municipioEmitente>"
    "<c20_ufEnderecoEmitente>PE</c20_ufEnderecoEmitente><c21_cepEmitente>50000000</c21_cepEmitente>"
    "<c22_telefoneEmitente>8133334444</c22_telefoneEmitente>"
    "<c34_tipoIdentificacaoDestinatario>2</c34_tipoIdentificacaoDestinatario>"
    "<c35_idContribuinteDestinatario><CPF>52998224725</CPF></c35_idContribuinteDestinatario>"
    "<c37_razaoSocialDestinatario>JOAO DA SILVA</c37_razaoSocialDestinatario>"
    "<c38_municipioDestinatario>04106</c38_municipioDestinatario>"
    "<c33_dataPagamento>2026-03-10</c33_dataPagamento>"
    "<c05_referencia><periodo>0</periodo><mes>03</mes><ano>2026</ano><parcela>1</parcela>"
    "</c05_referencia><c39_camposExtras><campoExtra><codigo>17</codigo><tipo>T</tipo>"
    "<valor>NF 123</valor></campoExtra></c39_camposExtras>"
    "<c42_identificadorGuia>123</c42_identificadorGuia></TDadosGNRE>";

// The same sample in 2.00, with emitter and recipient grouped and amounts as typed valor elements.
// valorGNRE 110.00 is principal 100.00 plus FECP 10.00, leaving out the total 150.50 and the tipo
// 31 amount 1.50.
const char* const kExemplo200 =
    "<TDadosGNRE versao=\"2.00\"><ufFavorecida>PE</ufFavorecida><tipoGnre>0</tipoGnre>"
    "<contribuinteEmitente><identificacao><CNPJ>11222333000181</CNPJ><IE>032141840</IE>"
    "</identificacao><razaoSocial>EMPRESA TESTE LTDA</razaoSocial><endereco>RUA A, 10</endereco>"
    "<municipio>11606</municipio><uf>PE</uf><cep>50000000</cep><telefone>8133334444</telefone>"
    "</contribuinteEmitente><itensGNRE><item><receita>100099</receita>"
    "<documentoOrigem tipo=\"10\">12345</documentoOrigem><referencia><periodo>0</periodo>"
    "<mes>03</mes><ano>2026</ano><parcela>1</parcela></referencia>"
    "<dataVencimento>2026-03-15</dataVencimento><valor tipo=\"11\">100.00</valor>"
    "<valor tipo=\"12\">10.00</valor><valor tipo=\"21\">150.50</valor>"
    "<valor tipo=\"31\">1.50</valor><contribuinteDestinatario><identificacao>"
    "<CPF>52998224725</CPF></identificacao><razaoSocial>JOAO DA SILVA</razaoSocial>"
    "<municipio>04106</municipio></contribuinteDestinatario><camposExtras><campoExtra>"
    "<codigo>17</codigo><valor>NF 123</valor></campoExtra></camposExtras></item></itensGNRE>"
    "<valorGNRE>110.00</valorGNRE><dataPagamento>2026-03-10</dataPagamento>"
    "<identificadorGuia>123</identificadorGuia></TDadosGNRE>";

TEST(GNREW, CompleteGuideInBothLayouts) {
  struct Caso {
    TVersaoGNRE versao;
    const char* esperado;
  };
  for (const Caso& c : {Caso{ve100, kExemplo100}, Caso{ve200, kExemplo200}}) {
    SCOPED_TRACE(c.versao);
    TGNRE g;
    PreencherGuiaExemplo(g);
    TGNREW w(&g);
    w.SetVersao(c.versao);
    // A false result prints the alerts, which say why generation failed.
    EXPECT_TRUE(w.GerarXml()) << Alertas(w);
    EXPECT_EQ(w.Gerador().ArquivoFormatoXML, c.esperado);
    EXPECT_EQ(w.ObterNomeArquivo(), "");
  }
}

// Each run starts from an empty text and an empty alert list.
TEST(GNREW, EachRunStartsAfresh) {
  TGNRE g;
  PreencherGuiaExemplo(g);
  TGNREW w(&g);
  // A three-digit CEP fails the first run. After the CEP is restored, the writer, never given a
  // version, must produce exactly kExemplo100, so its default layout is 1.00.
  g.c21_cepEmitente = "123";
  EXPECT_FALSE(w.GerarXml());
  g.c21_cepEmitente = "50000000";
  EXPECT_TRUE(w.GerarXml()) << Alertas(w);
  EXPECT_EQ(w.Gerador().ArquivoFormatoXML, kExemplo100);
}

TEST(GNREW, NewGuideKeepsOriginDocumentZeroAndPeriodZero) {
  struct Caso {
    TVersaoGNRE versao;
    const char* esperado;
  };
  // Defaults still appear: origin document "0", receita padded to 000000 and period 0, plus in
  // 2.00 an origin tipo of 00 and tipoGnre 0. UF is an empty element, and the due date is one too
  // in 1.00 but left out in 2.00.
  const Caso casos[] = {
      {ve100,
       "<TDadosGNRE><c01_UfFavorecida/><c02_receita>000000</c02_receita>"
       "<c04_docOrigem>0</c04_docOrigem><c14_dataVencimento/>"
       "<c05_referencia><periodo>0</periodo></c05_referencia></TDadosGNRE>"},
      {ve200,
       "<TDadosGNRE versao=\"2.00\"><ufFavorecida/><tipoGnre>0</tipoGnre><itensGNRE><item>"
       "<receita>000000</receita><documentoOrigem tipo=\"00\">0</documentoOrigem>"
       "<referencia><periodo>0</periodo></referencia></item></itensGNRE></TDadosGNRE>"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.versao);
    TGNRE g;
    TGNREW w(&g);
    w.SetVersao(c.versao);
    // Generation fails for lack of any amount, yet the text is still produced and can be compared.
    EXPECT_FALSE(w.GerarXml());
    EXPECT_EQ(w.Gerador().ArquivoFormatoXML, c.esperado);
    EXPECT_NE(Alertas(w).find("Nenhum valor informado"), std::string::npos);
  }
}

TEST(GNREW, ValueRulesPerLayout) {
  struct Caso {
    const char* nome;
    TVersaoGNRE versao;
    std::function<void(TGNRE&)> mudar;
    const char* presente;  // text the XML holds
    const char* ausente;   // text the XML must not hold ("" = none)
    const char* alerta;    // text of an alert ("" = no alert)
  };
  // In brief: an invalid CNPJ or CPF is still written but raises an alert, and in 2.00 the kind
  // field, not the number, picks the CPF or CNPJ element. The month is padded to two digits in
  // 1.00 but written as given in 2.00, with a length alert. A missing due date is an empty element
  // with an alert in 1.00 but absent in 2.00. Zero optional integers are omitted, and a control
  // number longer than one character raises an alert.
  const Caso casos[] = {
      {"invalid CNPJ still written", ve100,
       [](TGNRE& g) { g.c03_idContribuinteEmitente = "11222333000180"; },
       "<CNPJ>11222333000180</CNPJ>", "", "/CNPJ(CNPJ(MF) Emitente) - Conteúdo inválido"},
      {"kind decides, not the number", ve200,
       [](TGNRE& g) { g.c27_tipoIdentificacaoEmitente = 2; },
       "<identificacao><CPF>11222333000181</CPF>", "<CNPJ>", "/CPF(CPF Emitente) - Conteúdo inválido"},
      {"recipient CPF checked", ve100,
       [](TGNRE& g) { g.c35_idContribuinteDestinatario = "52998224700"; },
       "<CPF>52998224700</CPF>", "", "/CPF(CPF Destinatário) - Conteúdo inválido"},
      {"tags around the number only matter to the check", ve100,
       [](TGNRE& g) { g.c03_idContribuinteEmitente = "<CNPJ>11222333000181</CNPJ>"; },
       "<c03_idContribuinteEmitente><CNPJ>&lt;CNPJ&gt;11222333000181&lt;/CNPJ&gt;</CNPJ>", "",
       "Tamanho maior que o máximo permitido"},
      {"amount without FECP", ve200, [](TGNRE& g) { g.ValorFECP = {}; },
       "<valorGNRE>100.00</valorGNRE>", "tipo=\"12\"", ""},
      {"total stands in for a missing principal", ve200,
       [](TGNRE& g) { g.c06_valorPrincipal = {}; }, "<valorGNRE>160.50</valorGNRE>",
       "tipo=\"11\"", ""},
      {"fines stay out of the guide amount", ve200,
       [](TGNRE& g) {
         // FECP interest and ICMS monetary update are written as item amounts tipo 42 and 51, just
         // before the recipient group.
         g.JurosFECP = Reais(3);
         g.AtualMonetICMS = Reais(4);
       },
       "<valor tipo=\"42\">3.00</valor><valor tipo=\"51\">4.00</valor>"
       "<contribuinteDestinatario>",
       "", ""},
      {"no amount at all", ve200,
       [](TGNRE& g) {
         // With every amount cleared, valorGNRE is left out entirely, and no alert is expected
         // here.
         g.ValorFECP = {};
         g.c06_valorPrincipal = {};
         g.c10_valorTotal = {};
       },
       "</itensGNRE><dataPagamento>", "valorGNRE", ""},
      {"month padded as a number", ve100, [](TGNRE& g) { g.referencia.mes = "3"; },
       "<mes>03</mes>", "", ""},
      {"month kept as text", ve200, [](TGNRE& g) { g.referencia.mes = "3"; }, "<mes>3</mes>", "",
       "Tamanho menor que o mínimo permitido"},
      {"no due date, empty element", ve100, [](TGNRE& g) { g.c14_dataVencimento = {}; },
       "<c14_dataVencimento/>", "", "c14_dataVencimento() - Nenhum valor informado"},
      {"no due date, no element", ve200, [](TGNRE& g) { g.c14_dataVencimento = {}; },
       "</referencia><valor tipo=\"11\">", "dataVencimento", ""},
      {"negative period leaves the reference out when nothing else is there", ve100,
       [](TGNRE& g) { g.referencia = {-1, "", 0, 0}; }, "</c33_dataPagamento><c39_camposExtras>",
       "c05_referencia", ""},
      {"negative period alone is not written", ve200,
       [](TGNRE& g) { g.referencia = {-1, "", 2026, 0}; },
       "<referencia><ano>2026</ano></referencia>", "periodo", ""},
      {"control number of one character", ve200, [](TGNRE& g) { g.numeroControle = "7"; },
       "</camposExtras><numeroControle>7</numeroControle></item>", "", ""},
      {"longer control number", ve200, [](TGNRE& g) { g.numeroControle = "12"; },
       "<numeroControle>12</numeroControle>", "",
       "numeroControle() - Tamanho maior que o máximo permitido [12]"},
      {"text is escaped", ve100, [](TGNRE& g) { g.c16_razaoSocialEmitente = "A & B <C>"; },
       "<c16_razaoSocialEmitente>A &amp; B &lt;C&gt;</c16_razaoSocialEmitente>", "", ""},
      {"optional integers left out at zero", ve200,
       [](TGNRE& g) {
         // Zero detail and product are omitted in 2.00, so receita is followed directly by
         // documentoOrigem.
         g.c25_detalhamentoReceita = 0;
         g.c26_produto = 0;
       },
       "<receita>100099</receita><documentoOrigem", "produto", ""},
      {"detail and product written", ve100,
       [](TGNRE& g) {
         // In 1.00 the detail 42 is zero-padded to six digits, 000042, while the product 7 is
         // written bare.
         g.c25_detalhamentoReceita = 42;
         g.c26_produto = 7;
       },
       "<c25_detalhamentoReceita>000042</c25_detalhamentoReceita><c26_produto>7</c26_produto>",
       "", ""},
      {"extra field kind only in layout 1", ve200,
       [](TGNRE& g) { g.camposExtras.Items(0)->CampoExtra().tipo = "D"; },
       "<campoExtra><codigo>17</codigo><valor>NF 123</valor></campoExtra>", "<tipo>", ""},
      {"kind of guide", ve200, [](TGNRE& g) { g.tipoGNRE = tgMultiplasReceitas; },
       "<tipoGnre>2</tipoGnre>", "", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    TGNRE g;
    PreencherGuiaExemplo(g);
    // Every case starts from a fresh sample guide with just its own change applied.
    c.mudar(g);
    TGNREW w(&g);
    w.SetVersao(c.versao);
    const bool ok = w.GerarXml();
    const std::string& xml = w.Gerador().ArquivoFormatoXML;
    EXPECT_NE(xml.find(c.presente), std::string::npos) << xml;
    // A case with nothing in ausente skips the absence check, and one with nothing in alerta
    // expects success.
    if (*c.ausente) {
      EXPECT_EQ(xml.find(c.ausente), std::string::npos) << xml;
    }
    // When an alert is expected, GerarXml must return false and the joined alerts must contain its
    // text; otherwise it must return true.
    if (*c.alerta) {
      EXPECT_FALSE(ok);
      EXPECT_NE(Alertas(w).find(c.alerta), std::string::npos) << Alertas(w);
    } else {
      EXPECT_TRUE(ok) << Alertas(w);
    }
  }
}

// The published schemas, checked by an independent validator.
TEST(GNREW, BatchesOfGeneratedGuidesPassThePublishedSchemas) {
  struct Caso {
    TVersaoGNRE versao;
    const char* schema;
    const char* atributoVersao;
  };
  const Caso casos[] = {
      {ve100, "v1/lote_gnre_v1.00.xsd", ""},
      {ve200, "v2/lote_gnre_v2.00.xsd", "versao=\"2.00\" "},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.schema);
    std::string guias;
    // Two guides that differ only in receita are concatenated into one batch.
    for (int receita : {100099, 100048}) {
      TGNRE g;
      PreencherGuiaExemplo(g);
      g.c02_receita = receita;
      TGNREW w(&g);
      w.SetVersao(c.versao);
      ASSERT_TRUE(w.GerarXml()) << Alertas(w);
      guias += w.Gerador().ArquivoFormatoXML;
    }
    testing::TempDir dir;
    // The root carries the versao attribute only for 2.00, plus the namespace the schemas target;
    // the unprefixed guide elements fall under it as the default namespace.
    testing::WriteFileBytes(dir / "lote.xml",
                            std::string("<TLote_GNRE ") + c.atributoVersao +
                                "xmlns=\"http://www.gnre.pe.gov.br\"><guias>" + guias +
                                "</guias></TLote_GNRE>");
    // Both output streams go to saida.txt so that a failure shows xmllint's messages, and a zero
    // exit status means the batch is valid.
    const std::string cmd = "xmllint --noout --schema " + testing::SourceDir() +
                            "/data/schemas/gnre/xsd/" + c.schema + " " + (dir / "lote.xml") +
                            " > " + (dir / "saida.txt") + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << testing::ReadFileBytes(dir / "saida.txt");
  }
}

}  // namespace
}  // namespace quenlo
