// Field tests and text helpers of the fiscal-document framework.
#include "dfe/ssl/dfe_util_campos.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "dfe/ssl/dfe_util_texto.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

// One row of a table: an input text and the answer expected from the predicate under test.
struct Caso {
  const char* texto;
  bool valido;
};

// Runs each row through the predicate; the trace names the table and the text, so a failing row
// can be told apart from the others.
void ConfereTabela(const char* nome, bool (*teste)(std::string_view), std::initializer_list<Caso> casos) {
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(nome) + ": '" + c.texto + "'");
    EXPECT_EQ(teste(c.texto), c.valido);
  }
}

TEST(CamposDFe, NumbersWithCheckDigits) {
  // Changing the last digit fails, and 19 digits are rejected.
  ConfereTabela("20 digits, two check digits", ValidarNumeroDoisDigitos,
                {{"12345678901234567898", true},
                 {"12345678901234567899", false},
                 {"1234567890123456789", false}});
  // Both 9 and 11 digits are accepted, and 8 digits are rejected.
  ConfereTabela("check digit in the ninth place", ValidarNumeroNoveDigitos,
                {{"123456789", true}, {"12345678901", true}, {"123456784", false}, {"12345678", false}});
  ConfereTabela("country code", ValidarCodigoPais,
                {{"1058", true}, {"0132", true}, {"1059", false}, {"105", false}});
}

TEST(CamposDFe, NumbersWithAYear) {
  struct {
    const char* texto;
    bool valido;
  } protocolo[] = {{"", true},           {"000000000000", true}, {"260000001001", true},
                   {"250000001999", true}, {"270000001001", true}, {"240000001001", false},
                   {"260000001000", false}, {"26000000100", false}};
  for (auto& c : protocolo) {
    SCOPED_TRACE(c.texto);
    // With year 2026, the first two digits 25, 26 and 27 are accepted and 24 is not; an empty text
    // and all zeros are accepted, and 11 digits are not.
    EXPECT_EQ(ValidarNumeroProtocoloReferencia(c.texto, 2026), c.valido);
  }
  struct {
    const char* texto;
    bool valido;
  } comAno[] = {{"261234560", true}, {"26123456782", true}, {"261234567", false}, {"26123456789", false},
                {"271234563", false}, {"2612345", false}};
  for (auto& c : comAno) {
    SCOPED_TRACE(c.texto);
    // Unlike the protocol check above, the leading 27 is rejected here for 2026.
    EXPECT_EQ(ValidarNumeroComAnoEDigito(c.texto, 2026), c.valido);
  }
}

TEST(CamposDFe, ShortCodes) {
  ConfereTabela("two letters and four digits", ValidarDuasLetrasQuatroDigitos,
                {{"AB1234", true}, {"ab1234", true}, {"A11234", false}, {"AB123", false}});
  // Both "01.01" and the dotless "0101" are accepted; "01.00", "03.01", "17.26" and "41.01" are
  // rejected.
  ConfereTabela("service list item", ValidarItemListaServico,
                {{"01.01", true}, {"0101", true}, {"17.25", true}, {"40.01", true}, {"17.26", false},
                 {"03.01", false}, {"41.01", false}, {"01.00", false}, {"1.01", false}});
  // Lowercase is accepted, and so is "EX".
  ConfereTabela("state", ValidarUF, {{"SP", true}, {"se", true}, {"EX", true}, {"XX", false}, {"", false}});
  // An empty text and a leading space are both rejected.
  ConfereTabela("digits only", SomenteNumeros, {{"0123", true}, {"", false}, {"12a", false}, {" 12", false}});
}

TEST(CamposDFe, MunicipalityCodes) {
  // "9999999" is accepted, while a changed last digit or 6 digits are rejected.
  ConfereTabela("municipality", ValidarCodigoMunicipio,
                {{"3550308", true}, {"3550309", false}, {"9999999", true}, {"2201919", true},
                 {"1050308", false}, {"355030", false}});
}

// Every municipality of the shipped IBGE table passes the test.
TEST(CamposDFe, EveryShippedMunicipalityCodeIsValid) {
  // The test needs the source tree location from the environment and stops if it is unset.
  const char* dir = std::getenv("QUENLO_TEST_SOURCE_DIR");
  ASSERT_NE(dir, nullptr);
  std::istringstream csv(testing::ReadFileBytes(std::string(dir) + "/data/ibge/municipios.csv"));
  std::string linha;
  // Skips the header line of the CSV.
  std::getline(csv, linha);
  int lidos = 0;
  while (std::getline(csv, linha)) {
    // The code is the text before the first comma of each line.
    const std::string codigo = linha.substr(0, linha.find(','));
    EXPECT_TRUE(ValidarCodigoMunicipio(codigo)) << codigo;
    ++lidos;
  }
  // Guards against a truncated or nearly empty file passing trivially.
  EXPECT_GT(lidos, 5500);
}

TEST(CamposDFe, EmissionTypeByLayoutVersion) {
  // Code 2 is rejected for layout 3.10 but accepted for 4.00.
  EXPECT_TRUE(ValidarTipoEmissao("1", 3.10));
  EXPECT_FALSE(ValidarTipoEmissao("2", 3.10));
  EXPECT_TRUE(ValidarTipoEmissao("2", 4.00));
  EXPECT_FALSE(ValidarTipoEmissao("3", 4.00));
}

TEST(CamposDFe, WrappersOfTheDocumentValidator) {
  // Alphanumeric and punctuated forms are accepted as well.
  ConfereTabela("CNPJ or CPF", ValidarCNPJouCPF,
                {{"11222333000181", true}, {"12ABC34501DE35", true}, {"123.456.789-09", true},
                 {"11222333000182", false}, {"12345678900", false}});
  EXPECT_TRUE(ValidarGTIN("7891000100103"));
  EXPECT_FALSE(ValidarGTIN("7891000100104"));
  EXPECT_TRUE(ValidarIE("110.042.490.114", "SP"));
  EXPECT_FALSE(ValidarIE("110.042.490.115", "SP"));
}

// The two texts are hashed as one concatenated input, since the expected value is the digest of
// "abc".
TEST(TextoDFe, Sha1OfTwoTextsInBase64) {
  // sha1("abc") = a9993e36 4706816a ba3e2571 7850c26c 9cd0d89d
  EXPECT_EQ(CalcularHashSHA1Base64("a", "bc"), "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=");
}

TEST(TextoDFe, NamespaceAddedWhenMissing) {
  // The namespace is added only to the first element and only if it has no xmlns; text without an
  // element comes back unchanged.
  EXPECT_EQ(IncluirNamespaceElemento("<a><b/></a>", "urn:x"), "<a xmlns=\"urn:x\"><b/></a>");
  EXPECT_EQ(IncluirNamespaceElemento("<a/>", "urn:x"), "<a xmlns=\"urn:x\"/>");
  EXPECT_EQ(IncluirNamespaceElemento("<a xmlns=\"urn:y\"/>", "urn:x"), "<a xmlns=\"urn:y\"/>");
  EXPECT_EQ(IncluirNamespaceElemento("texto", "urn:x"), "texto");
}

TEST(TextoDFe, TimeOfTheConfiguredZone) {
  const auto local = platform::DateTime::Encode(2026, 12, 12, 10, 0, 0);
  const auto utc = platform::DateTime::Encode(2026, 12, 12, 13, 0, 0);
  // tzSistema returns the local time unchanged.
  EXPECT_EQ(DataHoraFusoConfigurado({tzSistema, "-05:00"}, local, utc), local);
  // tzManual applies the offset to UTC: 13:00 minus 5 hours gives 08:00.
  EXPECT_EQ(DataHoraFusoConfigurado({tzManual, "-05:00"}, local, utc),
            platform::DateTime::Encode(2026, 12, 12, 8, 0, 0));
  // 13:00 plus 1 hour 30 minutes gives 14:30.
  EXPECT_EQ(DataHoraFusoConfigurado({tzManual, "+01:30"}, local, utc),
            platform::DateTime::Encode(2026, 12, 12, 14, 30, 0));
  // An offset that cannot be parsed falls back to the local time.
  EXPECT_EQ(DataHoraFusoConfigurado({tzManual, "brasilia"}, local, utc), local);
}

TEST(TextoDFe, ThreeDigitPadding) {
  // Surrounding spaces are trimmed before padding to three digits.
  EXPECT_EQ(ZerosAEsquerdaTresDigitos(" 7 "), "007");
  EXPECT_EQ(ZerosAEsquerdaTresDigitos("42"), "042");
  EXPECT_EQ(ZerosAEsquerdaTresDigitos("123"), "123");
  // A text containing a non-digit is returned unchanged, and an empty text stays empty.
  EXPECT_EQ(ZerosAEsquerdaTresDigitos("1a"), "1a");
  EXPECT_EQ(ZerosAEsquerdaTresDigitos(""), "");
}

}  // namespace
}  // namespace quenlo
