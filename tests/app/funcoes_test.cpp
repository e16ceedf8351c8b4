/*
 * Tests the text cipher CriptografaTexto and small text and number helpers. Mode "C" enciphers
 * into upper-case hex that begins with two digits for the starting value, and mode "D" reverses
 * it. A CipherSetup carries the key and a function that gives the starting value; Fixed makes that
 * value deterministic. Messages and event pumping are observed through a RecordingUi installed as
 * the current UI.
 */
#include "app/funcoes.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/text/cp1252.h"
#include "platform/ui/recording_ui.h"

namespace quenlo {
namespace {

constexpr std::string_view kTestKey = "CHAVE DE TESTE 0123456789 !#$%&*+-/=?@XYZWKQJUV";

class CipherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.SetEcho(false);
    platform::SetCurrentUi(&ui);
  }
  void TearDown() override { platform::SetCurrentUi(nullptr); }

  static CipherSetup Fixed(int start, std::string_view key = kTestKey) {
    // The lambda captures start by value, so the setup stays valid after Fixed returns.
    return {key, [start] { return start; }};
  }

  platform::RecordingUi ui;
};

TEST_F(CipherTest, EveryCodeFrom1To255SurvivesARoundTripFromEveryStartingValue) {
  ASSERT_EQ(kTestKey.size(), 47u);
  std::string bytes;
  // Code 0 is left out; the bytes are then read as CP1252 and turned into the UTF-8 the cipher
  // takes.
  for (int code = 1; code <= 255; ++code) bytes += static_cast<char>(code);
  const std::string plain = platform::Cp1252ToUtf8(bytes);
  for (int start = 0; start <= 255; ++start) {
    const std::string enciphered = CriptografaTexto("C", plain, Fixed(start));
    // Two digits for the starting value plus two per character give 2 + 2×255.
    ASSERT_EQ(enciphered.size(), 2u + 2u * 255u);
    EXPECT_EQ(enciphered.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // Deciphering with start 0 still works, because the starting value is read back from the first
    // two digits.
    EXPECT_EQ(CriptografaTexto("D", enciphered, Fixed(0)), plain) << "start " << start;
  }
  // The build's own key as well.
  const std::string enciphered = CriptografaTexto("C", plain, {{}, [] { return 200; }});
  EXPECT_EQ(CriptografaTexto("D", enciphered), plain);
  EXPECT_TRUE(ui.Interactions().empty());
}

TEST_F(CipherTest, ProducesWhatTheErpStores) {
  // Worked by hand: key codes 'A' (65) and 'B' (66) in turn, starting value
  // 0x10: 'é' is byte 233, ((233+16) mod 255) xor 65 = 0xB8; 'a' is 97,
  // ((97+184) mod 255) xor 66 = 0x58.
  EXPECT_EQ(CriptografaTexto("C", "éa", Fixed(0x10, "AB")), "10B858");
  // The key starts again after its last character.
  EXPECT_EQ(CriptografaTexto("C", "aaa", Fixed(0, "AB")), "0020C364");
  EXPECT_EQ(CriptografaTexto("D", "0020C364", Fixed(0, "AB")), "aaa");
  EXPECT_EQ(CriptografaTexto("D", "10b858", Fixed(0, "AB")), "éa");  // lower-case digits read too
}

TEST_F(CipherTest, DecipherEdgeCases) {
  const struct {
    const char* mode;
    const char* text;
    const char* result;
    const char* message;  // nullptr: no message
  } cases[] = {
      {"D", "1", "", "Crypt:'$' is not a valid integer value"},
      {"D", "10", "", "Crypt:'$' is not a valid integer value"},
      {"D", "10B", ":", nullptr},             // 0xB xor 'A' = 74, minus 16
      {"D", "10B858F", "éa", nullptr},        // odd length: the last digit is ignored
      {"D", "10ZZ58", "", "Crypt:'$ZZ' is not a valid integer value"},
      {"D", "G0B858", "", "Crypt:'$G0' is not a valid integer value"},
      {"D", "10B8-1", "", "Crypt:'$-1' is not a valid integer value"},
      {"D", "", "", nullptr},
      {"C", "", "", nullptr},
      {"c", "abc", "", nullptr},
      {"d", "10B858", "", nullptr},
      {"x", "abc", "", nullptr},
      {"CD", "abc", "", nullptr},
  };
  for (const auto& c : cases) {
    ui.Clear();
    EXPECT_EQ(CriptografaTexto(c.mode, c.text, Fixed(0, "AB")), c.result)
        << c.mode << " " << c.text;
    if (c.message == nullptr) {
      EXPECT_TRUE(ui.Interactions().empty()) << c.mode << " " << c.text;
    } else {
      EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{c.message}) << c.text;
    }
  }
}

TEST_F(CipherTest, RandomStartingValueAndEventsPerCharacter) {
  std::set<std::string> results;
  for (int i = 0; i < 6; ++i) {
    // An empty function asks for a random starting value, so six runs should give more than one
    // text, and each still deciphers.
    const std::string enciphered = CriptografaTexto("C", "Senha€ção", {kTestKey, {}});
    EXPECT_EQ(CriptografaTexto("D", enciphered, {kTestKey, {}}), "Senha€ção");
    results.insert(enciphered);
  }
  EXPECT_GT(results.size(), 1u);

  ui.Clear();
  CriptografaTexto("C", "Ação", Fixed(7));
  EXPECT_EQ(ui.ProcessEventsCalls(), 4);  // once per character
  ui.Clear();
  CriptografaTexto("D", CriptografaTexto("C", "Ação", Fixed(7)), Fixed(0));
  EXPECT_EQ(ui.ProcessEventsCalls(), 4);  // deciphering doesn't add any
}

TEST(TextRoutinesTest, Table) {
  // Counts in characters, not bytes: "ação" keeps its last three.
  EXPECT_EQ(DireitaTexto("Inicio Create=", 1), "=");
  EXPECT_EQ(DireitaTexto("ação", 3), "ção");
  EXPECT_EQ(DireitaTexto("abc", 3), "abc");
  EXPECT_EQ(DireitaTexto("abc", 10), "abc");
  EXPECT_EQ(DireitaTexto("abc", 0), "");
  EXPECT_EQ(TamanhoTexto("ação"), 4);
  // Only ASCII letters are raised; ç and ã stay as they are.
  EXPECT_EQ(MaiusculaTexto("ação fiscal 1a"), "AçãO FISCAL 1A");
  // Tabs, line breaks and control characters are trimmed along with blanks.
  EXPECT_EQ(TrimTexto("\t\r\n x y \x01"), "x y");
  EXPECT_EQ(RepeteCaracter(U'ç', 3), "ççç");
  EXPECT_EQ(RepeteCaracter(U'0', 0), "");
  // A count of zero or less gives an empty string.
  EXPECT_EQ(RepeteCaracter(U'0', -2), "");
  EXPECT_EQ(AnoDaData(platform::DateTime::Encode(2026, 12, 31, 23, 59)), 2026);
}

TEST(TextRoutinesTest, NumeroComZeros) {
  const struct {
    int width, decimals;
    double value;
    const char* text;
  } cases[] = {
      {6, 0, 123, "000123"},     {6, 0, 1234567, "1234567"}, {9, 0, 0, "000000000"},
      {8, 2, 12.345, "00012.35"}, {3, 0, 12.5, "013"},       {0, 0, 7, "7"},
      // Kept as the ERP has it: zeros go in front of the sign; callers
      // reject negative numbers.
      {4, 0, -5, "00-5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NumeroComZeros(c.width, c.decimals, c.value), c.text) << c.value;
}

TEST(TextRoutinesTest, AlinhaDireita) {
  const struct {
    const char* text;
    int width;
    const char* result;
  } cases[] = {
      {"12", 5, "   12"},
      {" 12", 5, "  12"},    // the taken text counts its blank, the trimmed one doesn't
      {"1234567", 5, "12345"},
      {"ação", 6, "  ação"},  // characters, not bytes
      {"12 ", 3, "12"},
      {"12", 0, ""},
  };
  // The padding is width minus the length of the taken text, applied after trimming. " 12" at 5
  // takes 3 characters, so it gets 2 blanks and becomes "  12"; "12 " at 3 gets none and stays
  // "12".
  for (const auto& c : cases) EXPECT_EQ(AlinhaDireita(c.text, c.width), c.result) << c.text;
}

}  // namespace
}  // namespace quenlo
