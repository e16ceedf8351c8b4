/*
 * Tests the INI form of a guide. GerarGNReIni writes the record as sections with CRLF line ends,
 * and LerArqIni reads INI text, or a path to an INI file, back into the record. The list's
 * GerarIni and LoadFromIni do the same for the whole list. The cases cover decimal marks, date
 * separators, missing sections and keys, numbering of extra fields, escapes, arguments that are
 * neither text nor a file, the file's code page, and values holding line breaks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/error.h"
#include "platform/text/cp1252.h"
#include "services/gnre/gnre_exception.h"
#include "services/gnre/guias.h"
#include "tests/services/gnre/componente_gnre_teste.h"
#include "tests/services/gnre/guia_exemplo.h"
#include "tests/support/message_of.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using testing::MessageOf;
using testing::PreencherGuiaExemplo;
using testing::Reais;

// Puts a '\r' before every '\n', so "a\nb" becomes "a\r\nb". This lets expected text written with
// \n match the generator's CRLF output.
std::string Crlf(std::string texto) {
  std::string saida;
  for (char c : texto) {
    if (c == '\n') saida += '\r';
    saida += c;
  }
  return saida;
}

// gtest builds a new fixture for each test, so every test starts with an empty list. Nova appends
// a guide to it and hands back a reference.
class GuiaIniTest : public ::testing::Test {
 protected:
  Guia& Nova() { return *t.guias.Add(); }
  testing::GuiasTeste t;
};

// Fields the sample leaves unset still appear, as 0 or empty (convenio=, TotalFECP=0). Dates are
// dd/mm/yyyy, and the sections come in a fixed order ending with the extra fields.
TEST_F(GuiaIniTest, GuideAsIniTextWithoutBlankLines) {
  Guia& guia = Nova();
  PreencherGuiaExemplo(guia.GNRE());
  EXPECT_EQ(guia.GerarGNReIni(), Crlf(
      "[Emitente]\n"
      "tipo=1\n"
      "IE=032141840\n"
      "id=11222333000181\n"
      "RazaoSocial=EMPRESA TESTE LTDA\n"
      "Endereco=RUA A, 10\n"
      "Cidade=11606\n"
      "UF=PE\n"
      "Cep=50000000\n"
      "Telefone=8133334444\n"
      "[Complemento]\n"
      "IdentificadorGuia=123\n"
      "tipoDocOrigem=10\n"
      "DocOrigem=12345\n"
      "detalhamentoReceita=0\n"
      "produto=0\n"
      "[Referencia]\n"
      "tipoGNRe=0\n"
      "convenio=\n"
      "receita=100099\n"
      "ufFavorecida=PE\n"
      "dataVencimento=15/03/2026\n"
      "dataPagamento=10/03/2026\n"
      "referenciaAno=2026\n"
      "referenciaMes=03\n"
      "referenciaParcela=1\n"
      "referenciaPeriodo=0\n"
      "ValorTotal=150,5\n"
      "ValorPrincipal=100\n"
      "ValorFECP=10\n"
      "TotalFECP=0\n"
      "MultaFECP=0\n"
      "JurosFECP=0\n"
      "AtualMonetFECP=0\n"
      "MultaICMS=1,5\n"
      "JurosICMS=0\n"
      "AtualMonetICMS=0\n"
      "[Destinatario]\n"
      "tipo=2\n"
      "ie=\n"
      "id=52998224725\n"
      "razaosocial=JOAO DA SILVA\n"
      "cidade=04106\n"
      "[CampoExtra1]\n"
      "codigo=17\n"
      "tipo=T\n"
      "valor=NF 123\n"));
  // With a single guide, the list's INI is exactly that guide's INI.
  EXPECT_EQ(t.guias.GerarIni(), guia.GerarGNReIni());
}

// Ten and more extra fields carry on with two-digit section numbers.
TEST_F(GuiaIniTest, IniTextReadsBackIntoTheSameGuide) {
  Guia& original = Nova();
  TGNRE& g = original.GNRE();
  PreencherGuiaExemplo(g);
  // These fields are changed from their sample values so the round trip covers more than the
  // defaults.
  g.tipoGNRE = tgMultiplosDoc;
  g.c25_detalhamentoReceita = 42;
  g.c26_produto = 7;
  g.c15_convenio = "ICMS 10/2020";
  g.c36_inscricaoEstadualDestinatario = "1234567";
  // The time part has to survive the round trip, because the read-back value is compared for
  // equality.
  g.c14_dataVencimento = platform::DateTime::Encode(2026, 3, 15, 10, 30, 5);
  g.TotalFECP = Reais(1234.5678);
  g.AtualMonetFECP = Reais(0.01);
  // Adds codes 2 to 11 after the sample's one field, for 11 fields in all. The section for field n
  // then holds codigo=n for n from 2 to 11.
  for (int i = 2; i <= 11; ++i)
    g.camposExtras.Add()->CampoExtra() = {i, "N", "valor " + std::to_string(i)};

  const std::string ini = original.GerarGNReIni();
  EXPECT_NE(ini.find("[CampoExtra11]\r\ncodigo=11\r\n"), std::string::npos);
  Guia& lida = Nova();
  ASSERT_TRUE(lida.LerArqIni(ini));
  // Generating again from the record that was read must reproduce the text byte for byte.
  EXPECT_EQ(lida.GerarGNReIni(), ini);
  const TGNRE& l = lida.GNRE();
  EXPECT_EQ(l.c14_dataVencimento, g.c14_dataVencimento);
  // Four decimal places are kept: 1234.5678 comes back unchanged.
  EXPECT_EQ(l.TotalFECP, Reais(1234.5678));
  EXPECT_EQ(l.tipoGNRE, tgMultiplosDoc);
  ASSERT_EQ(l.camposExtras.Count(), 11u);
  // Index 10 is the eleventh field, the last one the loop added.
  EXPECT_EQ(l.camposExtras.Items(10)->CampoExtra().valor, "valor 11");
  // Reading also generates the guide's XML.
  EXPECT_EQ(lida.XMLOriginal().rfind("<TDadosGNRE><c01_UfFavorecida>PE", 0), 0u);
}

// Amounts are counted in ten-thousandths, so "12,5" gives 125000. Half a unit, "0,00005", rounds
// up to 1. Text that cannot be read, and empty text, give 0 without throwing.
TEST_F(GuiaIniTest, AmountsTakeEitherDecimalMark) {
  struct Caso {
    const char* texto;
    std::int64_t unidades;
  };
  const Caso casos[] = {
      {"1.234,56", 12345600}, {"1,234.56", 12345600}, {"12,5", 125000},
      {"12.5", 125000},       {"0,00005", 1},         {"abc", 0},
      {"", 0},                {"-3,5", -35000},
      // Only the last mark counts: the others are dropped, not read as thousands.
      {"1.000.000", 10000000},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    Guia& guia = Nova();
    guia.LerArqIni(std::string("[Referencia]\nValorPrincipal=") + c.texto + "\n");
    EXPECT_EQ(guia.GNRE().c06_valorPrincipal.units, c.unidades);
  }
}

// Slash, dash and dot all work as separators, and a time may follow the date. "0" and empty text
// give the default DateTime.
TEST_F(GuiaIniTest, DatesTakeAnyOfTheThreeSeparators) {
  struct Caso {
    const char* texto;
    platform::DateTime data;
  };
  const Caso casos[] = {
      {"15/03/2026", platform::DateTime::Encode(2026, 3, 15)},
      {"15-03-2026", platform::DateTime::Encode(2026, 3, 15)},
      {"15.03.2026", platform::DateTime::Encode(2026, 3, 15)},
      {"15/03/2026 10:30", platform::DateTime::Encode(2026, 3, 15, 10, 30)},
      {"0", platform::DateTime{}},
      {"", platform::DateTime{}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    Guia& guia = Nova();
    guia.LerArqIni(std::string("[Referencia]\ndataPagamento=") + c.texto + "\n");
    EXPECT_EQ(guia.GNRE().c33_dataPagamento, c.data);
  }

  // An impossible day, year-first order or a word must throw platform::Exception.
  for (const char* ruim : {"31/02/2026", "2026-03-15", "amanha"}) {
    SCOPED_TRACE(ruim);
    Guia& guia = Nova();
    EXPECT_THROW(guia.LerArqIni(std::string("[Emitente]\nUF=BA\n[Referencia]\nreceita=100099\n"
                                            "dataVencimento=") + ruim + "\n"),
                 platform::Exception);
    // Reading is not rolled back: keys read before the bad date keep their values.
    EXPECT_EQ(guia.GNRE().c20_ufEnderecoEmitente, "BA");
    EXPECT_EQ(guia.GNRE().c02_receita, 100099);
  }
}

// Each case starts from the preset values set in the loop below, so it can show which fields a
// read keeps and which it resets.
TEST_F(GuiaIniTest, MissingSectionsAndKeys) {
  struct Caso {
    const char* nome;
    const char* ini;
    std::function<void(const TGNRE&)> verificar;
  };
  const Caso casos[] = {
      {"no Referencia section keeps the revenue", "[Emitente]\nUF=SP\n",
       [](const TGNRE& g) {
         // With no Referencia section, the revenue and parcel keep their preset values. DocOrigem
         // still becomes "0", unlike the empty value given when Complemento lacks the key.
         EXPECT_EQ(g.c02_receita, 555555);
         EXPECT_EQ(g.referencia.parcela, 9);
         EXPECT_EQ(g.c04_docOrigem, "0");
       }},
      {"Referencia without a parcel gives parcel 1", "[Referencia]\nreceita=100048\n",
       [](const TGNRE& g) {
         EXPECT_EQ(g.c02_receita, 100048);
         // When the section is present, a missing parcel becomes 1 and the kind defaults to
         // tgSimples.
         EXPECT_EQ(g.referencia.parcela, 1);
         EXPECT_EQ(g.tipoGNRE, tgSimples);
       }},
      {"Complemento without DocOrigem empties it", "[Complemento]\nproduto=12\n",
       [](const TGNRE& g) {
         EXPECT_EQ(g.c04_docOrigem, "");
         EXPECT_EQ(g.c26_produto, 12);
       }},
      {"a missing identification or name stays empty",
       "[Emitente]\ntipo=1\n[Destinatario]\ntipo=2\n",
       [](const TGNRE& g) {
         EXPECT_EQ(g.c03_idContribuinteEmitente, "");
         EXPECT_EQ(g.c16_razaoSocialEmitente, "");
         EXPECT_EQ(g.c35_idContribuinteDestinatario, "");
         EXPECT_EQ(g.c37_razaoSocialDestinatario, "");
         EXPECT_EQ(g.c34_tipoIdentificacaoDestinatario, 2);
       }},
      {"extra fields stop at FIM",
       "[CampoExtra1]\ncodigo=1\ntipo=T\nvalor=a\n[CampoExtra2]\ncodigo=x2\nvalor=b\n"
       "[CampoExtra3]\ncodigo=FIM\nvalor=c\n[CampoExtra4]\ncodigo=4\n",
       [](const TGNRE& g) {
         // FIM in codigo ends the list. A non-numeric code such as "x2" does not end it; it reads
         // as 0.
         ASSERT_EQ(g.camposExtras.Count(), 2u);
         EXPECT_EQ(g.camposExtras.Items(0)->CampoExtra().tipo, "T");
         EXPECT_EQ(g.camposExtras.Items(1)->CampoExtra().codigo, 0);
         EXPECT_EQ(g.camposExtras.Items(1)->CampoExtra().valor, "b");
       }},
      {"extra fields stop at the first gap",
       "[CampoExtra1]\ncodigo=1\n[CampoExtra3]\ncodigo=3\n",
       [](const TGNRE& g) { EXPECT_EQ(g.camposExtras.Count(), 1u); }},
      {"one unnumbered extra field", "[CampoExtra]\ncodigo=88\ntipo=D\nvalor=2026-01-01\n",
       [](const TGNRE& g) {
         ASSERT_EQ(g.camposExtras.Count(), 1u);
         EXPECT_EQ(g.camposExtras.Items(0)->CampoExtra().codigo, 88);
         EXPECT_EQ(g.camposExtras.Items(0)->CampoExtra().valor, "2026-01-01");
       }},
      {"numbered sections win over the unnumbered one",
       "[CampoExtra]\ncodigo=88\n[CampoExtra1]\ncodigo=1\n",
       [](const TGNRE& g) {
         // The unnumbered section is ignored when [CampoExtra1] exists.
         ASSERT_EQ(g.camposExtras.Count(), 1u);
         EXPECT_EQ(g.camposExtras.Items(0)->CampoExtra().codigo, 1);
       }},
      {"escaped characters", "[Emitente]\nRazaoSocial=A\\x26B \\xC7IA\\x4\n",
       [](const TGNRE& g) { EXPECT_EQ(g.c16_razaoSocialEmitente, "A&B ÇIA\\x4"); }},
      {"kind of guide", "[Referencia]\ntipoGNRe=2\n",
       [](const TGNRE& g) { EXPECT_EQ(g.tipoGNRE, tgMultiplasReceitas); }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Guia& guia = Nova();
    // These presets sit in the record before reading, so each case shows whether a missing key
    // keeps or resets them.
    guia.GNRE().c02_receita = 555555;
    guia.GNRE().referencia.parcela = 9;
    guia.GNRE().camposExtras.Add()->CampoExtra().codigo = 99;  // always replaced
    // Every case must read without failing.
    ASSERT_TRUE(guia.LerArqIni(c.ini));
    c.verificar(guia.GNRE());
  }
}

// None of these arguments looks like INI text or names an existing file: a leading space before
// the bracket, empty or blank text, and 255 letters. All get the same message.
TEST_F(GuiaIniTest, ArgumentsThatAreNeitherIniTextNorAFile) {
  const std::string invalida = "String INI informada não é válida.";
  for (const std::string& arg : {std::string("<TDadosGNRE/>"), std::string("{\"a\": 1}"),
                                 std::string(" [Emitente] "), std::string(""),
                                 std::string("   "), std::string(255, 'a')}) {
    SCOPED_TRACE(arg);
    EXPECT_EQ(MessageOf<platform::Exception>([&] { Nova().LerArqIni(arg); }), invalida);
  }
  // This argument is reported as a missing file, unlike the ones above.
  EXPECT_EQ(MessageOf<platform::Exception>([&] { Nova().LerArqIni("/nao/existe.ini"); }),
            "Arquivo: /nao/existe.ini não encontrado.");
}

// The file is written in upper case and opened in lower case, so the lookup has to ignore case.
// Its Windows-1252 bytes must come back as UTF-8.
TEST_F(GuiaIniTest, IniFileInTheSystemCodePage) {
  testing::TempDir dir;
  testing::WriteFileBytes(dir / "GUIA.INI",
                          platform::Utf8ToCp1252("[Emitente]\r\nRazaoSocial=AÇÚCAR SÃO JOÃO\r\n"
                                                 "[Referencia]\r\nreceita=100099\r\n"));
  ASSERT_TRUE(t.guias.LoadFromIni(dir / "guia.ini"));
  ASSERT_EQ(t.guias.Count(), 1u);
  EXPECT_EQ(t.guias.Items(0)->GNRE().c16_razaoSocialEmitente, "AÇÚCAR SÃO JOÃO");
  EXPECT_EQ(t.guias.Items(0)->GNRE().c02_receita, 100099);
}

// Written as is, this value would open a new [Referencia] section and change the revenue when read
// back, so generating throws instead.
TEST_F(GuiaIniTest, ValueWithALineBreakIsNotWritten) {
  Guia& guia = Nova();
  guia.GNRE().c18_enderecoEmitente = "RUA A\r\n[Referencia]\r\nreceita=1";
  EXPECT_THROW(guia.GerarGNReIni(), EFiscGNREException);
}

}  // namespace
}  // namespace quenlo
