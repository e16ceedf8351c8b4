/*
 * Pins the text helpers to exact outputs: UTF-8 against Windows-1252 and other single-byte code
 * pages, ASCII-only case folding and trimming, integer and decimal parsing, rounding and Brazilian
 * grouping, DateTime day counts with pattern formatting and parsing, and Money in ten-thousandths.
 */
#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/text/ascii.h"
#include "platform/text/cp1252.h"
#include "platform/text/datetime.h"
#include "platform/text/money.h"
#include "platform/text/number.h"

namespace quenlo::platform {
namespace {

// Bytes 1 to 255 all survive Windows-1252 to UTF-8 and back unchanged, while a character with no
// Windows-1252 form, like the check mark, comes back as '?'.
TEST(Cp1252, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
  EXPECT_EQ(Cp1252ToUtf8("\xE9\x80"), "é€");
  EXPECT_EQ(Utf8ToCp1252("ação ✓"), "a\xE7\xE3o ?");
  // Utf8Length counts code points, not bytes: these four letters take six bytes.
  EXPECT_EQ(Utf8Length("ação"), 4u);
}

TEST(Cp1252, OtherCodePagesGoThroughTheirOwnTable) {
  // Every single-byte code page a table header may name, one letter each.
  const struct {
    int codePage;
    const char* bytes;
    const char* text;
  } cases[] = {
      {850, "\x82", "é"},  {737, "\xA2", "λ"},  {857, "\x9F", "ş"},  {861, "\x8C", "ð"},
      {863, "\x82", "é"},  {874, "\xA1", "ก"},  {1255, "\xF9", "ש"}, {1256, "\xDA", "ع"},
      {1257, "\xE0", "ą"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    EXPECT_EQ(CodePageToUtf8(c.bytes, c.codePage), c.text);
    EXPECT_EQ(Utf8ToCodePage(c.text, c.codePage), c.bytes);
  }
  EXPECT_EQ(CodePageToUtf8("\xE9", 9999), "é");  // unknown: Windows-1252
}

TEST(Ascii, FoldsOnlyAsciiLettersAndTrimsControlCharacters) {
  // Only a-z change case, and the two-byte ç and ã pass through untouched, which is also why
  // EqualsIgnoreCase treats ã and Ã as different.
  EXPECT_EQ(UpperAscii("ação x"), "AçãO X");
  EXPECT_TRUE(EqualsIgnoreCase("ConfigKP.ini", "CONFIGKP.INI"));
  EXPECT_FALSE(EqualsIgnoreCase("ã", "Ã"));
  // Trim drops control bytes such as \x01 as well as spaces, tabs and line breaks, but only at the
  // ends, so the inner space stays.
  EXPECT_EQ(Trim("\t\r\n  a b \x01"), "a b");
  EXPECT_EQ(FindIgnoreCase("xxEncoding", "ENCODING"), 2u);
}

// Leading spaces are skipped but trailing ones are not. Both '$' and '0x' mark hexadecimal, so $1F
// is 1*16+15 = 31. A value past the int64 range is rejected rather than wrapped.
TEST(Number, ParsesIntegersAsThePlatformDoes) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {{"12", 12},   {"  12", 12},      {"-7", -7},       {"$1F", 31},
               {"0x10", 16}, {"12 ", std::nullopt}, {"", std::nullopt}, {"1.5", std::nullopt},
               {"abc", std::nullopt}, {"99999999999999999999", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(TryParseInt(c.text), c.value) << c.text;
  EXPECT_THROW(ParseInt("abc"), Exception);
  try {
    ParseInt("abc");
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
  }
}

// 2.675 is stored as a double slightly below 2.675 yet must print 2.68, so rounding can't be plain
// binary. 2.5 giving 3 rules out round-half-even, 9.995 carries into 10.00, and -0.004 prints
// without a minus sign.
TEST(Number, FixedFormattingRoundsHalfAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {{2.675, 2, "2.68"},   {-2.675, 2, "-2.68"}, {0.1 + 0.2, 2, "0.30"},
               {0.005, 2, "0.01"},   {0.004, 2, "0.00"},   {-0.004, 2, "0.00"},
               {1234567, 0, "1234567"}, {9.995, 2, "10.00"}, {0.5, 0, "1"},
               {1.5, 0, "2"},        {2.5, 0, "3"},        {1e16, 0, "10000000000000000"},
               {12.34, 4, "12.3400"}, {0, 3, "0.000"}};
  for (const auto& c : cases) EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value;
  EXPECT_EQ(FormatFixed(1.5, 1, ','), "1,5");
  // FormatBrazilian groups thousands with '.' and puts ',' before the decimals: 1234567.891
  // becomes 1.234.567,89.
  EXPECT_EQ(FormatBrazilian(1234567.891, 2), "1.234.567,89");
  EXPECT_EQ(FormatBrazilian(-999.5, 2), "-999,50");
}

TEST(Number, ParsesDecimalsWithEitherSeparator) {
  EXPECT_EQ(TryParseDecimal("12.5"), 12.5);
  EXPECT_EQ(TryParseDecimal(" 12,5 ", ','), 12.5);
  EXPECT_EQ(TryParseDecimal("1E3"), 1000.0);
  EXPECT_EQ(TryParseDecimal("12,5"), std::nullopt);
  EXPECT_EQ(TryParseDecimal("1.2.3"), std::nullopt);
  EXPECT_EQ(TryParseDecimal("-"), std::nullopt);
}

TEST(DateTimeValue, EncodesDaysSinceTheEpochAndFormats) {
  EXPECT_EQ(DateTime::Encode(1899, 12, 30).value, 0.0);
  EXPECT_EQ(DateTime::Encode(2026, 12, 12).value, 46368.0);
  const DateTime dt = DateTime::Encode(2026, 1, 5, 7, 8, 9, 45);
  EXPECT_EQ(dt.Format("yyyymmddhhnnss"), "20260105070809");
  EXPECT_EQ(dt.Format("dd/mm/yyyy"), "05/01/2026");
  // Here mm right after hh is read as minutes, and zzz as three-digit milliseconds.
  EXPECT_EQ(dt.Format("hh:mm:ss:zzz"), "07:08:09:045");
  EXPECT_EQ(dt.Format("ss:zzz"), "09:045");
  EXPECT_EQ(dt.Format("yyyy-mm-dd'T'hh:nn:ss"), "2026-01-05T07:08:09");
  EXPECT_EQ(dt.Format("d/m/yy"), "5/1/26");
  EXPECT_FALSE(DateTime::TryEncode(2026, 2, 29));
  EXPECT_TRUE(DateTime::TryEncode(2024, 2, 29));
  const DateParts p = DateTime(dt.value).Parts();
  EXPECT_EQ(p.millisecond, 45);
}

TEST(DateTimeValue, ParsesBrazilianAndIsoTexts) {
  EXPECT_EQ(TryParseBrazilianDate("31/12/2025")->Format("yyyy-mm-dd"), "2025-12-31");
  EXPECT_EQ(TryParseBrazilianDate("01/02/2025 10:11:12")->Format("hh:nn:ss"), "10:11:12");
  EXPECT_FALSE(TryParseBrazilianDate("31/02/2025"));
  EXPECT_FALSE(TryParseBrazilianDate("2025-01-01"));
  EXPECT_EQ(TryParseIsoDate("2025-01-02T03:04:05")->Format("dd/mm/yyyy hh:nn:ss"),
            "02/01/2025 03:04:05");
}

TEST(MoneyValue, KeepsTenThousandths) {
  EXPECT_EQ(Money::FromDouble(12.34).units, 123400);
  EXPECT_EQ(Money::FromDouble(0.00005).units, 1);
  // -1.23456 is -12345.6 units, which rounds to -12346; an amount of zero reports itself as not
  // present.
  EXPECT_EQ(Money::FromDouble(-1.23456).units, -12346);
  EXPECT_FALSE(Money::FromDouble(0).IsPresent());
}

}  // namespace
}  // namespace quenlo::platform
