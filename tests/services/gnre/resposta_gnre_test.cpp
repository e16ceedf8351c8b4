// Reply texts of the GNRE services: the element taken whatever its prefix,
// the encoding fallback, and names from a reply made safe as file names.
#include <gtest/gtest.h>

#include "services/gnre/resposta_gnre.h"

namespace quenlo {
namespace {

TEST(RespostaGNRETest, ExtractsTheElementWithAnyPrefix) {
  struct Caso {
    const char* texto;
    const char* esperado;
  } casos[] = {
      {"<s:Body><gnreRespostaMsg xmlns=\"x\">abc</gnreRespostaMsg></s:Body>", "abc"},
      {"<s:Body><ns2:gnreRespostaMsg>abc</ns2:gnreRespostaMsg></s:Body>", "abc"},
      {"<gnreRespostaMsgX>no</gnreRespostaMsgX><gnreRespostaMsg>sim</gnreRespostaMsg>", "sim"},
      {"<a>gnreRespostaMsg</a>", ""},
      {"<gnreRespostaMsg/>", ""},
      {"<gnreRespostaMsg>sem fim", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(ExtrairConteudoElemento(c.texto, "gnreRespostaMsg"), c.esperado) << c.texto;
}

TEST(RespostaGNRETest, DecodesEntitiesAndFallsBackToWindows1252) {
  EXPECT_EQ(TextoRespostaGNRE("<r>&lt;a&gt;ação</r>", "r"), "<a>ação");
  EXPECT_EQ(TextoRespostaGNRE("<r>a\xE7\xE3o</r>", "r"), "ação");
}

TEST(RespostaGNRETest, ReplyNamesCannotLeaveTheFolder) {
  struct Caso {
    const char* nome;
    const char* seguro;
  } casos[] = {
      {"1234567890123456", "1234567890123456"},
      {"../../etc/passwd", ".._.._etc_passwd"},
      {"..", "_"},
      {"a\\b", "a_b"},
  };
  for (const auto& c : casos) EXPECT_EQ(NomeArquivoSeguro(c.nome), c.seguro) << c.nome;
}

}  // namespace
}  // namespace quenlo
