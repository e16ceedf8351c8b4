/*
 * Checks the pure text formatters used by the guide report, each against a table of inputs and
 * expected strings. The document, period, date, deadline, digitable-line, installment and amount
 * formatters turn raw guide fields into what the boxes print. FormatarValoresGuia combines the
 * amount formatter with the rules for which boxes stay blank. None of them needs a report or a
 * component, so the cases can pin down the edges: short or blank input, unknown codes, zero and
 * negative amounts, and a missing total.
 */
#include "services/gnre/frl_guia_rl_formatos.h"

#include <gtest/gtest.h>

#include <string>

namespace quenlo {
namespace {

using platform::Money;

// Builds amounts from doubles to keep the tables readable, so the rounding of values like 0.005 is
// part of what is tested.
Money Reais(double valor) { return Money::FromDouble(valor); }

// Type 0 picks the layout by length (11 characters as CPF, 14 as CNPJ, anything else with its
// leading zeros removed). Types 1 and 2 force the CPF and CNPJ masks, padding short input with
// blanks. Type 3 drops zeros and blanks. Any other type prints the text unchanged.
TEST(FormatosGuiaTest, EmitterDocumentFollowsItsType) {
  struct Case {
    int tipo;
    std::string documento, impresso;
  } cases[] = {
      {0, "12345678909", "123.456.789-09"},         // 11 characters: CPF
      {0, "11222333000181", "11.222.333/0001-81"},  // 14 characters: CNPJ
      {0, "000123456789", "123456789"},             // otherwise: without leading zeros
      {1, "12345678909", "123.456.789-09"},
      {2, "11222333000181", "11.222.333/0001-81"},
      {3, "0000012345", "12345"},
      {3, " 0 0 7 ", "7"},  // zeros and blanks alternate
      {3, "0000", ""},
      {1, "123", "123.   .   -  "},  // a short document leaves blanks
      {5, "00ABC", "00ABC"},          // unknown type: as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tipo) + " " + c.documento);
    EXPECT_EQ(FormatarDocumentoEmitente(c.tipo, c.documento), c.impresso);
  }
}

// Periods 0 to 5 have names and any other number has none. Text that is not a number, including a
// blank, counts as 0. An empty month-year drops the hyphen and the date, and a four-character
// value yields only the year after the slash.
TEST(FormatosGuiaTest, ReferencePeriodJoinsNameMonthAndYear) {
  struct Case {
    std::string periodo, mesAno, impresso;
  } cases[] = {
      {"0", "072024", "Mensal-07/2024"},  {"1", "012025", "1a Quinzena-01/2025"},
      {"2", "", "2a Quinzena"},           {"3", "122023", "1o Decêndio-12/2023"},
      {"4", "122023", "2o Decêndio-12/2023"}, {"5", "122023", "3o Decêndio-12/2023"},
      {"7", "072024", "-07/2024"},        // unknown period: no name
      {"x", "072024", "Mensal-07/2024"},  // not a number reads as 0
      {"", "072024", "Mensal-07/2024"},   // blank reads as 0 too
      {" ", "", "Mensal"},
      {"0", "2024", "Mensal-/2024"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.periodo + " " + c.mesAno);
    EXPECT_EQ(FormatarPeriodoReferencia(c.periodo, c.mesAno), c.impresso);
  }
}

TEST(FormatosGuiaTest, DatesDeadlineDigitableLineAndInstallment) {
  EXPECT_EQ(FormatarDataGuia("15072024"), "15/07/2024");
  // An already slashed date is left as it is.
  EXPECT_EQ(FormatarDataGuia("15/07/2024"), "15/07/2024");
  EXPECT_EQ(FormatarDataGuia(""), "");

  TGNRERetorno guia;
  guia.DataVencimento = "20082024";
  guia.DataLimitePagamento = "31082024";
  EXPECT_EQ(FormatarDataLimitePagamento(guia), "31/08/2024");
  // An all-zero or empty limit date falls back to the due date.
  guia.DataLimitePagamento = "00000000";
  EXPECT_EQ(FormatarDataLimitePagamento(guia), "20/08/2024");
  guia.DataLimitePagamento = "";
  EXPECT_EQ(FormatarDataLimitePagamento(guia), "20/08/2024");

  // The 48 digits become four groups of 11, each followed by its check digit, all separated by
  // spaces.
  EXPECT_EQ(FormatarLinhaDigitavel("858900000015038034920240711000000000000000123456"),
            "85890000001 5 03803492024 0 71100000000 0 00000012345 6");
  EXPECT_EQ(FormatarLinhaDigitavel("858900000010503803492020407110000000000000001234"),
            "85890000001 0 50380349202 0 40711000000 0 00000000123 4");

  // Installments are zero-padded to three digits.
  EXPECT_EQ(FormatarParcela(1), "001");
  EXPECT_EQ(FormatarParcela(12), "012");
  EXPECT_EQ(FormatarParcela(0), "000");
}

// Rounds to two decimals (0.005 gives 0,01), groups thousands with dots and puts a minus sign
// before the currency sign.
TEST(FormatosGuiaTest, AmountsWithCurrencySignThousandsAndTwoDecimals) {
  EXPECT_EQ(FormatarValorGuia(Reais(0)), "R$ 0,00");
  EXPECT_EQ(FormatarValorGuia(Reais(5)), "R$ 5,00");
  EXPECT_EQ(FormatarValorGuia(Reais(1234567.891)), "R$ 1.234.567,89");
  EXPECT_EQ(FormatarValorGuia(Reais(0.005)), "R$ 0,01");
  EXPECT_EQ(FormatarValorGuia(Reais(-12.5)), "-R$ 12,50");
}

// The principal always prints. Any other zero amount leaves its box blank. Interest and fine show
// their value plus their FCP share, but stay blank when the base is zero even if the share is not.
// A zero total is replaced by the sum of the parts, 100+2+1+3 = 106 in the fifth case.
TEST(FormatosGuiaTest, AmountBoxesShowWhatIsDue) {
  struct Case {
    const char* nome;
    double principal, atualizacao, juros, jurosFCP, multa, multaFCP, total;
    ValoresGuia esperado;
  } cases[] = {
      {"nothing but the principal", 100, 0, 0, 0, 0, 0, 100,
       {"R$ 100,00", "", "", "", "R$ 100,00"}},
      {"interest and fine add their FCP share", 100, 2, 1.5, 0.5, 3, 1, 108,
       {"R$ 100,00", "R$ 2,00", "R$ 2,00", "R$ 4,00", "R$ 108,00"}},
      {"an FCP share alone leaves its box empty", 100, 0, 0, 5, 0, 2, 107,
       {"R$ 100,00", "", "", "", "R$ 107,00"}},
      {"interest without fine, fine without interest", 100, 0, 0, 0, 4, 1, 105,
       {"R$ 100,00", "", "", "R$ 5,00", "R$ 105,00"}},
      {"a guide without total adds its parts", 100, 2, 1, 0, 3, 0, 0,
       {"R$ 100,00", "R$ 2,00", "R$ 1,00", "R$ 3,00", "R$ 106,00"}},
      {"zero principal still printed", 0, 0, 0, 0, 0, 0, 0, {"R$ 0,00", "", "", "", "R$ 0,00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nome);
    TGNRERetorno guia;
    guia.ValorPrincipal = Reais(c.principal);
    guia.AtualizacaoMonetaria = Reais(c.atualizacao);
    guia.Juros = Reais(c.juros);
    guia.JurosFCP = Reais(c.jurosFCP);
    guia.Multa = Reais(c.multa);
    guia.MultaFCP = Reais(c.multaFCP);
    // In the second case, interest 1,50 plus FCP 0,50 shows R$ 2,00 and fine 3 plus 1 shows R$
    // 4,00, while the given total of 108 prints as given.
    guia.valorGNRE = Reais(c.total);
    const ValoresGuia v = FormatarValoresGuia(guia);
    EXPECT_EQ(v.principal, c.esperado.principal);
    EXPECT_EQ(v.atualizacaoMonetaria, c.esperado.atualizacaoMonetaria);
    EXPECT_EQ(v.juros, c.esperado.juros);
    EXPECT_EQ(v.multa, c.esperado.multa);
    EXPECT_EQ(v.total, c.esperado.total);
  }
}

}  // namespace
}  // namespace quenlo
