#pragma once
// A temporary folder that is removed with everything in it when the test ends.
#include <string>

namespace quenlo::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // Path of a file or folder inside the temporary folder.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Whole file as bytes; empty when it can't be read.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// Folder of the project's sources and of the shared data beside them.
std::string SourceDir();
std::string SharedDir();

}  // namespace quenlo::testing
