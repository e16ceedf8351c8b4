#pragma once
// Running another program to its end and capturing what it prints: the child
// gets this process's standard input and one pipe as both standard output and
// standard error. No shell is involved, so arguments reach the child exactly
// as given (blanks, quotes and all).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/error.h"

namespace quenlo::platform {

// The system could not create the pipe, start the child, read its output or
// learn how it ended. The message is the system's text for the error.
class ProcessError : public Exception {
 public:
  using Exception::Exception;
};

struct ProcessOutput {
  // The child's exit status; 128 + the signal number when a signal ended it.
  std::uint32_t exitCode = 0xFFFFFFFFu;
  std::string output;  // standard output and standard error, bytes as written
};

// Starts `arguments[0]` (a path; not searched for in PATH) with the whole list
// as its arguments, in `workingFolder` (the current one when empty), and
// waits for it without a time limit.
ProcessOutput RunCapturingOutput(const std::vector<std::string>& arguments,
                                 const std::string& workingFolder);

}  // namespace quenlo::platform
