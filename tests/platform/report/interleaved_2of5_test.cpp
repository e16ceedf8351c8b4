#include "platform/report/interleaved_2of5.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/report/report_page.h"

namespace quenlo::platform::report {
namespace {

// Reads digits back from drawn bars, measuring bars and the gaps between
// them. Each digit is read by the weights 1, 2, 4, 7, 0 of its wide
// elements (a sum of 11 is 0), the classic way of reading this code.
std::string DecodeBars(const std::vector<Rect>& bars, double module) {
  std::vector<bool> wide;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    wide.push_back(bars[i].width > 1.5 * module);
    if (i + 1 < bars.size()) wide.push_back(bars[i + 1].left - bars[i].Right() > 1.5 * module);
  }
  if (wide.size() < 7) throw std::runtime_error("too few elements");
  for (int i = 0; i < 4; ++i)
    if (wide[static_cast<std::size_t>(i)]) throw std::runtime_error("bad start");
  const std::size_t n = wide.size();
  if (!wide[n - 3] || wide[n - 2] || wide[n - 1]) throw std::runtime_error("bad stop");
  if ((n - 7) % 10 != 0) throw std::runtime_error("bad length");
  static constexpr int kWeights[5] = {1, 2, 4, 7, 0};
  std::string digits;
  for (std::size_t at = 4; at + 3 < n; at += 10)
    for (int parity = 0; parity < 2; ++parity) {
      int sum = 0, wides = 0;
      for (int k = 0; k < 5; ++k)
        if (wide[at + static_cast<std::size_t>(2 * k + parity)]) {
          sum += kWeights[k];
          ++wides;
        }
      if (wides != 2) throw std::runtime_error("not two wide elements");
      digits += static_cast<char>('0' + (sum == 11 ? 0 : sum));
    }
  return digits;
}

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
    EXPECT_EQ(DecodeBars(bars, code.module), c.readBack);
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
  EXPECT_EQ(DecodeBars(bars, 2), "12");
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
