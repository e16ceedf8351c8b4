#include "platform/report/interleaved_2of5.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/report/report_page.h"
#include "tests/support/bar_code_reader.h"

namespace quenlo::platform::report {
namespace {

using testing::ReadInterleaved2of5;

struct Case {
  std::string digits;
  std::string readBack;
};

TEST(Interleaved2of5Test, BarsReadBackAsTheDigitsCentredInTheirBox) {
  const Case cases[] = {
      {"85890000001503803492024071100000000000000012", "85890000001503803492024071100000000000000012"},
      {"0123456789", "0123456789"},
      {"9876543210", "9876543210"},
      {"7", "07"},  // an odd count gets a leading zero
      {"123", "0123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digits);
    BarCode code;
    code.rect = Rect{3, 279, 472, 45};
    code.pattern = Interleaved2of5Pattern(c.digits, 3);
    code.module = 1;
    const std::vector<Rect> bars = BarRectangles(code);
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(ReadInterleaved2of5(bars, code.module), c.readBack);
    EXPECT_NEAR(bars.front().left - code.rect.left, code.rect.Right() - bars.back().Right(), 1e-9);
    for (const Rect& bar : bars) {
      EXPECT_EQ(bar.top, 279);
      EXPECT_EQ(bar.height, 45);
    }
  }
}

TEST(Interleaved2of5Test, WideElementsFollowTheRatioAndTheModule) {
  BarCode code;
  code.rect = Rect{0, 0, 1000, 10};
  code.pattern = Interleaved2of5Pattern("12", 3);
  code.module = 2;
  const std::vector<Rect> bars = BarRectangles(code);
  // Start (4 narrow), one pair (2 + 2 wide of 3, 3 + 3 narrow), stop (wide,
  // narrow, narrow): 4 + 4 * 3 + 6 + 3 + 2 = 27 modules.
  EXPECT_NEAR(bars.back().Right() - bars.front().left, 27 * 2.0, 1e-9);
  EXPECT_EQ(ReadInterleaved2of5(bars, 2), "12");
}

TEST(Interleaved2of5Test, NoDigitsGiveNoBarsAndOtherCharactersAreRefused) {
  EXPECT_TRUE(Interleaved2of5Pattern("").empty());
  for (const char* bad : {"12a4", "1 2", "-1", "12.5"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Interleaved2of5Pattern(bad), Exception);
  }
}

}  // namespace
}  // namespace quenlo::platform::report
