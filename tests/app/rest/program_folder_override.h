#pragma once
// Points the program folder ($QUENLO_PROGRAM_DIR) at another folder for one
// test, restoring the earlier value afterwards.
#include <cstdlib>
#include <string>

namespace quenlo::testing {

class ProgramFolderOverride {
 public:
  explicit ProgramFolderOverride(const std::string& folder) {
    const char* old = std::getenv("QUENLO_PROGRAM_DIR");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("QUENLO_PROGRAM_DIR", folder.c_str(), 1);
  }
  ~ProgramFolderOverride() {
    if (had_) setenv("QUENLO_PROGRAM_DIR", old_.c_str(), 1);
    else unsetenv("QUENLO_PROGRAM_DIR");
  }
  ProgramFolderOverride(const ProgramFolderOverride&) = delete;
  ProgramFolderOverride& operator=(const ProgramFolderOverride&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};

}  // namespace quenlo::testing
