/*
 * Covers three reply helpers. XmlRespostaComDeclaracao puts a UTF-8 declaration before a reply
 * whose opening does not already state UTF-8. GravaXmlResposta passes a reply through that helper,
 * writes it to a file named from the time and a filtered protocol in the given folder, and returns
 * the path. XmlIndentado indents a reply and returns text it cannot parse as it came.
 */
#include "app/resposta_xml.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/error.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using platform::DateTime;
using testing::ReadFileBytes;
using testing::TempDir;

// The declaration put before any text whose own opening does not state UTF-8.
constexpr const char* kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// A replaced declaration is removed up to its "?>", and what follows is kept, so "\r\n<a/>"
// survives. Empty text becomes the declaration alone.
TEST(RespostaXmlTest, DeclarationIsKeptOnlyWhenItAlreadySaysUtf8) {
  const struct {
    const char* name;
    std::string text;
    std::string saved;
  } cases[] = {
      {"utf-8 declaration kept", "<?xml version=\"1.0\" encoding=\"utf-8\"?><a>ç</a>",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?><a>ç</a>"},
      {"any case", "<?XML VERSION='1.0' ENCODING='UTF-8'?><a/>", "<?XML VERSION='1.0' ENCODING='UTF-8'?><a/>"},
      {"other encoding replaced", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>x</a>",
       std::string(kDecl) + "<a>x</a>"},
      {"declaration without encoding replaced", "<?xml version=\"1.0\"?>\r\n<a/>", std::string(kDecl) + "\r\n<a/>"},
      {"no declaration", "<retConsLote><b>1</b></retConsLote>",
       std::string(kDecl) + "<retConsLote><b>1</b></retConsLote>"},
      {"utf-8 before encoding does not count", "<a x=\"utf-8\" encoding=\"1\"/>",
       std::string(kDecl) + "<a x=\"utf-8\" encoding=\"1\"/>"},
      // Only the first 50 characters are looked at.
      {"encoding beyond 50 characters", "<a>0123456789012345678901234567890123456789</a><b encoding=\"utf-8\"/>",
       std::string(kDecl) + "<a>0123456789012345678901234567890123456789</a><b encoding=\"utf-8\"/>"},
      {"empty", "", std::string(kDecl)},
  };
  for (const auto& c : cases) EXPECT_EQ(XmlRespostaComDeclaracao(c.text), c.saved) << c.name;
}

// The stamp is year to second taken from agora, and its milliseconds (321) do not appear. The name
// is stamp, "_", protocol, "-", kind and ".xml".
TEST(RespostaXmlTest, SavedFileNameBytesAndReplacement) {
  TempDir dir;
  const DateTime agora = DateTime::Encode(2026, 3, 7, 9, 5, 4, 321);
  const std::string reply = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ret><prot>135</prot></ret>";

  const std::string caminho = GravaXmlResposta(dir.Path(), "135260000123456", "ret-lote", reply, agora);
  EXPECT_EQ(caminho, dir / "20260307090504_135260000123456-ret-lote.xml");
  // The reply already declares UTF-8, so its bytes are written as given.
  EXPECT_EQ(ReadFileBytes(caminho), reply);  // no line break added

  // A second save in the same second replaces the file, shorter or not.
  EXPECT_EQ(GravaXmlResposta(dir.Path() + "/", "135260000123456", "ret-lote", "<a/>", agora), caminho);
  // The second reply had no declaration, so kDecl was put before it. The old, longer contents
  // leave nothing behind.
  EXPECT_EQ(ReadFileBytes(caminho), std::string(kDecl) + "<a/>");
}

TEST(RespostaXmlTest, RemoteProtocolCannotLeaveTheFolder) {
  TempDir dir;
  std::filesystem::create_directory(dir / "xml");
  const DateTime agora = DateTime::Encode(2026, 3, 7, 9, 5, 4);
  const struct {
    const char* protocolo;
    const char* nome;
  } cases[] = {
      {"../../etc/passwd", "20260307090504_....etcpasswd-ret.xml"},
      {"..", "20260307090504_-ret.xml"},
      {"12 34\r\n/\\:*?\"<>|", "20260307090504_1234-ret.xml"},
      {"ABC-12_3.4", "20260307090504_ABC-12_3.4-ret.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.protocolo);
    const std::string caminho = GravaXmlResposta(dir / "xml", c.protocolo, "ret", "<a/>", agora);
    EXPECT_EQ(caminho, dir / "xml/" + c.nome);
    EXPECT_TRUE(std::filesystem::exists(caminho));
  }
  // One regular file per case anywhere under dir shows that no write landed outside "xml".
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) files += entry.is_regular_file();
  EXPECT_EQ(files, std::size(cases));
}

// The folder is not created. Writing into a missing folder raises platform::Exception.
TEST(RespostaXmlTest, UnwritableFolderRaises) {
  TempDir dir;
  EXPECT_THROW(GravaXmlResposta(dir / "missing", "1", "ret", "<a/>", DateTime::Encode(2026, 1, 1)),
               platform::Exception);
}

TEST(RespostaXmlTest, IndentedViewOfTheReply) {
  // Each element goes on its own line with two spaces per level, and the text ends with a newline.
  EXPECT_EQ(XmlIndentado("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ret><a>1</a><b x=\"2\"/></ret>"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ret>\n  <a>1</a>\n  <b x=\"2\"/>\n</ret>\n");
  // Unclosed markup is returned unchanged instead of raising.
  EXPECT_EQ(XmlIndentado("<ret><a>não fechado</ret>"), "<ret><a>não fechado</ret>");
}

}  // namespace
}  // namespace quenlo
