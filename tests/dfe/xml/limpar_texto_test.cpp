/*
 * Checks two text filters side by side on the same input: LimparTextoXml prepares text for writing
 * into XML, and LimparConteudoXml cleans text read from it. Both can collapse blanks, remove
 * accents, blank control characters, replace or drop line breaks, and trim. Only the writer
 * escapes the five XML special characters and turns characters outside its code page into ?.
 */
#include "dfe/xml/limpar_texto.h"

#include <gtest/gtest.h>

namespace quenlo {
namespace {

// espacos collapses runs of blanks. acentos removes accents and also blanks tabs and any non-ASCII
// character left. quebra replaces every CR, LF or CRLF, but only when substituir is set.
struct FiltroCase {
  const char* name;
  std::string texto;
  bool espacos, acentos;
  std::string quebra;
  bool substituir;
  std::string xml;       // LimparTextoXml
  std::string conteudo;  // LimparConteudoXml
};

TEST(LimparTexto, WriterAndReaderFilters) {
  const std::vector<FiltroCase> cases = {
      {"accents", "Ação É ñ", true, true, "", true, "Acao E n", "Acao E n"},
      {"accents_kept", "Ação", true, false, "", true, "Ação", "Ação"},
      {"letter_table_oddities", "×Ø÷ßÿÞðþ", true, true, "", true, "x0/Bybob", "x0/Bybob"},
      {"escaping", "a & <b> \"c\" 'd'", true, true, "", true,
       "a &amp; &lt;b&gt; &quot;c&quot; &#39;d&#39;", "a & <b> \"c\" 'd'"},
      {"backspace_is_blank", "a\bb", true, true, "", true, "a b", "a b"},
      {"backspace_is_blank_without_accent_removal", "a\bb\x01" "c", true, false, "", true, "a b c",
       "a b c"},
      {"tab_blank_with_accent_removal", "a\tb", true, true, "", true, "a b", "a b"},
      {"tab_kept_otherwise", "a\tb", true, false, "", true, "a\tb", "a\tb"},
      {"outside_code_page_becomes_question_mark", "ő€", true, false, "", true, "?€", "ő€"},
      {"outside_ascii_blank_with_accent_removal", "a€b", true, true, "", true, "a b", "a b"},
      {"blanks_collapsed", "a    b", true, true, "", true, "a b", "a b"},
      {"blanks_kept", "a    b", false, true, "", true, "a    b", "a    b"},
      {"line_breaks_replaced", "a\r\nb\rc\nd", true, true, ";", true, "a;b;c;d", "a;b;c;d"},
      {"line_breaks_removed", "a\r\nb\rc", true, true, "", true, "abc", "abc"},
      {"line_breaks_normalised", "a\r\nb\rc", true, true, "\n", true, "a\nb\nc", "a\nb\nc"},
      {"line_breaks_untouched", "a\r\nb", true, true, ";", false, "a\r\nb", "a\r\nb"},
      {"trimmed", " \r\n a \x01", true, false, "\n", true, "a", "a"},
      {"blank_only", " \r\n ", true, true, ";", true, "", ""},
  };
  for (const FiltroCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LimparTextoXml(c.espacos, c.texto, c.acentos, c.quebra, c.substituir), c.xml);
    EXPECT_EQ(LimparConteudoXml(c.espacos, c.texto, c.acentos, c.quebra, c.substituir), c.conteudo);
  }
}

}  // namespace
}  // namespace quenlo
