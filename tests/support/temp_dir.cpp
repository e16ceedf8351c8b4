/*
 * TempDir makes a uniquely named folder under the system temporary directory with mkdtemp. On
 * destruction it removes the folder with all its content and ignores errors through the
 * error_code. The file helpers read and write whole files in binary; writing creates missing
 * parent folders and truncates the file. SourceDir and SharedDir come from environment variables,
 * and SharedDir falls back to a folder beside the sources.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quenlo::testing {

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "quenlo-test-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place, so afterwards templ holds the path of the
  // folder it created.
  if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string SourceDir() {
  const char* d = std::getenv("QUENLO_TEST_SOURCE_DIR");
  return d ? d : ".";
}

std::string SharedDir() {
  const char* d = std::getenv("QUENLO_SHARED_DIR");
  return d ? d : SourceDir() + "/../shared";
}

}  // namespace quenlo::testing
