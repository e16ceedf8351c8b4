#pragma once
// Runs a shell command (an independent tool the tests use as an oracle) and
// returns its standard output; raises std::runtime_error when it fails.
#include <string>

namespace quenlo::testing {

std::string CommandOutput(const std::string& command);

}  // namespace quenlo::testing
