/*
 * Decodes an Interleaved 2 of 5 code by turning bars and the gaps between them into one sequence
 * of wide or narrow flags. It checks a start of four narrow elements and a stop of wide, narrow,
 * narrow. Each group of ten elements between them is then read as two interleaved digits.
 */
#include "tests/support/bar_code_reader.h"

#include <stdexcept>

namespace quenlo::testing {

// Each digit is read by the weights 1, 2, 4, 7, 0 of its wide elements (a
// sum of 11 is 0), the classic way of reading this code.
std::string ReadInterleaved2of5(const std::vector<platform::report::Rect>& bars, double module) {
  std::vector<bool> wide;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    // An element is wide when it is over 1.5 modules. The gap is measured from a bar's right edge
    // to the next bar's left edge, so the flags alternate bar, gap and end with the last bar.
    wide.push_back(bars[i].width > 1.5 * module);
    if (i + 1 < bars.size()) wide.push_back(bars[i + 1].left - bars[i].Right() > 1.5 * module);
  }
  if (wide.size() < 7) throw std::runtime_error("too few elements");
  for (std::size_t i = 0; i < 4; ++i)
    if (wide[i]) throw std::runtime_error("bad start");
  const std::size_t n = wide.size();
  if (!wide[n - 3] || wide[n - 2] || wide[n - 1]) throw std::runtime_error("bad stop");
  // Four start elements plus three stop elements make 7, and each digit pair takes 10. For
  // example, 27 elements hold two pairs, which is four digits.
  if ((n - 7) % 10 != 0) throw std::runtime_error("bad length");
  static constexpr int kWeights[5] = {1, 2, 4, 7, 0};
  std::string digits;
  for (std::size_t at = 4; at + 3 < n; at += 10)
    for (std::size_t parity = 0; parity < 2; ++parity) {
      int sum = 0, wides = 0;
      for (std::size_t k = 0; k < 5; ++k)
        if (wide[at + 2 * k + parity]) {
          sum += kWeights[k];
          ++wides;
        }
      if (wides != 2) throw std::runtime_error("not two wide elements");
      // Wide elements at weights 1 and 2 sum to 3 and give '3'. Weights 4 and 7 sum to 11 and give
      // '0'.
      digits += static_cast<char>('0' + (sum == 11 ? 0 : sum));
    }
  return digits;
}

}  // namespace quenlo::testing
