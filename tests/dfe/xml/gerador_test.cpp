/*
 * Exercises the XML writer TGerador and the value type TFiscVariant whose text it writes. Each
 * test builds a fresh TGerador and sets any options through Opcoes() before writing. It writes
 * groups with wGrupo in open-then-close order and fields with wCampo or the CNPJ/CPF helpers. It
 * then compares ArquivoFormatoXML and ListaDeAlertas exactly, so one stray byte or alert fails the
 * test. Alerts do not stop output: in these cases only a negative occurrence, an empty optional
 * value or SomenteValidar leaves the text out. The last tests cover saving to disk, the
 * fixed-layout TXT records filled from group attributes and field values, and the conversions of
 * TFiscVariant.
 */
#include "dfe/xml/gerador.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/text/datetime.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using platform::DateTime;

// One wCampo call and its exact results. ocorrencias 1 marks a required field and 0 an optional
// one, which is left out when empty or zero; -1 writes nothing and raises no alert even when the
// value is too long.
struct CampoCase {
  const char* name;
  TFiscTipoCampo tipo;
  int min, max, ocorrencias;
  TFiscVariant valor;
  std::string xml;                  // exact output
  std::vector<std::string> alertas;  // exact alert lines
  // Applied to the options before the write. Null keeps the defaults, under which accents are
  // removed, decimals use a point and an empty required element is written as <x/>.
  void (*ajuste)(TGeradorOpcoes&) = nullptr;
};

// Alert lines have the form TAG:<open groups> ID:<id>/<tag>(<description>) - <message>. With no
// group open, an empty id, tag x and description Desc, that gives this prefix.
const std::string kAlertPrefix = "TAG: ID:/x(Desc) - ";

// Lengths are checked on the text after accents are removed and blanks collapsed, so Ação fits a
// maximum of 4 as Acao. tcNumStr and tcInt left-pad with zeros up to min: 123456789 with min 10
// becomes 0123456789, and 100 with min 6 becomes 000100. An integer that does not parse, or needs
// more than 32 bits, is written as 0 without an alert, while tcInt64 keeps 4294967296.
std::vector<CampoCase> CampoCases() {
  // Decimal types round to their fixed places and alert only when the value truly has more places:
  // 0.1 + 0.2 writes 0.30 silently, while 1.234 and 0.0000001 alert. SuprimirDecimais drops .00
  // from whole values only. A zero DateTime counts as no value, and tcHor uses only the clock of a
  // 1899-12-30 value. The too-long tcDe2 alert quotes the plain value 123, although 123.00 is
  // written.
  return {
      {"str_fits", tcStr, 1, 5, 1, "abc", "<x>abc</x>", {}},
      {"str_too_long_still_written", tcStr, 1, 5, 1, "abcdef", "<x>abcdef</x>",
       {kAlertPrefix + "Tamanho maior que o máximo permitido [abcdef]."}},
      {"str_too_short", tcStr, 3, 5, 0, "ab", "<x>ab</x>",
       {kAlertPrefix + "Tamanho menor que o mínimo permitido [ab]."}},
      {"str_required_empty", tcStr, 1, 5, 1, "  ", "<x/>", {kAlertPrefix + "Nenhum valor informado."}},
      {"str_required_empty_pair", tcStr, 1, 5, 1, "", "<x></x>",
       {kAlertPrefix + "Nenhum valor informado."},
       [](TGeradorOpcoes& o) { o.TagVaziaNoFormatoResumido = false; }},
      {"str_optional_empty", tcStr, 1, 5, 0, "", "", {}},
      {"str_negative_occurrence", tcStr, 1, 2, -1, "abcdef", "", {}},
      {"str_escaped", tcStr, 1, 60, 1, "Tom & Jerry <b>", "<x>Tom &amp; Jerry &lt;b&gt;</x>", {}},
      {"str_accents_removed", tcStr, 1, 60, 1, "Ação  Çé", "<x>Acao Ce</x>", {}},
      {"str_accents_kept", tcStr, 1, 60, 1, "Ação", "<x>Ação</x>", {},
       [](TGeradorOpcoes& o) { o.RetirarAcentos = false; }},
      {"str_length_in_characters", tcStr, 1, 4, 1, "Ação", "<x>Acao</x>", {}},
      {"numstr_padded", tcNumStr, 10, 14, 1, "123456789", "<x>0123456789</x>", {}},
      {"esp_not_digits", tcEsp, 1, 5, 1, "12a", "<x>12a</x>", {kAlertPrefix + "Conteúdo inválido."}},
      {"int_padded", tcInt, 6, 6, 1, 100, "<x>000100</x>", {}},
      {"int_zero_optional", tcInt, 1, 6, 0, 0, "", {}},
      {"int_zero_required", tcInt, 3, 6, 1, 0, "<x>000</x>", {}},
      {"int_unreadable", tcInt, 1, 6, 1, "12x", "<x>0</x>", {}},
      {"int_beyond_32_bits", tcInt, 1, 12, 1, "4294967296", "<x>0</x>", {}},
      {"int64_wide", tcInt64, 1, 12, 1, "4294967296", "<x>4294967296</x>", {}},
      {"de2_point", tcDe2, 1, 15, 1, 1234.5, "<x>1234.50</x>", {}},
      {"de2_comma", tcDe2, 1, 15, 1, 1234.5, "<x>1234,50</x>", {},
       [](TGeradorOpcoes& o) { o.DecimalChar = ','; }},
      {"de2_suppressed_whole", tcDe2, 1, 15, 1, 10.0, "<x>10</x>", {},
       [](TGeradorOpcoes& o) { o.SuprimirDecimais = true; }},
      {"de2_suppressed_fraction", tcDe2, 1, 15, 1, 10.5, "<x>10.50</x>", {},
       [](TGeradorOpcoes& o) { o.SuprimirDecimais = true; }},
      {"de2_excess_decimals", tcDe2, 1, 15, 1, 1.234, "<x>1.23</x>",
       {kAlertPrefix + "Numero máximo de casas decimais permitidas 2."}},
      {"de2_sum_is_exact", tcDe2, 1, 15, 1, 0.1 + 0.2, "<x>0.30</x>", {}},
      {"de2_common_amount", tcDe2, 1, 15, 1, 12.34, "<x>12.34</x>", {}},
      {"de2_tiny_excess", tcDe2, 1, 15, 1, 0.0000001, "<x>0.00</x>",
       {kAlertPrefix + "Numero máximo de casas decimais permitidas 2."}},
      {"de2_too_long_counts_separator", tcDe2, 1, 4, 1, 123.0, "<x>123.00</x>",
       {kAlertPrefix + "Tamanho maior que o máximo permitido [123]."}},
      {"de2_zero_optional", tcDe2, 1, 15, 0, 0.0, "", {}},
      {"de2_text_value", tcDe2, 1, 15, 1, "7,5", "<x>7.50</x>", {}},
      {"de7_has_seven_decimals", tcDe7, 1, 15, 1, 1.5, "<x>1.5000000</x>", {}},
      {"de10", tcDe10, 1, 15, 1, 0.25, "<x>0.2500000000</x>", {}},
      {"dat", tcDat, 10, 10, 1, DateTime::Encode(2024, 3, 5), "<x>2024-03-05</x>", {}},
      {"dat_zero_required", tcDat, 10, 10, 1, DateTime(), "<x/>", {kAlertPrefix + "Nenhum valor informado."}},
      {"dat_zero_optional", tcDat, 10, 10, 0, DateTime(), "", {}},
      {"dathor", tcDatHor, 19, 19, 1, DateTime::Encode(2024, 3, 5, 7, 8, 9), "<x>2024-03-05T07:08:09</x>", {}},
      {"dathorcfe", tcDatHorCFe, 14, 14, 1, DateTime::Encode(2024, 3, 5, 7, 8, 9), "<x>20240305070809</x>", {}},
      {"datvcto", tcDatVcto, 10, 10, 1, DateTime::Encode(2024, 12, 31), "<x>31/12/2024</x>", {}},
      {"hor", tcHor, 8, 8, 1, DateTime::Encode(1899, 12, 30, 13, 5, 0), "<x>13:05:00</x>", {}},
      {"boolstr", tcBoolStr, 1, 5, 1, true, "<x>true</x>", {}},
      {"bool_writes_empty_pair", tcBool, 0, 5, 1, true, "<x></x>", {}},
  };
}

// Each case gets its own TGerador, so output and alerts from earlier cases never leak into the
// comparison; SCOPED_TRACE names the failing case.
TEST(GeradorWCampo, FormatsChecksAndWrites) {
  for (const CampoCase& c : CampoCases()) {
    SCOPED_TRACE(c.name);
    TGerador g;
    if (c.ajuste) c.ajuste(g.Opcoes());
    // Arguments run type, id, tag, min, max, occurrences, value, description; the empty id and the
    // Desc description are what kAlertPrefix shows.
    g.wCampo(c.tipo, "", "x", c.min, c.max, c.ocorrencias, c.valor, "Desc");
    EXPECT_EQ(g.ArquivoFormatoXML, c.xml);
    EXPECT_EQ(g.ListaDeAlertas, c.alertas);
  }
}

TEST(GeradorWCampo, AttributeIndentAndValidateOnly) {
  TGerador g;
  // The trailing text is copied into the opening tag after the name. An empty value with min 0
  // still yields a self-closed element with its attribute and no alert.
  g.wCampo(tcStr, "", "x", 0, 5, 1, "a", "", true, "id=\"1\"");
  g.wCampo(tcStr, "", "y", 0, 5, 1, "", "", true, "id=\"2\"");
  EXPECT_EQ(g.ArquivoFormatoXML, "<x id=\"1\">a</x><y id=\"2\"/>");

  TGerador ind;
  // With indentation on, each nesting level adds three spaces and every tag line ends in CRLF.
  // Closing the group must bring FNivelIdentacao back to 0.
  ind.Opcoes().IdentarXML = true;
  ind.wGrupo("g");
  ind.wCampo(tcStr, "", "y", 0, 5, 1, "", "", true, "id=\"2\"");
  ind.wGrupo("/g");
  EXPECT_EQ(ind.ArquivoFormatoXML, "<g>\r\n   <y/>\r\n</g>\r\n");
  EXPECT_EQ(ind.Opcoes().FNivelIdentacao, 0);

  TGerador v;
  v.Opcoes().SomenteValidar = true;
  // SomenteValidar runs the checks without writing: the empty required value still records its one
  // alert.
  v.wCampo(tcStr, "", "x", 1, 5, 1, "");
  EXPECT_EQ(v.ArquivoFormatoXML, "");
  EXPECT_EQ(v.ListaDeAlertas.size(), 1u);
}

TEST(GeradorWGrupo, GroupPathInAlertsAndPrefix) {
  TGerador g;
  // Prefixo is put before every element name, groups and fields, opening and closing alike, but
  // not before the attributes.
  g.Prefixo = "ns1:";
  g.wGrupo("TLote_GNRE xmlns=\"http://x\"");
  g.wGrupo("guias");
  g.wCampo(tcStr, "c02", "receita", 6, 6, 1, "1234567");
  g.wGrupo("/guias");
  // Written after /guias, so its alert path has lost the <ns1:guias> entry that the first alert
  // carried.
  g.wCampo(tcStr, "c03", "uf", 2, 2, 1, "");
  g.wGrupo("/TLote_GNRE");
  EXPECT_EQ(g.ArquivoFormatoXML,
            "<ns1:TLote_GNRE xmlns=\"http://x\"><ns1:guias><ns1:receita>1234567</ns1:receita>"
            "</ns1:guias><ns1:uf/></ns1:TLote_GNRE>");
  ASSERT_EQ(g.ListaDeAlertas.size(), 2u);
  EXPECT_EQ(g.ListaDeAlertas[0],
            "TAG:<ns1:TLote_GNRE xmlns=\"http://x\"><ns1:guias> ID:c02/ns1:receita() - "
            "Tamanho maior que o máximo permitido [1234567].");
  // The group opened with attributes keeps its entry after its closing tag.
  EXPECT_EQ(g.ListaDeAlertas[1],
            "TAG:<ns1:TLote_GNRE xmlns=\"http://x\"> ID:c03/ns1:uf() - Nenhum valor informado.");
  EXPECT_EQ(g.TagNivel(), "<ns1:TLote_GNRE xmlns=\"http://x\">");
}

TEST(GeradorWGrupo, ClosingDetCutsPathAtFirstDet) {
  TGerador g;
  g.wGrupo("infNFe");
  // The path entry keeps its attributes as written. Closing /det cuts the path at its first <det
  // entry, leaving <infNFe>.
  g.wGrupo("det nItem=\"1\"");
  g.wGrupo("prod");
  g.wGrupo("/prod");
  g.wGrupo("/det");
  EXPECT_EQ(g.TagNivel(), "<infNFe>");
  g.wGrupo("/infNFe");
  EXPECT_EQ(g.TagNivel(), "");
}

TEST(GeradorWGrupo, SelfClosedGroupLeavesLevelAndPath) {
  TGerador g;
  g.Opcoes().IdentarXML = true;
  g.wGrupo("a");
  // A name ending in / writes a self-closed element at the current indentation without raising the
  // level or adding a path entry. /a then closes at level 0 with an empty path.
  g.wGrupo("b/");
  g.wGrupo("/a");
  EXPECT_EQ(g.ArquivoFormatoXML, "<a>\r\n   <b/>\r\n</a>\r\n");
  EXPECT_EQ(g.Opcoes().FNivelIdentacao, 0);
  EXPECT_EQ(g.TagNivel(), "");
}

TEST(GeradorCNPJCPF, ChoosesElementAndChecks) {
  struct Case {
    const char* valor;
    // obrigatorio makes an empty value required. With zeros set, an empty required value is
    // written as fourteen zeros; with it cleared, a twelve-digit value is written as given.
    bool obrigatorio, zeros;
    std::string xml;
    std::vector<std::string> alertas;
  };
  // Punctuation is stripped and the digit count picks the element: 11 digits write CPF and 14
  // write CNPJ. Invalid content is still written, with an alert under the id of the chosen element
  // (a for CNPJ, b for CPF). The twelve-digit case adds a second alert under the joined id a-b and
  // tag CNPJ-CPF.
  const std::vector<Case> cases = {
      {"529.982.247-25", true, true, "<CPF>52998224725</CPF>", {}},
      {"11.222.333/0001-81", true, true, "<CNPJ>11222333000181</CNPJ>", {}},
      {"", true, true, "<CNPJ>00000000000000</CNPJ>",
       {"TAG: ID:a/CNPJ(CNPJ) - Conteúdo inválido."}},
      {"", false, true, "", {}},
      {"123456789012", true, false, "<CNPJ>123456789012</CNPJ>",
       {"TAG: ID:a/CNPJ(CNPJ) - Conteúdo inválido.",
        "TAG: ID:a-b/CNPJ-CPF(CNPJ/CPF) - Conteúdo inválido."}},
      {"52998224726", true, true, "<CPF>52998224726</CPF>", {"TAG: ID:b/CPF(CPF) - Conteúdo inválido."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.valor);
    TGerador g;
    // Arguments are the CNPJ id, the CPF id, the value and the two flags.
    g.wCampoCNPJCPF("a", "b", c.valor, c.obrigatorio, c.zeros);
    EXPECT_EQ(g.ArquivoFormatoXML, c.xml);
    EXPECT_EQ(g.ListaDeAlertas, c.alertas);
  }
}

TEST(GeradorCNPJCPF, ForeignCountryWritesEmptyElement) {
  TGerador g;
  // As the test name states, 249 marks a foreign country: the CNPJ element is then written empty
  // and raises no alert, while 1058 writes the digits. The short CPF is still written and alerts
  // twice, size before content.
  g.wCampoCNPJ("a", "11222333000181", 1058, true);
  g.wCampoCNPJ("a", "11222333000181", 249, true);
  g.wCampoCPF("b", "123", 1058, true);
  EXPECT_EQ(g.ArquivoFormatoXML, "<CNPJ>11222333000181</CNPJ><CNPJ/><CPF>123</CPF>");
  EXPECT_EQ(g.ListaDeAlertas,
            (std::vector<std::string>{
                "TAG: ID:b/CPF(CPF) - Tamanho menor que o mínimo permitido [123].",
                "TAG: ID:b/CPF(CPF) - Conteúdo inválido."}));
}

TEST(GeradorSalvarArquivo, WritesAndReportsFailure) {
  testing::TempDir dir;
  TGerador g;
  g.wTexto("<a/>");
  // wTexto appends raw text. Saving writes it followed by one newline and returns true.
  EXPECT_TRUE(g.SalvarArquivo(dir / "out.xml"));
  EXPECT_EQ(testing::ReadFileBytes(dir / "out.xml"), "<a/>\n");
  // A folder that does not exist is reported by returning false, not by raising.
  EXPECT_FALSE(g.SalvarArquivo(dir / "missing-folder/out.xml"));
}

TEST(GeradorTxt, LayoutFieldsFilledAndRecordsAdjusted) {
  TGerador g;
  // Each layout row is <ID> followed by the record text, with its fields named. They are filled
  // from the current group's attributes (versao) and from later wCampo values (y); a named field
  // that is never written (id) stays empty. Row B is never selected and does not appear.
  g.LayoutArquivoTXT = {"<A>ABC|versao\xC2\xA8|id\xC2\xA8", "<B>B|x\xC2\xA8", "<C>C01|y\xC2\xA8|^ID^"};
  // The second argument picks the layout row for the record that this group starts.
  g.wGrupo("infNFe versao=\"2.00\"", "A");
  g.wGrupo("ide", "C");
  g.wCampo(tcStr, "", "y", 0, 5, 1, "v");
  // Fills each ^ID^ placeholder with the given key; each record ends with a lone CR.
  g.gtAjustarRegistros("NFe1");
  EXPECT_EQ(g.ArquivoFormatoTXT, "ABc|2.00|\rC01|v|NFe1\r");
}

}  // namespace
}  // namespace quenlo

namespace quenlo {
namespace {

// AsString prints doubles in their shortest decimal form without an exponent: 0.1 + 0.2 gives 0.3,
// and 1e20 gives all 21 digits. Booleans print as True and dates as dd/mm/yyyy. TryAsDouble
// accepts a decimal comma and returns nullopt on text it cannot read. AsDateTime accepts ISO or
// dd/mm/yyyy text and raises platform::Exception otherwise.
TEST(FiscVariant, ConversionsUsedByTheWriter) {
  EXPECT_EQ(TFiscVariant(12LL).AsString(), "12");
  EXPECT_EQ(TFiscVariant(std::string_view("ab")).AsString(), "ab");
  EXPECT_EQ(TFiscVariant(std::string("cd")).AsString(), "cd");
  EXPECT_EQ(TFiscVariant(7u).AsString(), "7");
  EXPECT_EQ(TFiscVariant(0.1 + 0.2).AsString(), "0.3");
  EXPECT_EQ(TFiscVariant(1e-7).AsString(), "0.0000001");
  EXPECT_EQ(TFiscVariant(-1234.5f).AsString(), "-1234.5");
  EXPECT_EQ(TFiscVariant(1e20).AsString(), "100000000000000000000");
  EXPECT_EQ(TFiscVariant(true).AsString(), "True");
  EXPECT_EQ(TFiscVariant(platform::DateTime::Encode(2024, 1, 2)).AsString(), "02/01/2024");
  EXPECT_EQ(TFiscVariant().AsString(), "");
  EXPECT_EQ(TFiscVariant("1,5").TryAsDouble(), 1.5);
  EXPECT_EQ(TFiscVariant("x").TryAsDouble(), std::nullopt);
  EXPECT_EQ(TFiscVariant("2024-01-02").AsDateTime(), platform::DateTime::Encode(2024, 1, 2));
  EXPECT_EQ(TFiscVariant("02/01/2024").AsDateTime(), platform::DateTime::Encode(2024, 1, 2));
  EXPECT_THROW(TFiscVariant("soon").AsDateTime(), platform::Exception);
}

}  // namespace
}  // namespace quenlo
