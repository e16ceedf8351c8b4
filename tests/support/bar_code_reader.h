#pragma once
// Reads the digits of an Interleaved 2 of 5 bar code back from its drawn
// bars, measuring the bars and the gaps between them: the test's own reader,
// independent of the code that draws them.
#include <string>
#include <vector>

#include "platform/report/report_page.h"

namespace quenlo::testing {

// Raises std::runtime_error when the bars are not a valid code.
std::string ReadInterleaved2of5(const std::vector<platform::report::Rect>& bars, double module);

}  // namespace quenlo::testing
