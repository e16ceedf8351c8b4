/*
 * Tests the text-search reader TLeitor, which works on plain strings rather than a parsed tree.
 * Arquivo holds the whole message, and rExtrai copies the nth occurrence of a group into Grupo and
 * returns it. rCampo and rAtributo then search Grupo by tag name and convert the text by field
 * type. Tests set Grupo directly when only field reading is under test. GroupStore and
 * GroupRestore keep a stack of Grupo values, and CarregarArquivo fills Arquivo from a file or a
 * stream.
 */
#include "dfe/xml/leitor.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/error.h"
#include "platform/text/datetime.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using platform::DateTime;

// A batch-result reply as the GNRE service writes it, with prefixed elements.
const char* const kRetorno =
    "<ns1:TResultLote_GNRE xmlns:ns1=\"http://www.gnre.pe.gov.br\">"
    "<ns1:ambiente>2</ns1:ambiente><ns1:numeroRecibo>1234567890</ns1:numeroRecibo>"
    "<ns1:situacaoProcess><ns1:codigo>603</ns1:codigo>"
    "<ns1:descricao>Processado &amp; conclu&iacute;do &#x263A; &#233;</ns1:descricao>"
    "</ns1:situacaoProcess>"
    "<ns1:resultado>"
    "<ns1:guia><ns1:situacaoGuia>0</ns1:situacaoGuia><ns1:valor>10,50</ns1:valor></ns1:guia>"
    "<ns1:guia><ns1:situacaoGuia>1</ns1:situacaoGuia><ns1:valor>1.234,56</ns1:valor>"
    "<ns1:dataVencimento>2024-02-30</ns1:dataVencimento></ns1:guia>"
    "<ns1:guia><ns1:situacaoGuia>2</ns1:situacaoGuia></ns1:guia>"
    "</ns1:resultado></ns1:TResultLote_GNRE>";

TEST(Leitor, ReadsPrefixedReplyLevelByLevel) {
  TLeitor l;
  l.Arquivo = kRetorno;
  // Tag names match with their prefix and without regard to case, as the upper-case
  // NS1:NUMERORECIBO shows.
  ASSERT_FALSE(l.rExtrai(1, "ns1:TResultLote_GNRE").empty());
  EXPECT_EQ(l.rCampo(tcInt, "ns1:ambiente").AsInt64(), 2);
  EXPECT_EQ(l.rCampo(tcStr, "NS1:NUMERORECIBO").AsString(), "1234567890");
  ASSERT_FALSE(l.rExtrai(2, "ns1:situacaoProcess").empty());
  // tcStr decodes named entities and hex or decimal numeric entities into UTF-8; tcEsp returns the
  // text exactly as stored.
  EXPECT_EQ(l.rCampo(tcStr, "ns1:descricao").AsString(), "Processado & concluído ☺ é");
  EXPECT_EQ(l.rCampo(tcEsp, "ns1:descricao").AsString(),
            "Processado &amp; conclu&iacute;do &#x263A; &#233;");

  // resultado is found although Grupo now holds only situacaoProcess, so extraction does not
  // search inside the previous group.
  ASSERT_FALSE(l.rExtrai(2, "ns1:resultado").empty());
  // The last argument counts occurrences from 1.
  const std::string second = l.rExtrai(3, "ns1:guia", "", 2);
  EXPECT_EQ(second,
            "<ns1:guia><ns1:situacaoGuia>1</ns1:situacaoGuia><ns1:valor>1.234,56</ns1:valor>"
            "<ns1:dataVencimento>2024-02-30</ns1:dataVencimento></ns1:guia>");
  EXPECT_EQ(l.rCampo(tcInt, "ns1:situacaoGuia").AsInt64(), 1);
  // A comma makes the dot a thousands separator, so 1.234,56 reads as 1234.56.
  EXPECT_DOUBLE_EQ(l.rCampo(tcDe2, "ns1:valor").AsDouble(), 1234.56);
  // An impossible date raises instead of reading as zero.
  EXPECT_THROW(l.rCampo(tcDat, "ns1:dataVencimento"), platform::Exception);

  EXPECT_EQ(l.rExtrai(3, "ns1:guia", "", 3), "<ns1:guia><ns1:situacaoGuia>2</ns1:situacaoGuia></ns1:guia>");
  // Past the last occurrence the result is empty, and Grupo is cleared too.
  EXPECT_EQ(l.rExtrai(3, "ns1:guia", "", 4), "");
  EXPECT_EQ(l.Grupo, "");
}

TEST(Leitor, ExtractsNthGroupOfPlainTags) {
  TLeitor l;
  l.Arquivo = "<lote><guia>1</guia><guia>2</guia><guia>3</guia></lote>";
  EXPECT_EQ(l.rExtrai(1, "guia", "", 2), "<guia>2</guia>");
  // Each call counts from the start of Arquivo, so asking for 1 after 2 still gives the first
  // guia.
  EXPECT_EQ(l.rExtrai(1, "guia", "", 1), "<guia>1</guia>");
  // A group without its closing tag is not a group.
  l.Arquivo = "<lote><guia>1";
  EXPECT_EQ(l.rExtrai(1, "guia"), "");
}

// parada names a stop tag. When it occurs before the field, the field reads as empty; when it
// occurs after, it has no effect.
struct CampoCase {
  const char* name;
  std::string grupo;
  TFiscTipoCampo tipo;
  const char* tag;
  const char* parada;
  TFiscVariant esperado;
};

// A closing tag of the field before its opening tag also makes the field read as empty. Integers
// keep only their digits (12a3 gives 123) and read as 0 when empty or beyond 64 bits; unreadable
// decimals read as 0.0. An ISO time drops its offset and keeps the clock as written, and time-only
// types land on 1899-12-30. Unknown or malformed entities stay as written, and decoding takes a
// single pass: &amp;lt; gives &lt; and &nbsp; becomes a space.
TEST(Leitor, FieldConversions) {
  const std::vector<CampoCase> cases = {
      {"case_insensitive", "<ret><cStat>100</cStat></ret>", tcStr, "CSTAT", "", "100"},
      {"with_attribute", "<ret><cStat a=\"1\">100</cStat></ret>", tcStr, "cStat", "", "100"},
      {"stop_tag_before_field", "<ret><x/><infProt><cStat>100</cStat></infProt></ret>", tcStr,
       "cStat", "infProt", ""},
      {"stop_tag_after_field", "<ret><cStat>100</cStat><infProt/></ret>", tcStr, "cStat",
       "infProt", "100"},
      {"closing_tag_before_field", "<a></x><x>5</x>", tcStr, "x", "", ""},
      {"start_past_closing_tag", "</b><b>2</b>", tcStr, "b", "zz", ""},
      {"missing", "<ret/>", tcStr, "cStat", "", ""},
      {"int_digits_only", "<n> 12a3 </n>", tcInt, "n", "", std::int64_t{123}},
      {"int_empty", "<n></n>", tcInt, "n", "", std::int64_t{0}},
      {"int_overflow", "<n>99999999999999999999</n>", tcInt64, "n", "", std::int64_t{0}},
      {"de2_comma", "<v>1.234,56</v>", tcDe2, "v", "", 1234.56},
      {"de2_point", "<v>12.5</v>", tcDe2, "v", "", 12.5},
      {"de2_garbage", "<v>abc</v>", tcDe2, "v", "", 0.0},
      {"dat", "<d>2024-12-31</d>", tcDat, "d", "", DateTime::Encode(2024, 12, 31)},
      {"dat_empty", "<d></d>", tcDat, "d", "", DateTime()},
      {"dathor_iso", "<d>2024-12-31T10:20:30-03:00</d>", tcDatHor, "d", "",
       DateTime::Encode(2024, 12, 31, 10, 20, 30)},
      {"dathor_br", "<d>31/12/2024 10:20:30</d>", tcDatHor, "d", "",
       DateTime::Encode(2024, 12, 31, 10, 20, 30)},
      {"dathor_no_seconds", "<d>2024-12-31T10:20</d>", tcDatHor, "d", "",
       DateTime::Encode(2024, 12, 31, 10, 20, 0)},
      {"datvcto", "<d>31/12/2024</d>", tcDatVcto, "d", "", DateTime::Encode(2024, 12, 31)},
      {"datbol", "<d>31122024</d>", tcDatBol, "d", "", DateTime::Encode(2024, 12, 31)},
      {"datcfe", "<d>20241231</d>", tcDatCFe, "d", "", DateTime::Encode(2024, 12, 31)},
      {"hor", "<h>10:20:30</h>", tcHor, "h", "", DateTime::Encode(1899, 12, 30, 10, 20, 30)},
      {"horcfe", "<h>102030</h>", tcHorCFe, "h", "", DateTime::Encode(1899, 12, 30, 10, 20, 30)},
      {"unknown_entity_kept", "<s>a &bogus; &#; &#xZZ; b</s>", tcStr, "s", "",
       "a &bogus; &#; &#xZZ; b"},
      {"entities_single_pass", "<s>&amp;lt; &nbsp;&Ccedil;</s>", tcStr, "s", "", "&lt;  Ç"},
  };
  for (const CampoCase& c : cases) {
    SCOPED_TRACE(c.name);
    TLeitor l;
    // Grupo is set directly, without rExtrai.
    l.Grupo = c.grupo;
    EXPECT_EQ(l.rCampo(c.tipo, c.tag, c.parada), c.esperado);
  }
}

TEST(Leitor, FieldErrorsRaise) {
  TLeitor l;
  // Impossible dates and times raise, as does a slash date in the wrong shape for tcDatVcto.
  l.Grupo = "<d>2024-02-30</d><h>25:00:00</h><b>true</b><x>12/34/56</x>";
  EXPECT_THROW(l.rCampo(tcDat, "d"), platform::Exception);
  EXPECT_THROW(l.rCampo(tcHor, "h"), platform::Exception);
  EXPECT_THROW(l.rCampo(tcDatVcto, "x"), platform::Exception);
  try {
    // rCampo does not read tcBool at all. Even true raises, with a message that names the tag and
    // quotes the raw content.
    l.rCampo(tcBool, "b");
    FAIL() << "tcBool must raise";
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "Tag <b> com conteúdo inválido. true");
  }
}

TEST(Leitor, Attributes) {
  struct Case {
    std::string grupo;
    const char* atributo;
    const char* tag;
    std::string esperado;
  };
  // Either quote style is accepted, and blanks around = and inside the value are trimmed. The tag
  // argument may be a bare name or a <b fragment that selects which element's attribute is read,
  // and the attribute name may carry its own =. Entities are decoded except inside CDATA, whose
  // content comes back raw. An unquoted or absent value reads as empty.
  const std::vector<Case> cases = {
      {"<TConsLote_GNRE versao=\"2.00\">", "versao", "TConsLote_GNRE", "2.00"},
      {"<TConsLote_GNRE versao='2.00'>", "versao", "TConsLote_GNRE", "2.00"},
      {"<TConsLote_GNRE versao = \" 2.00 \">", "versao", "", "2.00"},
      {"<a versao=\"1\"><b versao=\"2\">", "versao", "<b", "2"},
      {"<a Id=\"x&amp;y&#x41;&lt;\">", "Id=", "", "x&yA<"},
      {"<a Id=\"<![CDATA[a&amp;b]]>\">", "Id", "", "a&amp;b"},
      {"<a Id=\"\">", "Id", "", ""},
      {"<a Id=x>", "Id", "", ""},
      {"<a>", "Id", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grupo);
    TLeitor l;
    l.Grupo = c.grupo;
    EXPECT_EQ(l.rAtributo(c.atributo, c.tag).AsString(), c.esperado);
  }
}

TEST(Leitor, CnpjCpfGroupStackAndFiles) {
  TLeitor l;
  l.Arquivo = "<e><CNPJ> </CNPJ><CPF>123</CPF></e>";
  l.Grupo = l.Arquivo;
  // A CNPJ holding only blanks counts as absent, so the CPF is returned.
  EXPECT_EQ(l.rCampoCNPJCPF(), "123");

  l.GroupStore();
  l.Grupo = "x";
  l.GroupStore();
  l.Grupo = "y";
  // With false, the top of the stack is restored but kept. The next two plain restores therefore
  // pop x and then the first stored Arquivo.
  l.GroupRestore(false);
  EXPECT_EQ(l.Grupo, "x");
  l.GroupRestore();
  l.GroupRestore();
  EXPECT_EQ(l.Grupo, l.Arquivo);
  // Restoring from an empty stack leaves Grupo unchanged.
  l.GroupRestore();
  EXPECT_EQ(l.Grupo, l.Arquivo);

  // PosLast gives the 1-based position of the last occurrence, or 0 when there is none: the second
  // ab starts at index 4, hence 5.
  EXPECT_EQ(TLeitor::PosLast("ab", "xabyab"), 5);
  EXPECT_EQ(TLeitor::PosLast("q", "xab"), 0);

  testing::TempDir dir;
  testing::WriteFileBytes(dir / "in.xml", "<a>1</a>\r\n<b>2</b>");
  ASSERT_TRUE(l.CarregarArquivo(dir / "in.xml"));
  // Loading turns CRLF into LF and ends the last line with a newline. A missing file returns
  // false, and a stream is read the same way.
  EXPECT_EQ(l.Arquivo, "<a>1</a>\n<b>2</b>\n");
  EXPECT_FALSE(l.CarregarArquivo(dir / "absent.xml"));
  std::istringstream s("<c/>");
  ASSERT_TRUE(l.CarregarArquivo(s));
  EXPECT_EQ(l.Arquivo, "<c/>\n");
}

}  // namespace
}  // namespace quenlo
