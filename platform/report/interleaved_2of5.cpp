/*
 * Turns a digit string into the module widths of an Interleaved 2 of 5 symbol. Each pair of digits
 * is looked up in the five-element wide/narrow table and merged element by element, the first
 * digit giving the bars and the second the spaces, between the fixed start and stop patterns.
 */
#include "platform/report/interleaved_2of5.h"

#include <string>

#include "platform/error.h"

namespace quenlo::platform::report {
namespace {

// Wide (true) or narrow elements of each digit.
constexpr bool kDigitWide[10][5] = {
    {false, false, true, true, false},  // 0
    {true, false, false, false, true},  // 1
    {false, true, false, false, true},  // 2
    {true, true, false, false, false},  // 3
    {false, false, true, false, true},  // 4
    {true, false, true, false, false},  // 5
    {false, true, true, false, false},  // 6
    {false, false, false, true, true},  // 7
    {true, false, false, true, false},  // 8
    {false, true, false, true, false},  // 9
};

}  // namespace

std::vector<int> Interleaved2of5Pattern(std::string_view digits, int wideModules) {
  // Every character is checked before the empty case, and the message repeats the whole input.
  for (char c : digits)
    if (c < '0' || c > '9')
      throw Exception("Código de barras com caractere inválido: " + std::string(digits));
  if (digits.empty()) return {};
  std::string even(digits);
  // A leading zero keeps the value: "123" is encoded as "0123".
  if (even.size() % 2 != 0) even.insert(even.begin(), '0');

  // Start pattern: narrow bar, space, bar, space.
  std::vector<int> pattern = {1, 1, 1, 1};
  for (std::size_t i = 0; i < even.size(); i += 2) {
    const bool* inBars = kDigitWide[even[i] - '0'];
    const bool* inSpaces = kDigitWide[even[i + 1] - '0'];
    for (int k = 0; k < 5; ++k) {
      // With wideModules 3 the pair "12" gives 3,1, 1,3, 1,1, 1,1, 3,3.
      pattern.push_back(inBars[k] ? wideModules : 1);
      pattern.push_back(inSpaces[k] ? wideModules : 1);
    }
  }
  // Stop pattern; with 4 start elements, 10 per pair and 3 here the count is odd, so the pattern
  // both starts and ends with a bar.
  pattern.insert(pattern.end(), {wideModules, 1, 1});
  return pattern;
}

}  // namespace quenlo::platform::report
