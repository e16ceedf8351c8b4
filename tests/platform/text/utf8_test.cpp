#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace quenlo::platform {
namespace {

// Valid UTF-8 is kept byte for byte; anything else is read as Windows-1252
// as a whole, so one stray byte never leaves half a text encoded twice.
TEST(Utf8OrCp1252, KeepsValidUtf8AndReadsAnythingElseAsWindows1252) {
  const struct {
    const char* nome;
    std::string bytes;
    std::string texto;
  } casos[] = {
      {"ASCII", "<CTe/>", "<CTe/>"},
      {"UTF-8 accents", "<x>S\xC3\xA3o Jo\xC3\xA3o \xE2\x82\xAC</x>", "<x>São João €</x>"},
      {"UTF-8 four-byte character", "\xF0\x9F\x9A\x9A", "\xF0\x9F\x9A\x9A"},
      {"Windows-1252 accents", "<x>S\xE3o Jo\xE3o \x80</x>", "<x>São João €</x>"},
      {"UTF-8 then one Windows-1252 byte", "\xC3\xA7 \xE7", "Ã§ ç"},
      {"sequence cut at the end", "a\xC3", "aÃ"},
      {"overlong form", "\xC0\xAF", "À¯"},
      {"overlong three-byte form", "\xE0\x80\xAF", "à€¯"},
      {"surrogate half", "\xED\xA0\x80", "í\xC2\xA0€"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "ô\xC2\x90€€"},
      {"empty", "", ""},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(Utf8OrCp1252ToUtf8(caso.bytes), caso.texto) << caso.nome;
    EXPECT_EQ(IsValidUtf8(caso.bytes), caso.bytes == caso.texto) << caso.nome;
  }
}

}  // namespace
}  // namespace quenlo::platform
