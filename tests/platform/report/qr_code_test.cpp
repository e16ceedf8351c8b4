#include "platform/report/qr_code.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/error.h"

namespace quenlo::platform::report {
namespace {

// The 7 x 7 finder pattern whose corner is at (x, y): dark ring, light ring,
// dark 3 x 3 centre.
bool FinderAt(const QrMatrix& m, int x, int y) {
  for (int dy = 0; dy < 7; ++dy)
    for (int dx = 0; dx < 7; ++dx) {
      const int ring = std::min(std::min(dx, dy), std::min(6 - dx, 6 - dy));
      const bool expectDark = ring != 1;
      if (m.Dark(x + dx, y + dy) != expectDark) return false;
    }
  return true;
}

TEST(QrCodeTest, SymbolHasItsFindersAndALightQuietZone) {
  const std::string pix =
      "00020101021226830014br.gov.bcb.pix2561qrpix.example.com.br/v2/cobv/"
      "9d36b84fc70b478fb95c12729b90ca256304ABCD";
  for (int quiet : {0, 1, 4}) {
    SCOPED_TRACE(quiet);
    const QrMatrix m = EncodeQrCode(pix, QrEncoding::Automatic, quiet);
    const int symbol = m.Size() - 2 * quiet;
    ASSERT_GE(symbol, 21);
    EXPECT_EQ((symbol - 17) % 4, 0) << "a symbol side is 17 + 4 x version";
    EXPECT_TRUE(FinderAt(m, quiet, quiet));
    EXPECT_TRUE(FinderAt(m, quiet + symbol - 7, quiet));
    EXPECT_TRUE(FinderAt(m, quiet, quiet + symbol - 7));
    EXPECT_FALSE(FinderAt(m, quiet + symbol - 7, quiet + symbol - 7));
    for (int i = 0; i < m.Size(); ++i)
      for (int q = 0; q < quiet; ++q) {
        EXPECT_FALSE(m.Dark(i, q));
        EXPECT_FALSE(m.Dark(q, i));
        EXPECT_FALSE(m.Dark(i, m.Size() - 1 - q));
        EXPECT_FALSE(m.Dark(m.Size() - 1 - q, i));
      }
  }
}

TEST(QrCodeTest, AutomaticEncodingPacksDigitsTighterThanBytes) {
  const std::string digits(100, '7');
  const int automatic = EncodeQrCode(digits, QrEncoding::Automatic, 0).Size();
  const int bytes = EncodeQrCode(digits, QrEncoding::Bytes, 0).Size();
  EXPECT_LT(automatic, bytes);
  // Level L: 100 digits fit version 3 (29 modules), 100 bytes need version 5.
  EXPECT_EQ(automatic, 29);
  EXPECT_EQ(bytes, 37);
}

TEST(QrCodeTest, EmptyAndOversizedTextsAreRefused) {
  EXPECT_THROW(EncodeQrCode(""), Exception);
  EXPECT_THROW(EncodeQrCode(std::string(3000, 'x')), Exception);
  // A NUL byte travels as a byte.
  EXPECT_NO_THROW(EncodeQrCode(std::string("a\0b", 3)));
}

}  // namespace
}  // namespace quenlo::platform::report
