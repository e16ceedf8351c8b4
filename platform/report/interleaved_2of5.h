#pragma once
// Interleaved 2 of 5 bar code: digits in pairs, the first digit of a pair in
// the bars and the second in the spaces, each digit five elements of which
// two are wide. Start pattern: narrow bar, space, bar, space; stop pattern:
// wide bar, narrow space, narrow bar. No check digit is added.
#include <string_view>
#include <vector>

namespace quenlo::platform::report {

// Widths in modules (narrow 1, wide `wideModules`), alternating bar and space
// and starting with a bar. An odd count of digits gets a leading "0"; no
// digits give no bars. Raises platform::Exception on a character that is not
// a digit.
std::vector<int> Interleaved2of5Pattern(std::string_view digits, int wideModules = 3);

}  // namespace quenlo::platform::report
