// State registrations. Each vector's check digits were worked out by hand
// from the state's published rule (weights listed beside it) and agree with
// the weight-table rows; "pub" marks the state's own published example.
#include <gtest/gtest.h>

#include <string>

#include "dfe/xml/validador.h"
#include "dfe/xml/validador_rotinas.h"

namespace quenlo {
namespace {

// The message ending for a check digit that does not match; a valid number yields an empty
// message.
const std::string kDigitoErrado = "Dígito verificador inválido.";

// Every failure message starts with this, whatever the UF text, even when the UF itself is the
// problem.
std::string Prefixo(const std::string& uf) { return "Insc.Estadual inválida para " + uf + " "; }

// derivacao shows the weights and remainders behind each digit and is printed only when a case
// fails.
struct CasoIE {
  const char* uf;
  const char* ie;
  bool valida;
  const char* derivacao;
};

// One valid and one wrong-digit number per layout row.
const CasoIE kPorEstado[] = {
    {"AC", "010048235", true, "01004823 x 9..2 = 72, r 6 -> 11-6 = 5"},
    {"AC", "010048236", false, "last digit changed"},
    {"AC", "0100482300112", true, "pub; 4,3,2,9..2 -> 1; 5,4,3,2,9..2 -> 2"},
    {"AC", "0100482300113", false, "second digit changed"},
    {"AL", "240000048", true, "pub; 24000004 x 9..2 = 58, 580 mod 11 = 8"},
    {"AL", "240000049", false, "last digit changed"},
    {"AP", "030123459", true, "pub; p=5 below 03017001, (5+s) mod 11 -> 9"},
    {"AP", "030123458", false, "last digit changed"},
    {"AM", "999999990", true, "pub; 9 x 44 = 396 = 36 x 11, r 0 -> 0"},
    {"AM", "999999991", false, "last digit changed"},
    {"BA", "100000306", true, "pub; 2nd char 0: mod 10; 1000003 x 8..2 -> 6, +6 x 9..2 -> 0"},
    {"BA", "100000316", false, "second-to-last digit changed"},
    {"BA", "061234557", true, "2nd char 6: mod 11; 0612345 x 8..2 = 92, r 4 -> 7; with 7 x 2: 127, r 6 -> 5"},
    {"BA", "061234558", false, "last digit changed"},
    {"CE", "060000015", true, "pub; 06000001 x 9..2 = 50, r 6 -> 5"},
    {"CE", "060000016", false, "last digit changed"},
    {"DF", "0730000100109", true, "pub; 4,3,2,9..2 -> 0; 5,4,3,2,9..2 -> 9"},
    {"DF", "0730000100108", false, "second digit changed"},
    {"ES", "999999990", true, "as AM"},
    {"ES", "999999992", false, "last digit changed"},
    {"GO", "109876547", true, "pub; 10987654 x 9..2 = 202, r 4 -> 7"},
    {"GO", "109876548", false, "last digit changed"},
    {"MA", "120000385", true, "pub; 12000038 x 9..2 = 50, r 6 -> 5"},
    {"MA", "120000384", false, "last digit changed"},
    {"MT", "00130000019", true, "pub; 0013000001 x 3,2,9..2 = 35, r 2 -> 9"},
    {"MT", "00130000018", false, "last digit changed"},
    {"MS", "280000006", true, "28000000 x 9..2 = 82, r 5 -> 6"},
    {"MS", "280000007", false, "last digit changed"},
    {"MG", "0623079040081", true, "pub; 0 after 3rd digit, 1,2 digit sums 22 -> 8; 3,2,11..2 -> 1"},
    {"MG", "0623079040091", false, "first check digit changed"},
    {"MG", "0623079040082", false, "second check digit changed"},
    {"PA", "159999995", true, "pub; 15999999 x 9..2 = 292, r 6 -> 5"},
    {"PA", "159999994", false, "last digit changed"},
    {"PB", "160000017", true, "16000001 x 9..2 = 59, r 4 -> 7"},
    {"PB", "160000018", false, "last digit changed"},
    {"PR", "1234567850", true, "pub; 3,2,7..2 -> 5; 4,3,2,7..2 -> 0"},
    {"PR", "1234567851", false, "second digit changed"},
    {"PE", "18100100000049", true, "pub; 5,4,3,2,1,9..2 -> 9"},
    {"PE", "18100100000048", false, "last digit changed"},
    {"PE", "032141840", true, "pub; 0321418 x 8..2 -> 4; x 9..2 -> 0"},
    {"PE", "032141841", false, "second digit changed"},
    {"PI", "190000015", true, "19000001 x 9..2 = 83, r 6 -> 5"},
    {"PI", "190000016", false, "last digit changed"},
    {"RJ", "99999993", true, "pub; 9999999 x 2,7..2 = 261, r 8 -> 3"},
    {"RJ", "99999994", false, "last digit changed"},
    {"RN", "200400401", true, "pub; 20040040 x 9..2 = 54, 540 mod 11 = 1"},
    {"RN", "200400402", false, "last digit changed"},
    {"RN", "2004004010", true, "200400401 x 10..2 = 66, 660 mod 11 = 0"},
    {"RN", "2004004011", false, "last digit changed"},
    {"RS", "2243658792", true, "pub; 224365879 x 2,9..2 = 207, r 9 -> 2"},
    {"RS", "2243658793", false, "last digit changed"},
    {"RO", "101625213", true, "pub; 62521 x 6..2 = 74, r 8 -> 3"},
    {"RO", "101625214", false, "last digit changed"},
    {"RO", "00000000625213", true, "pub; 14-digit form of the same number"},
    {"RO", "00000000625214", false, "last digit changed"},
    {"RR", "240066281", true, "pub; 24006628 x 1..8 = 154, mod 9 -> 1"},
    {"RR", "240066282", false, "last digit changed"},
    {"SC", "251040852", true, "pub; 25104085 x 9..2 = 119, r 9 -> 2"},
    {"SC", "251040853", false, "last digit changed"},
    {"SE", "271234563", true, "pub; 27123456 x 9..2 = 151, r 8 -> 3"},
    {"SE", "271234564", false, "last digit changed"},
    {"SP", "110042490114", true, "pub; 1,3,4,5,6,7,8,10 -> 0; 3,2,10..2 -> 4"},
    {"SP", "110042491114", false, "first check digit changed"},
    {"SP", "110042490115", false, "second check digit changed"},
    {"SP", "P011004243002", true, "pub rural; 01100424 x 1,3,4,5,6,7,8,10 = 91, r 3"},
    {"SP", "P011004244002", false, "check digit changed"},
    {"TO", "29010227836", true, "pub; 29 and 022783 x 9..2 -> 6 (3rd-4th skipped)"},
    {"TO", "29010227837", false, "last digit changed"},
    {"TO", "290227836", true, "29022783 x 9..2 = 170, r 5 -> 6"},
    {"TO", "290227837", false, "last digit changed"},
};

// VerificarInscricaoEstadual returns an empty string for a valid number and the prefixed message
// otherwise. Each rejected number differs from its valid neighbour in one check digit, so only the
// digit check can reject it.
TEST(InscricaoEstadual, OneValidAndOneWrongDigitPerLayoutRow) {
  for (const auto& c : kPorEstado) {
    const std::string esperado = c.valida ? "" : Prefixo(c.uf) + kDigitoErrado;
    EXPECT_EQ(VerificarInscricaoEstadual(c.ie, c.uf), esperado)
        << c.uf << " " << c.ie << " (" << c.derivacao << ")";
  }
}

// Per-state values for 10 and 11, modulus switches and value ranges.
const CasoIE kRegrasEspeciais[] = {
    {"AP", "030170071", true, "in 03017001..03019022: p=9, (9+s) mod 11 = 0 -> 11 -> 1"},
    {"AP", "030170070", false, "same number with 0, the digit outside the range"},
    {"AP", "030000020", true, "below: p=5, (5+s) mod 11 = 0 -> 11 -> 0"},
    {"AP", "030190240", true, "from 030190230 on p=0: s mod 11 = 1 -> 10 -> 0"},
    {"GO", "101031051", true, "in 10103105..10119997: r 1 -> 1"},
    {"GO", "102000000", true, "outside that range: r 1 -> 0"},
    {"GO", "102000001", false, "the range's 1 does not apply"},
    {"RO", "101000001", true, "00000 x 6..2 = 0 -> 11 -> 1"},
    {"RO", "00000000000060", true, "6 x 2 = 12, r 1 -> 10 -> 0"},
    {"PE", "18100000000021", true, "1810000000002 x 5,4,3,2,1,9..2 = 44, r 0 -> 11 -> 1"},
    {"BA", "12345663", true, "pub 8 digits, padded to 012345663, mod 10"},
    {"BA", "61234557", true, "8 digits starting with 6, padded: mod 11"},
    {"BA", "12345664", false, "last digit changed"},
    {"MT", "130000019", true, "9 characters are widened to 11 first"},
};

// Where a remainder gives 10 or 11, each state has its own digit. AP maps 11 to 1 inside
// 03017001..03019022 and to 0 below it. GO accepts 1 for remainder 1 only inside
// 10103105..10119997. RO and PE turn 11 into 1 and 10 into 0. BA numbers of 8 digits are padded to
// 9 before the second digit picks mod 10 or mod 11, and MT widens 9 characters to 11.
TEST(InscricaoEstadual, StateSpecialValuesAndWidening) {
  for (const auto& c : kRegrasEspeciais) {
    const std::string esperado = c.valida ? "" : Prefixo(c.uf) + kDigitoErrado;
    EXPECT_EQ(VerificarInscricaoEstadual(c.ie, c.uf), esperado)
        << c.uf << " " << c.ie << " (" << c.derivacao << ")";
  }
}

// Size and character problems are reported before any check digit is computed. Positional rules
// name the position and the allowed digits as a list (2,5) or a range (1-9), ending in a space. A
// GO prefix outside 10, 11 or 20 to 29 is reported, but a failing check digit replaces that
// message.
TEST(InscricaoEstadual, MessagesBeforeTheCheckDigits) {
  struct Caso {
    const char* uf;
    const char* ie;
    std::string mensagem;
  } casos[] = {
      {"AM", "9999999901", Prefixo("AM") +
                               "Tamanho inválido: Esperado 9 caracteres, mas foram digitados "
                               "somente 10 caracteres."},
      {"AC", "01004823", Prefixo("AC") +
                             "Tamanho inválido: Esperado 13 caracteres, mas foram digitados "
                             "somente 8 caracteres."},
      {"SP", "12A456789012", Prefixo("SP") + "Caracteres inválidos na Inscrição Estadual"},
      {"SP", "X11004249011", Prefixo("SP") + "Caracteres inválidos na Inscrição Estadual"},
      {"AC", "020048235", Prefixo("AC") + "Dígito 2 deveria ser 1 "},
      {"MS", "300000006", Prefixo("MS") + "Dígito 1 deveria ser 2,5 "},
      {"PE", "18000100000049", Prefixo("PE") + "Dígito 3 deveria ser 1-9 "},
      {"TO", "29410227836", Prefixo("TO") + "Dígito 3 deveria ser 0,9 "},
      {"SP", "P011004243002X", Prefixo("SP") + "Caracteres inválidos na Inscrição Estadual"},
      {"GO", "150000006", Prefixo("GO") + "Prefixo IE Inválido 10 ou 11 / 20 a 29"},
      {"GO", "150000007", Prefixo("GO") + kDigitoErrado},  // a later finding replaces it
      {"sp", "110042490114", Prefixo("sp") + "UF inválido: sp"},
      {"", "110042490114", Prefixo("") + "Informe a UF no campo Complemento"},
      {"EX", "123", Prefixo("EX") +
                        "Tamanho inválido: Esperado 0 caracteres, mas foram digitados "
                        "somente 3 caracteres."},
      {"", "isento", ""},
      {"SP", " Isento ", ""},
      {"SP", "11.004.249/0114", ""},  // punctuation is ignored
  };
  // A lower-case UF is rejected, an empty UF asks for it in Complemento, and an unknown upper-case
  // one such as EX expects 0 characters. Isento in any case and surrounded by blanks is accepted
  // even without a UF, and punctuation is stripped before the size check.
  for (const auto& c : casos)
    EXPECT_EQ(VerificarInscricaoEstadual(c.ie, c.uf), c.mensagem) << c.uf << " " << c.ie;
}

TEST(InscricaoEstadual, AdjustingTheSizePadsButNeverCuts) {
  TFiscValidador v;
  // TFiscValidador is driven by setters: Complemento carries the UF, Validar returns the verdict
  // and MsgErro gives the message.
  v.SetTipoDocto(docInscEst);
  // AjustarTamanho left-pads a short number with zeros to the state's length.
  v.SetAjustarTamanho(true);
  v.SetComplemento("CE");
  v.SetDocumento("60000015");  // 060000015 once padded
  EXPECT_TRUE(v.Validar()) << v.MsgErro();

  // Cut to its first nine characters, 9999999901 would read as the valid
  // 999999990; a longer number must fail on its size instead.
  v.SetComplemento("AM");
  // Ten characters against AM's nine: nothing is cut, so the size message is kept.
  v.SetDocumento("9999999901");
  EXPECT_FALSE(v.Validar());
  EXPECT_EQ(v.MsgErro(), Prefixo("AM") +
                             "Tamanho inválido: Esperado 9 caracteres, mas foram digitados "
                             "somente 10 caracteres.");
}

TEST(InscricaoEstadual, ComputedDigitIsShownOnRequest) {
  TFiscValidador v;
  v.SetTipoDocto(docInscEst);
  // ExibeDigitoCorreto appends the computed digit to the message, and DigitoCalculado keeps it.
  v.SetExibeDigitoCorreto(true);
  v.SetComplemento("GO");
  v.SetDocumento("109876548");
  EXPECT_FALSE(v.Validar());
  EXPECT_EQ(v.MsgErro(), Prefixo("GO") + kDigitoErrado + ".. Calculado: 7");
  EXPECT_EQ(v.DigitoCalculado(), "7");

  v.SetComplemento("SP");
  v.SetDocumento("110042490115");
  EXPECT_FALSE(v.Validar());
  // For SP the digit shown is the one computed for the position that failed, here the second check
  // digit, 4.
  EXPECT_EQ(v.MsgErro(), Prefixo("SP") + kDigitoErrado + ".. Calculado: 4");
}

}  // namespace
}  // namespace quenlo
