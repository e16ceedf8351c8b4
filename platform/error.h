#pragma once
// The platform's base exception: every failure the program raises derives
// from it, so one handler can catch them all and show the message.
#include <stdexcept>
#include <string>

namespace quenlo::platform {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

}  // namespace quenlo::platform
