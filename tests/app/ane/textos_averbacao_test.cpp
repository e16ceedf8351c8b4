/*
 * Tests the text helpers used by the ANE flow. They cover date-times and numbers formatted for the
 * user, text files decoded by their byte-order mark with every line ending in CR LF, the multipart
 * form's choice of boundary, and the cookie store kept per origin. The file test reuses one
 * temporary folder and overwrites the same file for each case.
 */
#include "app/ane/textos_averbacao.h"

#include <gtest/gtest.h>

#include "app/ane/cookies_portal.h"
#include "app/ane/formulario_multipart.h"
#include "platform/error.h"
#include "tests/support/temp_dir.h"

namespace quenlo::testing {
namespace {

TEST(TextosAverbacao, DateTimesAndNumbersAsTheUserReadsThem) {
  EXPECT_EQ(DataHoraComoTexto(platform::DateTime::Encode(2026, 3, 5, 7, 8, 9)), "05/03/2026 07:08:09");
  // A date without a time prints only the day, and a default DateTime prints as an empty string.
  EXPECT_EQ(DataHoraComoTexto(platform::DateTime::Encode(2026, 3, 5)), "05/03/2026");
  EXPECT_EQ(DataHoraComoTexto(platform::DateTime{}), "");

  const struct {
    double valor;
    const char* texto;
  } numeros[] = {{1234.5, "1234,5"}, {100, "100"}, {0.1, "0,1"}, {15432.1, "15432,1"},
                 {-2.25, "-2,25"},   {0, "0"},     {123456789012.3456, "123456789012,346"}};
  // Numbers use a comma as the decimal separator, with no grouping and no trailing zeros. The last
  // case keeps 15 significant digits: 12 integer digits plus 3 decimals, so 123456789012.3456
  // rounds to 123456789012,346.
  for (const auto& n : numeros) EXPECT_EQ(NumeroGeralComoTexto(n.valor), n.texto) << n.valor;
}

// Without a mark, valid UTF-8 bytes are kept and other bytes read as Windows-1252. Each line, the
// last one included, ends in CR LF, and a lone CR or LF becomes CR LF.
TEST(TextosAverbacao, TextFileIsReadByItsMarkAndGetsCrLfLines) {
  const struct {
    const char* nome;
    std::string bytes;
    std::string texto;
  } casos[] = {
      {"Windows-1252, LF", "<a>\n<b>a\xE7\xE3o</b>", "<a>\r\n<b>ação</b>\r\n"},
      {"UTF-8 without mark is kept", "<a>\n<b>a\xC3\xA7\xC3\xA3o</b>", "<a>\r\n<b>ação</b>\r\n"},
      {"UTF-8 mark, CR LF kept", "\xEF\xBB\xBF<a>\xC3\xA7</a>\r\n", "<a>ç</a>\r\n"},
      {"UTF-16 LE mark, CR alone", std::string("\xFF\xFE<\0a\0>\0\r\0\xE7\0", 12), "<a>\r\nç\r\n"},
      {"UTF-16 BE mark", std::string("\xFE\xFF\0x", 4), "x\r\n"},
      {"empty", "", ""},
      {"blank line kept", "a\n\nb", "a\r\n\r\nb\r\n"},
  };
  TempDir pasta;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    WriteFileBytes(pasta / "doc.xml", caso.bytes);
    EXPECT_EQ(LeArquivoTextoComoLinhas(pasta / "doc.xml"), caso.texto);
  }
  // A missing file throws rather than giving empty text.
  EXPECT_THROW(LeArquivoTextoComoLinhas(pasta / "nenhum.xml"), platform::Exception);
}

TEST(FormularioMultipart, BoundaryNeverOccursInsideAPart) {
  TFormularioMultipart formulario;
  const std::string boundary = formulario.Boundary();
  formulario.AddFormField("campo", "antes " + boundary + " depois");
  // A field value that contains the current boundary makes the form pick a new one, and both
  // ContentType and Corpo use that new boundary.
  EXPECT_NE(formulario.Boundary(), boundary);
  EXPECT_EQ(formulario.ContentType(), "multipart/form-data; boundary=" + formulario.Boundary());
  const std::string corpo = formulario.Corpo();
  EXPECT_EQ(corpo, "--" + formulario.Boundary() +
                       "\r\nContent-Disposition: form-data; name=\"campo\"\r\nContent-Type: text/plain; "
                       "charset=utf-8\r\n\r\nantes " + boundary + " depois\r\n--" + formulario.Boundary() + "--\r\n");
}

// Header names match case-insensitively, and text after the first ';' is dropped. A later cookie
// with the same name replaces the value but keeps its first position. Origins compare with the
// host in lower case.
TEST(CookiesPortal, FirstCookieAndHeaderPerOrigin) {
  TCookiesPortal cookies;
  EXPECT_EQ(cookies.Primeiro(), nullptr);
  cookies.AddRespostaHeaders({"HTTP/1.1 200 OK", "set-cookie: portal[ses]=A1; path=/; HttpOnly",
                              "Content-Type: text/html", "Set-Cookie: lang=pt", "Set-Cookie: portal[ses]=B2"},
                             "https://portal.example");
  ASSERT_NE(cookies.Primeiro(), nullptr);
  EXPECT_EQ(cookies.Primeiro()->nome, "portal[ses]");
  EXPECT_EQ(cookies.Primeiro()->texto, "portal[ses]=B2");
  EXPECT_EQ(cookies.HeaderCookie("https://PORTAL.example"), "portal[ses]=B2; lang=pt");
  EXPECT_EQ(cookies.HeaderCookie("https://outro.example"), "");
  // Scheme, lower-cased host and port are kept, while the path and the query are dropped.
  EXPECT_EQ(OrigemDaUrl("https://Portal.Example:8443/php/conn.php?x=1"), "https://portal.example:8443");
}

}  // namespace
}  // namespace quenlo::testing
