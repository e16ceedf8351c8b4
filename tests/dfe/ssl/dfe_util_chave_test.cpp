// Access keys: building, checking and taking apart, against keys whose check
// digits were worked out independently.
#include "dfe/ssl/dfe_util_chave.h"

#include <gtest/gtest.h>

#include <set>

#include "dfe/ssl/dfe_util.h"

namespace quenlo {
namespace {

// One table row: a key, whether it must validate, and the part each extractor must return for it.
// The emitter is the 14-character CNPJ or, for a person, the 11-digit CPF without the zeros that
// pad it to 14 in the key.
struct CasoChave {
  const char* nome;
  const char* chave;
  bool valida;
  // A tipoEmissao of 0 is what the CF-e SAT row expects, since that layout carries no
  // emission-type digit, and serie there holds nine digits.
  int modelo, serie, tipoEmissao;
  std::int64_t codigo;
  const char* emitente;
};

// The last two rows fail validation yet still give every expected part, so the extractors do not
// depend on the check digit or on the key having all 44 characters. The formatted row shows that
// blanks and dots are dropped before both checking and extracting.
const CasoChave kCasos[] = {
    {"NF-e", "35261211222333000181550010000001231123456780", true, 55, 1, 1, 12345678,
     "11222333000181"},
    {"CT-e", "35261211222333000181570010000000421876543211", true, 57, 1, 1, 87654321,
     "11222333000181"},
    {"MDF-e", "35261211222333000181580010000000071112233442", true, 58, 1, 1, 11223344,
     "11222333000181"},
    {"NFC-e", "35261211222333000181650010000000991556677886", true, 65, 1, 1, 55667788,
     "11222333000181"},
    {"CT-e OS", "35261211222333000181670010000000051246813570", true, 67, 1, 1, 24681357,
     "11222333000181"},
    {"CF-e SAT: long series, short code, no emission type",
     "35261211222333000181599000040190001231234565", true, 59, 900004019, 0, 123456,
     "11222333000181"},
    {"CNPJ with letters", "35261212ABC34501DE35550010000001231123456781", true, 55, 1, 1, 12345678,
     "12ABC34501DE35"},
    {"NF-e of a person: series 920", "35261200012345678909559200000000011135724684", true, 55, 920, 1,
     13572468, "12345678909"},
    {"CT-e of a person: emission type 3", "35261200012345678909570010000000423876543211", true, 57, 1,
     3, 87654321, "12345678909"},
    {"formatted with blanks and dots", "3526 1211.2223 3300 0181 5500 1000 0001 2311 2345 6780", true,
     55, 1, 1, 12345678, "11222333000181"},
    {"wrong check digit", "35261211222333000181550010000001231123456781", false, 55, 1, 1, 12345678,
     "11222333000181"},
    {"43 characters", "3526121122233300018155001000000123112345678", false, 55, 1, 1, 12345678,
     "11222333000181"},
};

// Every key in the table is from state 35, so the state extractor is checked against that constant
// rather than a column.
TEST(ChaveAcesso, PartsAndValidityOfKeysOfEachModel) {
  for (const CasoChave& c : kCasos) {
    // All rows run the same assertions, so the trace names the row behind a failure.
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(ValidarChaveAcesso(c.chave), c.valida);
    EXPECT_EQ(ExtrairModeloChaveAcesso(c.chave), c.modelo);
    EXPECT_EQ(ExtrairUFChaveAcesso(c.chave), 35);
    EXPECT_EQ(ExtrairSerieChaveAcesso(c.chave), c.serie);
    EXPECT_EQ(ExtrairTipoEmissaoChaveAcesso(c.chave), c.tipoEmissao);
    EXPECT_EQ(ExtrairCodigoChaveAcesso(c.chave), c.codigo);
    EXPECT_EQ(ExtrairCNPJCPFChaveAcesso(c.chave), c.emitente);
  }
}

TEST(ChaveAcesso, KeysRefusedForWhatTheyHoldBesideTheCheckDigit) {
  // Each key below carries a correct check digit for its 43 characters.
  struct {
    const char* nome;
    std::string chave43;
  } casos[] = {
      {"state code 10", "10261211222333000181550010000001231123456780"},
      {"month 13", "35261311222333000181550010000001231123456780"},
      {"emitter CNPJ with a wrong digit", "35261211222333000182550010000001231123456780"},
      {"person's key with a wrong CPF", "35261200012345678900559200000000011135724684"},
  };
  for (auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Taking 43 characters drops the literal's last character, and the digit appended next is
    // computed afresh for the altered content. The refusal then has to come from the state, the
    // month or the document digits, not from the check digit.
    std::string chave = c.chave43.substr(0, 43);
    // GerarDigitoChaveAcesso returns an int, appended here as its decimal text.
    chave += std::to_string(GerarDigitoChaveAcesso(chave));
    EXPECT_FALSE(ValidarChaveAcesso(chave));
  }
}

// The arguments are state, emission date, CNPJ or CPF, series, number, emission type, code and
// model. In the first key, series 1 becomes "001", number 123 becomes "000000123" and code
// 12345678 fills the eight places before the check digit.
TEST(ChaveAcesso, BuilderLaysOutEveryField) {
  // Only the year and month of the date enter the key: 2026-12 becomes "2612" at positions 2 to 5.
  const auto emissao = platform::DateTime::Encode(2026, 12, 12);
  EXPECT_EQ(GerarChaveAcesso(35, emissao, "11.222.333/0001-81", 1, 123, 1, 12345678, 55),
            "35261211222333000181550010000001231123456780");
  // Punctuation is stripped from the CNPJ, but its letters are kept as they are.
  EXPECT_EQ(GerarChaveAcesso(35, emissao, "12.ABC.345/01DE-35", 1, 123, 1, 12345678, 55),
            "35261212ABC34501DE35550010000001231123456781");
  // A CPF is padded to 14 with zeros.
  EXPECT_EQ(GerarChaveAcesso(35, emissao, "123.456.789-09", 920, 1, 1, 13572468, 55),
            "35261200012345678909559200000000011135724684");
  // With a site number: that digit, then a 7-digit code.
  const std::string comSite = GerarChaveAcesso(35, emissao, "11222333000181", 1, 123, 1, 2345678, 55, 9);
  EXPECT_EQ(comSite.substr(35, 8), "92345678");
  EXPECT_TRUE(ValidarChaveAcesso(comSite));
  // Other negative codes become 0.
  EXPECT_EQ(GerarChaveAcesso(35, emissao, "11222333000181", 1, 123, 1, -5, 55).substr(35, 8), "00000000");
}

TEST(ChaveAcesso, ZeroOrMinusOneCodeIsDrawnAndAvoidsForbiddenCodes) {
  // The draws give a forbidden code, the document's number, then a usable one.
  std::vector<std::int64_t> draws = {12345678, 123, 11111111, 40302010};
  std::size_t next = 0;
  std::set<std::int64_t> limites;
  // The random source is replaced by this lambda. It records every bound it is asked for and
  // returns the next scripted value, so the list must hold at least as many values as the code
  // will draw.
  auto sorteio = [&](std::int64_t limite) {
    limites.insert(limite);
    return draws[next++];
  };
  const auto emissao = platform::DateTime::Encode(2026, 12, 12);
  // Code -1 with site 0 makes the builder draw the code from sorteio.
  const std::string chave = GerarChaveAcesso(35, emissao, "11222333000181", 1, 123, 1, -1, 55, 0, sorteio);
  EXPECT_EQ(chave.substr(35, 8), "40302010");
  EXPECT_EQ(next, 4u);
  // Every draw for an eight-digit code asks for the same bound, 99999999.
  EXPECT_EQ(limites, std::set<std::int64_t>{99999999});
  EXPECT_TRUE(ValidarChaveAcesso(chave));
}

TEST(ChaveAcesso, RandomCodeOfOtherLengths) {
  std::vector<std::int64_t> draws = {0, 123, 321};
  std::size_t next = 0;
  auto sorteio = [&](std::int64_t limite) {
    EXPECT_EQ(limite, 999);
    return draws[next++];
  };
  // "000" and the run "123" are forbidden for three digits.
  EXPECT_EQ(GerarCodigoDFe(5, 3, sorteio), 321);
  // With no source given, the default random draw is used; 200 samples check that it stays at or
  // above 0 and below 99999999.
  for (int i = 0; i < 200; ++i) {
    const std::int64_t codigo = GerarCodigoDFe(1, 8);
    EXPECT_GE(codigo, 0);
    EXPECT_LT(codigo, 99999999);
  }
}

TEST(ChaveAcesso, CheckDigitNeedsFortyThreeCharacters) {
  EXPECT_EQ(GerarDigitoChaveAcesso("3526121122233300018155001000000123112345678"), 0);
  // A 42-character body, or an empty one, gives -1 instead of a digit.
  EXPECT_EQ(GerarDigitoChaveAcesso("352612112223330001815500100000012311234567"), -1);
  EXPECT_EQ(GerarDigitoChaveAcesso(""), -1);
}

TEST(ChaveAcesso, YearMonth) {
  struct {
    const char* texto;
    bool valido;
  } casos[] = {{"2612", true}, {"2601", true}, {"2600", false}, {"2613", false},
               {"261", false}, {"26a2", false}, {"", false}};
  for (auto& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(ValidarAnoMes(c.texto), c.valido);
  }
}

TEST(ChaveAcesso, NumberOfTheKeyAgreesWithItsParts) {
  EXPECT_EQ(NumeroDaChaveAcesso("35261211222333000181550010000001231123456780"), 123);
  // The CF-e SAT layout, with its nine-digit series, still gives the same number, 123.
  EXPECT_EQ(NumeroDaChaveAcesso("35261211222333000181599000040190001231234565"), 123);
}

}  // namespace
}  // namespace quenlo
