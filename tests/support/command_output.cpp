/*
 * Runs the command through popen and collects all of its standard output in 4096-byte reads. Any
 * nonzero status from pclose, including the command's own failing exit, raises, and the output
 * already read is dropped.
 */
#include "tests/support/command_output.h"

#include <cstdio>
#include <stdexcept>

namespace quenlo::testing {

std::string CommandOutput(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run: " + command);
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (::pclose(pipe) != 0) throw std::runtime_error("failed: " + command);
  return out;
}

}  // namespace quenlo::testing
