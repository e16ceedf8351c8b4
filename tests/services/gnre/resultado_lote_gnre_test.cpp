// Batch results in both layouts and returned guides loaded back from saved
// files.
#include <gtest/gtest.h>

#include <string>

#include "dfe/criar.h"
#include "platform/error.h"
#include "services/gnre/fisc_gnre.h"
#include "services/gnre/guias_retorno.h"
#include "services/gnre/result_lote_gnre.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using platform::Money;
using testing::TempDir;
using testing::WriteFileBytes;

// A layout-1 line with fields placed at their positions (1-based).
class LinhaLayout1 {
 public:
  // The line starts as `tamanho` spaces with the record type in column 1. The default 1224 is the
  // guide-line length that GuiaLayout1 fills.
  explicit LinhaLayout1(char tipo, std::size_t tamanho = 1224) : texto_(tamanho, ' ') { texto_[0] = tipo; }
  // `largura` characters of the line become `valor` (its bytes by default).
  LinhaLayout1& Em(std::size_t posicao, const std::string& valor, std::size_t largura = 0) {
    // Positions are 1-based, hence posicao - 1. With largura 0 exactly valor's byte count is
    // replaced, so the line length does not change. With a larger byte count than largura the line
    // grows. For example, "AÇÃO COMÉRCIO" plus 47 spaces is 60 characters but 64 UTF-8 bytes, so
    // replacing 60 bytes adds 4 to the line.
    texto_.replace(posicao - 1, largura ? largura : valor.size(), valor);
    return *this;
  }
  const std::string& Texto() const { return texto_; }

 private:
  std::string texto_;
};

// Used as the 48-character field at position 979 and expected back verbatim as
// RepresentacaoNumerica.
const std::string kLinhaDigitavel = "85800000001234500900000000000000000000000000123X";  // 48

// Amount fields hold centavos in 15 digits. For example, "000000000012345" at 919 reads as 123.45,
// "…100" at 949 as juros 1.00, and "…050" at 964 as multa 0.50. "0001" at position 2 becomes
// SequencialGuia 1.
LinhaLayout1 GuiaLayout1() {
  LinhaLayout1 l('1');
  l.Em(2, "0001").Em(6, "0").Em(7, "MG").Em(9, "100099").Em(15, "2")
      .Em(18, "11222333000181").Em(32, "EMPRESA DE TESTE LTDA").Em(152, "Belo Horizonte")
      .Em(202, "MG").Em(223, "1").Em(229, "12345678909").Em(545, "000000000000012345")
      .Em(893, "10032026").Em(916, "001").Em(919, "000000000012345")
      .Em(934, "000000000000000").Em(949, "000000000000100").Em(964, "000000000000050")
      .Em(979, kLinhaDigitavel).Em(1027, std::string(44, '8')).Em(1071, "1")
      .Em(1072, "0000000000123456").Em(1088, "0000000001").Em(1098, "0");
  return l;
}

// Wraps the given lines, unchanged, in resultado, with ambiente 2, a receipt and situacaoProcess
// 402, the values the tests check.
std::string ResultadoLayout1(const std::string& linhas) {
  return "<ns1:TResultLote_GNRE xmlns:ns1=\"http://www.gnre.pe.gov.br\"><ns1:ambiente>2</ns1:ambiente>"
         "<ns1:numeroRecibo>2600000123</ns1:numeroRecibo><ns1:situacaoProcess><ns1:codigo>402"
         "</ns1:codigo><ns1:descricao>Lote processado</ns1:descricao></ns1:situacaoProcess>"
         "<ns1:resultado>" + linhas + "</ns1:resultado></ns1:TResultLote_GNRE>";
}

// Four CRLF-separated lines: a 27-character header (type 0), the guide (type 1), a 393-character
// rejection (type 2) and a short "9xx" trailer. The header gives the identifier from position 3,
// the protocol from 17 and the ambiente from 27.
TEST(ResultLoteGNRETest, ReadsLayout1Lines) {
  const std::string cabecalho = LinhaLayout1('0', 27).Em(2, "2").Em(3, "11222333000181")
                                    .Em(17, "2600000123").Em(27, "2").Texto();
  const std::string rejeicao = LinhaLayout1('2', 393).Em(2, "0001").Em(6, "c04_docOrigem")
                                   .Em(36, "123").Em(39, "Documento de origem invalido").Texto();
  TTResultLote_GNRE res;
  res.Leitor.Arquivo =
      ResultadoLayout1(cabecalho + "\r\n" + GuiaLayout1().Texto() + "\r\n" + rejeicao + "\r\n9xx\r\n");
  ASSERT_TRUE(res.LerXml());
  EXPECT_EQ(res.ambiente, taHomologacao);
  EXPECT_EQ(res.numeroRecibo, "2600000123");
  EXPECT_EQ(res.codigo, 402);
  EXPECT_EQ(res.resInfoCabec.IdentificadorSolicitante, "11222333000181");
  EXPECT_EQ(res.resInfoCabec.NumeroProtocoloLote, "2600000123");
  EXPECT_EQ(res.resInfoCabec.Ambiente, 2);

  ASSERT_EQ(res.resGuia.Count(), 1);
  const TGuiaCollectionItem& g = res.resGuia[0];
  // A text line marks the guide as layout ve100 and keeps the whole raw line in TXT.
  EXPECT_EQ(g.Versao, ve100);
  EXPECT_EQ(g.TXT, GuiaLayout1().Texto());
  EXPECT_EQ(g.SequencialGuia, 1);
  EXPECT_EQ(g.SituacaoGuia, "0");
  EXPECT_EQ(g.UFFavorecida, "MG");
  EXPECT_EQ(g.CodReceita, 100099);
  EXPECT_EQ(g.DocEmitente, "11222333000181");
  EXPECT_EQ(g.RazaoSocialEmitente, "EMPRESA DE TESTE LTDA");
  EXPECT_EQ(g.NumDocOrigem, "000000000000012345");  // kept as sent
  EXPECT_EQ(g.ValorPrincipal, Money::FromDouble(123.45));
  EXPECT_EQ(g.Juros, Money::FromDouble(1.00));
  EXPECT_EQ(g.Multa, Money::FromDouble(0.50));
  EXPECT_EQ(g.RepresentacaoNumerica, kLinhaDigitavel);
  EXPECT_EQ(g.NumeroControle, "0000000000123456");

  // The rejection's motive "123" comes from position 36. NomeCampo is compared on its first 13
  // characters because the field is wider than the name and keeps the padding.
  ASSERT_EQ(res.resRejeicaoGuia.Count(), 1);
  EXPECT_EQ(res.resRejeicaoGuia[0].CodMotivoRejeicao, 123);
  EXPECT_EQ(res.resRejeicaoGuia[0].NomeCampo.substr(0, 13), "c04_docOrigem");
}

TEST(ResultLoteGNRETest, Layout1EdgeCases) {
  // No guides at all: still read, and true.
  TTResultLote_GNRE vazio;
  // An empty resultado still reads as true, with no guides.
  vazio.Leitor.Arquivo = ResultadoLayout1("");
  EXPECT_TRUE(vazio.LerXml());
  EXPECT_EQ(vazio.resGuia.Count(), 0);

  // An amount above the 32-bit range of centavos is read whole.
  TTResultLote_GNRE grande;
  // 9999999999 whole units is 999999999900 centavos, far beyond the about 2.1 billion a signed
  // 32-bit integer holds, so the amount must be read in 64 bits.
  grande.Leitor.Arquivo = ResultadoLayout1(GuiaLayout1().Em(919, "000009999999999").Texto());
  ASSERT_TRUE(grande.LerXml());
  EXPECT_EQ(grande.resGuia[0].ValorPrincipal, Money::FromUnits(9999999999LL * 100));

  // An accented name does not shift the fields after it.
  TTResultLote_GNRE acento;
  // With the 4 extra bytes here, a reader counting bytes would shift every later field. The
  // principal still reads 123.45, so positions are counted in characters.
  acento.Leitor.Arquivo = ResultadoLayout1(GuiaLayout1().Em(32, "AÇÃO COMÉRCIO" + std::string(47, ' '), 60).Texto());
  ASSERT_TRUE(acento.LerXml());
  EXPECT_EQ(acento.resGuia[0].RazaoSocialEmitente, "AÇÃO COMÉRCIO");
  EXPECT_EQ(acento.resGuia[0].ValorPrincipal, Money::FromDouble(123.45));

  // A blank installment is no number: the reading fails.
  TTResultLote_GNRE parcela;
  // A blank installment makes LerXml throw, not return false.
  parcela.Leitor.Arquivo = ResultadoLayout1(GuiaLayout1().Em(916, "   ").Texto());
  EXPECT_THROW(parcela.LerXml(), platform::Exception);

  TTResultLote_GNRE semLote;
  // Without a TResultLote_GNRE root, LerXml returns false rather than throwing.
  semLote.Leitor.Arquivo = "<outro/>";
  EXPECT_FALSE(semLote.LerXml());
}

// Builds one layout-2.00 guia element. nossoNumero becomes the guide's NumeroControle, and
// identificadorGuia "0012345" is read as "12345", with the leading zeros dropped.
std::string GuiaXml(const std::string& itens, const std::string& nossoNumero = "1234567890123456") {
  return "<ns1:guia><ns1:situacaoGuia>0</ns1:situacaoGuia><ns1:ufFavorecida>MG</ns1:ufFavorecida>"
         "<ns1:tipoGnre>0</ns1:tipoGnre><ns1:contribuinteEmitente><ns1:identificacao><ns1:CNPJ>"
         "11222333000181</ns1:CNPJ></ns1:identificacao><ns1:razaoSocial>EMPRESA TESTE</ns1:razaoSocial>"
         "<ns1:endereco>Rua A, 1</ns1:endereco><ns1:municipio>06200</ns1:municipio><ns1:uf>MG</ns1:uf>"
         "<ns1:cep>30100000</ns1:cep></ns1:contribuinteEmitente><ns1:itensGNRE>" + itens +
         "</ns1:itensGNRE><ns1:valorGNRE>150.00</ns1:valorGNRE>"
         "<ns1:dataLimitePagamento>2026-03-10</ns1:dataLimitePagamento>"
         "<ns1:identificadorGuia>0012345</ns1:identificadorGuia>"
         "<ns1:nossoNumero>" + nossoNumero + "</ns1:nossoNumero>"
         "<ns1:linhaDigitavel>85800000001</ns1:linhaDigitavel><ns1:codigoBarras>8580000000</ns1:codigoBarras>"
         "</ns1:guia>";
}

// Type-11 and type-12 values, expected back as ValorPrincipal and ValorFECP.
const char* const kItemComPrincipal =
    "<ns1:item><ns1:receita>100099</ns1:receita><ns1:documentoOrigem tipo=\"10\">123</ns1:documentoOrigem>"
    "<ns1:dataVencimento>2026-03-10</ns1:dataVencimento><ns1:valor tipo=\"11\">100.00</ns1:valor>"
    "<ns1:valor tipo=\"12\">2.00</ns1:valor></ns1:item>";

// The versao="2.00" attribute selects the XML guide layout. pdfGuias is added only for a nonempty
// pdf, inside resultado after the guides.
std::string ResultadoLayout200(const std::string& guias, const std::string& pdf = "") {
  return "<ns1:TResultLote_GNRE xmlns:ns1=\"http://www.gnre.pe.gov.br\" versao=\"2.00\">"
         "<ns1:ambiente>1</ns1:ambiente><ns1:numeroRecibo>2600000123</ns1:numeroRecibo>"
         "<ns1:situacaoProcess><ns1:codigo>402</ns1:codigo><ns1:descricao>Processado</ns1:descricao>"
         "</ns1:situacaoProcess><ns1:resultado>" + guias +
         (pdf.empty() ? "" : "<ns1:pdfGuias>" + pdf + "</ns1:pdfGuias>") +
         "</ns1:resultado></ns1:TResultLote_GNRE>";
}

TEST(ResultLoteGNRETest, ReadsLayout200GuidesAndRebuildsTheirDocuments) {
  TTResultLote_GNRE res;
  res.Leitor.Arquivo =
      ResultadoLayout200(GuiaXml(kItemComPrincipal) + GuiaXml("<ns1:item><ns1:receita>100102</ns1:receita></ns1:item>", "99"),
                         "JVBERi0=");
  ASSERT_TRUE(res.LerXml());
  EXPECT_EQ(res.codigo, 402);
  EXPECT_EQ(res.pdfGuias, "JVBERi0=");
  ASSERT_EQ(res.resGuia.Count(), 2);
  const TGuiaCollectionItem& a = res.resGuia[0];
  EXPECT_EQ(a.Versao, ve200);
  EXPECT_EQ(a.SequencialGuia, 1);
  EXPECT_EQ(a.DocEmitente, "11222333000181");
  // An emitter identified by CNPJ gets TipoDocEmitente 2. A CPF gives 1, as the load test shows.
  EXPECT_EQ(a.TipoDocEmitente, 2);
  EXPECT_EQ(a.CodReceita, 100099);
  EXPECT_EQ(a.NumDocOrigem, "123");
  EXPECT_EQ(a.ValorPrincipal, Money::FromDouble(100.00));  // the type-11 value wins
  EXPECT_EQ(a.ValorFECP, Money::FromDouble(2.00));
  EXPECT_EQ(a.IdentificadorGuia, "12345");
  EXPECT_EQ(a.NumeroControle, "1234567890123456");
  // Each guide's XML is a standalone document: a declaration, then an outer guia with versao and
  // the default namespace around the inner guia, with the ns1 prefix gone.
  EXPECT_EQ(a.XML.substr(0, 38), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  EXPECT_NE(a.XML.find("<guia versao=\"2.00\" xmlns=\"http://www.gnre.pe.gov.br\"><guia>"),
            std::string::npos);
  EXPECT_EQ(a.XML.substr(a.XML.size() - 14), "</guia></guia>");
  // This guide's only item has no valor elements, which is why valorGNRE is used for the
  // principal.
  EXPECT_EQ(res.resGuia[1].ValorPrincipal, Money::FromDouble(150.00));  // valorGNRE kept
  EXPECT_EQ(res.resGuia[1].SequencialGuia, 2);
}

// The list is a reference into the TFiscGNRE, so gnre must be declared, and built, before lista.
class GuiasRetornoTest : public ::testing::Test {
 protected:
  std::unique_ptr<TFiscGNRE> gnre = Criar<TFiscGNRE>();
  TGuiasRetorno& lista = gnre->GuiasRetorno();
};

// A guide written from a result's XML is loaded back from a file and yields exactly one guide,
// with its fields derived again.
TEST_F(GuiasRetornoTest, SavedLayout200GuideLoadsAsOneGuide) {
  TTResultLote_GNRE res;
  res.Leitor.Arquivo = ResultadoLayout200(GuiaXml(
      "<ns1:item><ns1:receita>100099</ns1:receita><ns1:documentoOrigem tipo=\"10\">"
      "31260311222333000181550010000123451000123456</ns1:documentoOrigem>"
      "<ns1:produto>89</ns1:produto><ns1:dataVencimento>2026-03-10</ns1:dataVencimento>"
      "<ns1:valor tipo=\"21\">80.00</ns1:valor><ns1:contribuinteDestinatario><ns1:identificacao>"
      "<ns1:CPF>12345678909</ns1:CPF></ns1:identificacao><ns1:municipio>06200</ns1:municipio>"
      "</ns1:contribuinteDestinatario><ns1:camposExtras><ns1:campoExtra><ns1:codigo>1</ns1:codigo>"
      "<ns1:valor>Pedido 7</ns1:valor></ns1:campoExtra><ns1:campoExtra><ns1:codigo>2</ns1:codigo>"
      "<ns1:valor>Pedido 7</ns1:valor></ns1:campoExtra></ns1:camposExtras></ns1:item>"));
  ASSERT_TRUE(res.LerXml());
  TempDir dir;
  // Same naming as the files the service saves: the control number followed by "-guia.xml".
  const std::string arquivo = dir.Path() + "/1234567890123456-guia.xml";
  WriteFileBytes(arquivo, res.resGuia[0].XML);

  ASSERT_TRUE(lista.LoadFromFile(arquivo));
  ASSERT_EQ(lista.Count(), 1);
  const TGNRERetorno& g = lista[0].GNRE;
  EXPECT_EQ(g.valorGNRE, Money::FromDouble(150.00));
  EXPECT_EQ(g.ValorPrincipal, Money::FromDouble(80.00));  // only the ICMS value
  EXPECT_EQ(g.NumDocOrigem, "12345");                      // the key's document number
  // Product code 89 is turned into its name. An empty code gives "0", as the next test shows.
  EXPECT_EQ(g.Produto, "Outros");
  EXPECT_EQ(g.IdentificadorGuia, "12345");
  // Dates given in year-month-day form come back as dd/mm/yyyy.
  EXPECT_EQ(g.DataVencimento, "10/03/2026");
  EXPECT_EQ(g.DataLimitePagamento, "10/03/2026");
  EXPECT_EQ(g.DocDestinatario, "12345678909");
  EXPECT_EQ(g.TipoDocDestinatario, 1);
  EXPECT_EQ(g.TipoDocEmitente, 2);
  // The municipio code, together with the UF, is turned into a city name for both the emitter and
  // the recipient.
  EXPECT_EQ(g.MunicipioEmitenteNome, "Belo Horizonte");
  EXPECT_EQ(g.MunicipioDestinatarioNome, "Belo Horizonte");
  // Each kept value is prefixed by CRLF. The two campoExtra entries carry the same text, and it
  // appears once.
  EXPECT_EQ(g.InfoComplementares, "\r\nPedido 7");  // an extra value only once
}

// The principal adds the type-11 and type-12 values (70.00 + 10.00 = 80.00). A lone type-21 value
// gives 80.00, and no value gives 0. An empty produto always becomes "0".
TEST_F(GuiasRetornoTest, PrincipalOfALoadedGuide) {
  struct Caso {
    const char* nome;
    const char* valores;
    double principal;
  } casos[] = {
      {"ICMS and FECP", "<valor tipo=\"11\">70.00</valor><valor tipo=\"12\">10.00</valor>", 80.00},
      {"ICMS only", "<valor tipo=\"21\">80.00</valor>", 80.00},
      {"none", "", 0.0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Cleared per case, so the case's guide is always item 0.
    lista.Clear();
    const std::string texto = std::string("<guia versao=\"2.00\"><guia><itensGNRE><item><produto></produto>") +
                              c.valores + "</item></itensGNRE></guia></guia>";
    ASSERT_TRUE(lista.LoadFromString(texto));
    ASSERT_EQ(lista.Count(), 1);
    EXPECT_EQ(lista[0].GNRE.ValorPrincipal, Money::FromDouble(c.principal));
    EXPECT_EQ(lista[0].GNRE.Produto, "0");
  }
}

TEST_F(GuiasRetornoTest, LoadsALayout1TextGuide) {
  TempDir dir;
  const std::string arquivo = dir.Path() + "/guia.txt";
  // In Windows-1252 each accented letter is one byte, so 4 + 56 bytes keep the name field at 60
  // and the line at 1224. The reader converts the name to UTF-8.
  WriteFileBytes(arquivo, GuiaLayout1().Em(32, "A\xC7\xC3O" + std::string(56, ' ')).Texto() + "\r\n");  // Windows-1252
  ASSERT_TRUE(lista.LoadFromFile(arquivo));
  ASSERT_EQ(lista.Count(), 1);
  const TGNRERetorno& g = lista[0].GNRE;
  EXPECT_EQ(g.DocEmitente, "11222333000181");
  EXPECT_EQ(g.DocDestinatario, "12345678909");
  EXPECT_EQ(g.RazaoSocialEmitente, "AÇÃO");
  EXPECT_EQ(g.MunicipioEmitenteNome, "Belo Horizonte");
  EXPECT_EQ(g.ValorPrincipal, Money::FromDouble(123.45));

  // Nothing readable: false, and no empty guide is left to print.
  EXPECT_FALSE(lista.LoadFromString("qualquer coisa\r\n"));
  // The failed load neither removes the earlier guide nor adds an empty one.
  EXPECT_EQ(lista.Count(), 1);
  // A missing file throws instead of returning false.
  EXPECT_THROW(lista.LoadFromFile(dir.Path() + "/nao-existe.xml"), platform::Exception);
}

// Printing the whole list, printing to PDF and printing one item all throw the same message when
// no printer is linked. Building a list with a null owner throws too. The unary + turns each
// lambda into a plain function pointer, so all three share one type in the list.
TEST_F(GuiasRetornoTest, PrintingNeedsALinkedPrinter) {
  lista.Add();
  for (auto imprimir : {+[](TGuiasRetorno& l) { l.Imprimir(); }, +[](TGuiasRetorno& l) { l.ImprimirPDF(); },
                        +[](TGuiasRetorno& l) { l[0].Imprimir(); }}) {
    try {
      imprimir(lista);
      ADD_FAILURE() << "no exception";
    } catch (const platform::Exception& e) {
      EXPECT_STREQ(e.what(), "Componente GNREGuia não associado.");
    }
  }
  EXPECT_THROW(TGuiasRetorno(nullptr), platform::Exception);
}

}  // namespace
}  // namespace quenlo
