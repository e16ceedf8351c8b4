/*
 * Tests the enumeration helpers. CodigoParaAmbiente reports success through its bool
 * out-parameter, and the reverse helpers give the codes. The generic table functions map texts to
 * values through two parallel arrays, ignoring case and keeping the last match. A DFe exception
 * built from a composed message keeps it intact when caught at the platform base class.
 */
#include <gtest/gtest.h>

#include <array>

#include "dfe/enum_conversion.h"
#include "dfe/exceptions.h"

namespace quenlo {
namespace {

TEST(EnumConversion, EnvironmentCodes) {
  struct Case {
    const char* code;
    TFiscTipoAmbiente value;
    bool ok;
  } cases[] = {{"1", taProducao, true}, {"2", taHomologacao, true}, {"3", taProducao, false},
               {"", taProducao, false}, {"P", taProducao, false}};
  for (const auto& c : cases) {
    // ok starts as the opposite of the expected result, which proves the call writes it on both
    // success and failure.
    bool ok = !c.ok;
    EXPECT_EQ(CodigoParaAmbiente(ok, c.code), c.value) << c.code;
    EXPECT_EQ(ok, c.ok) << c.code;
  }
  EXPECT_EQ(AmbienteParaCodigo(taHomologacao), "2");
  EXPECT_EQ(TipoEmissaoParaCodigo(teOffLine), "9");
  EXPECT_EQ(TipoEmissaoParaCodigo(teNormal), "1");
}

TEST(EnumConversion, GenericTablesIgnoreCaseAndTheLastMatchWins) {
  enum Kind { kA, kB, kC };
  constexpr std::array<std::string_view, 3> texts = {"abc", "x", "ABC"};
  constexpr std::array<Kind, 3> values = {kA, kB, kC};
  bool ok = false;
  // "Abc" matches both "abc" and "ABC", and kC comes back, so the scan keeps the last match.
  EXPECT_EQ(TextoParaEnumerado<Kind>(ok, "Abc", texts, values), kC);
  EXPECT_TRUE(ok);
  // With no match, ok is false and kA is returned.
  EXPECT_EQ(TextoParaEnumerado<Kind>(ok, "zz", texts, values), kA);
  EXPECT_FALSE(ok);
  constexpr std::array<Kind, 2> short_values = {kB, kB};
  constexpr std::array<std::string_view, 2> short_texts = {"first", "second"};
  // Both texts map to kB, and "second" wins, so the reverse lookup also keeps the last match. A
  // value absent from the table gives "".
  EXPECT_EQ(EnumeradoParaTexto<Kind>(kB, short_texts, short_values), "second");
  EXPECT_EQ(EnumeradoParaTexto<Kind>(kC, short_texts, short_values), "");
}

TEST(Exceptions, OneFamilyCaughtAtItsBaseWithTheMessageKept) {
  try {
    // The message from CreateDef becomes a TimeOut exception. The catch at the platform base
    // proves the whole family shares it, and the dynamic_cast proves the object is still an
    // EFiscDFeException.
    throw EFiscDFeExceptionTimeOut(EFiscDFeException::CreateDef("a\r\nb", 0).what());
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "a\r\nb");
    EXPECT_NE(dynamic_cast<const EFiscDFeException*>(&e), nullptr);
  }
}

}  // namespace
}  // namespace quenlo
