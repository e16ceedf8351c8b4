// The weighted-sum arithmetic on its own: multiplier cycles and formulas.
#include <gtest/gtest.h>

#include "dfe/xml/calc_digito.h"
#include "dfe/xml/validador_gtin.h"
#include "dfe/xml/validador_rotinas.h"

namespace quenlo {
namespace {

// Digits are weighted from the right, with the multiplier climbing from inicial to final and
// wrapping back. A nonzero atual within range starts the cycle there; one outside it starts at
// inicial. frModulo11 gives 11 minus the sum mod 11, or 0 when that is 10 or 11: 16 mod 11 is 5,
// so the digit is 6. frModulo10 with 2 and 1 alternates the weights, adds the digit sums of the
// products and gives 10 minus the remainder. frModulo10PIS gives 11 minus the sum mod 11, or 0
// above 9.
TEST(CalcDigito, MultiplierCyclesAndFormulas) {
  struct Caso {
    const char* documento;
    int inicial, final, atual;
    TFiscCalcDigFormula formula;
    int soma, modulo, digito;
    const char* derivacao;
  } casos[] = {
      {"123", 2, 9, 0, frModulo11, 16, 5, 6, "3x2 + 2x3 + 1x4"},
      {"11", 2, 9, 5, frModulo11, 11, 0, 0, "current multiplier 5: 1x5 + 1x6"},
      {"11", 2, 9, 1, frModulo11, 5, 5, 6, "1 is outside 2..9: starts at 2"},
      {"111111111", 2, 9, 0, frModulo11, 46, 2, 9, "2..9 then 2 again: 44 + 2"},
      {"10", 2, 9, 0, frModulo11, 3, 3, 8, "0x2 + 1x3"},
      {"1", 2, 9, 0, frModulo11, 2, 2, 9, ""},
      {"10000000000", 2, 9, 0, frModulo11, 4, 4, 7, "the 11th from the right cycles back to 4"},
      {"7992739871", 2, 1, 0, frModulo10, 67, 7, 3,
       "descending 2,1,2,1 with digit sums: the Luhn digit of 79927398713"},
      {"1205451298", 2, 9, 0, frModulo10PIS, 161, 7, 4, "PIS weights 3,2,9..2"},
      {"0000000003", 2, 9, 0, frModulo10PIS, 6, 6, 5, ""},
      {"0000000005", 2, 9, 0, frModulo10PIS, 10, 10, 1, "11 - 10"},
      {"0000000006", 2, 9, 0, frModulo10PIS, 12, 1, 0, "11 - 1 = 10 is above 9"},
      {"A", 2, 9, 0, frModulo11, 34, 1, 0, "A counts 17"},
  };
  for (const auto& c : casos) {
    TFiscCalcDigito calc;
    calc.SetMultiplicadorInicial(c.inicial);
    calc.SetMultiplicadorFinal(c.final);
    calc.SetMultiplicadorAtual(c.atual);
    calc.SetFormulaDigito(c.formula);
    calc.SetDocumento(c.documento);
    calc.Calcular();
    EXPECT_EQ(calc.SomaDigitos(), c.soma) << c.documento << " " << c.derivacao;
    EXPECT_EQ(calc.ModuloFinal(), c.modulo) << c.documento;
    EXPECT_EQ(calc.DigitoFinal(), c.digito) << c.documento;
  }
}

TEST(CalcDigito, StandardSettingsAndFreeRoutines) {
  TFiscCalcDigito calc;
  calc.SetMultiplicadorInicial(5);
  calc.SetMultiplicadorFinal(7);
  calc.SetMultiplicadorAtual(6);
  calc.SetFormulaDigito(frModulo10);
  // CalculoPadrao resets all four settings to multipliers 2 to 9, no current multiplier and
  // frModulo11, whatever was set before.
  calc.CalculoPadrao();
  EXPECT_EQ(calc.MultiplicadorInicial(), 2);
  EXPECT_EQ(calc.MultiplicadorFinal(), 9);
  EXPECT_EQ(calc.MultiplicadorAtual(), 0);
  EXPECT_EQ(calc.FormulaDigito(), frModulo11);

  // The free routine returns the digit as text. With weights 2 to 11 it yields the two CPF check
  // digits in turn, the second computed over the first nine digits plus the first check digit.
  EXPECT_EQ(DigitoModulo11("123", 2, 9), "6");
  EXPECT_EQ(DigitoModulo11("111444777", 2, 11), "3");  // CPF 111.444.777-35
  EXPECT_EQ(DigitoModulo11("1114447773", 2, 11), "5");
  // Characters below "0" must not push the digit out of 0..9.
  const std::string digito = DigitoModulo11("/", 2, 9);
  ASSERT_EQ(digito.size(), 1u);

  // The input is the GTIN without its check digit, here 7, 12 or 13 digits long; empty input gives
  // 0.
  EXPECT_EQ(DigitoGTIN("789100031550"), "7");
  EXPECT_EQ(DigitoGTIN("9638507"), "4");
  EXPECT_EQ(DigitoGTIN("1789100031550"), "4");
  EXPECT_EQ(DigitoGTIN(""), "0");
}

TEST(CalcDigito, GTINPrefixPosition) {
  struct Caso {
    const char* gtin;
    int prefixo;
  } casos[] = {// UPC-A 036000... is 0036000... as a GTIN-13: prefix 003.
               {"7891000315507", 789}, {"17891000315504", 789}, {"96385074", 963},
               {"036000291452", 3}, {"0000000000017", 0}};
  // The prefix is the first three digits of the 13-digit form. A 14-digit number drops its first
  // digit, a 12-digit one gains a leading zero (036000... gives 003, compared as 3), and an
  // 8-digit one uses its own first three.
  for (const auto& c : casos) EXPECT_EQ(validador::PrefixoGTIN(c.gtin), c.prefixo) << c.gtin;
}

}  // namespace
}  // namespace quenlo
