#pragma once
// The message of the exception an action raises, for tables of failure cases.
#include <functional>
#include <string>

namespace quenlo::testing {

// Message of the exception of type E (or a subclass) that `action` raises;
// "no exception" when it raises none. Other exceptions pass through.
template <typename E>
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const E& e) {
    return e.what();
  }
  return "no exception";
}

}  // namespace quenlo::testing
