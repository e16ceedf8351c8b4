/*
 * Exercises the pipe-separated name:value text of TFiscANeConfigParams and the text helpers of the
 * ANe enums. In these tests SetAsString appends only lines it has not seen, storing each pair as
 * name=value, and AsString gives back the last text set, trimmed. Name lookups ignore surrounding
 * blanks, and value matching ignores case and finds a value contained in the stored one.
 */
#include "services/ane/fisc_ane_config_params.h"

#include <gtest/gtest.h>

#include "services/ane/ane_enums.h"

namespace quenlo {
namespace {

TEST(FiscANeConfigParams, ReadsNamesAndValuesFromThePipeText) {
  TFiscANeConfigParams params;
  params.SetAsString("a:1|b:2");
  EXPECT_EQ(params.ValorParametro("a"), "1");
  EXPECT_EQ(params.ValorParametro("b"), "2");
  EXPECT_TRUE(params.TemParametro("  b  "));
  EXPECT_TRUE(params.ParamTemValor("a", "1"));
  EXPECT_FALSE(params.TemParametro("c"));
  EXPECT_EQ(params.ValorParametro("c"), "");

  // The same text again changes nothing; a new one is appended.
  params.SetAsString("a:1|b:2");
  // Two lines remain, not four, because repeating the same text added nothing.
  EXPECT_EQ(params.Linhas().size(), 2u);
  params.SetAsString(" c:x ");
  // The trimmed text is returned, while Linhas keeps all three pairs.
  EXPECT_EQ(params.AsString(), "c:x");
  EXPECT_EQ(params.Linhas(), (std::vector<std::string>{"a=1", "b=2", "c=x"}));
}

TEST(FiscANeConfigParams, ValueMatchIgnoresCaseAndLooksInside) {
  TFiscANeConfigParams params;
  params.SetAsString("Modo:Producao,TESTE|Vazio:");
  EXPECT_TRUE(params.ParamTemValor("modo", "teste"));
  EXPECT_TRUE(params.ParamTemValor("Modo", "PRODUCAO"));
  EXPECT_FALSE(params.ParamTemValor("Modo", "homologacao"));
  EXPECT_FALSE(params.ParamTemValor("Ausente", "x"));
  // A name with nothing after the colon still counts as present, with an empty value.
  EXPECT_TRUE(params.TemParametro("Vazio"));
  EXPECT_EQ(params.ValorParametro("Vazio"), "");
}

TEST(AneEnums, TextsNameTheEndpointSections) {
  struct Caso {
    TSeguradora seguradora;
    const char* texto;
  };
  for (const Caso& c : {Caso{segNenhum, "Nenhum"}, Caso{segATM, "ATM"}, Caso{segELT, "ELT"},
                        Caso{segPortoSeguro, "PortoSeguro"}})
    EXPECT_EQ(TextoDaSeguradora(c.seguradora), c.texto);
  EXPECT_EQ(TextoDaVersaoANe(TVersaoANe::ve200), "2.00");
}

}  // namespace
}  // namespace quenlo
