#pragma once
// The optional trace of a transport: each text becomes one line
// "hh:nn:ss:zzz - text" appended to the file. Folders are created when missing;
// a trace that can't be written is dropped, never failing the exchange.
#include <string>
#include <string_view>

namespace quenlo::platform::http {

class TraceFile {
 public:
  void SetPath(std::string path) { path_ = std::move(path); }
  const std::string& Path() const { return path_; }
  bool Enabled() const { return !path_.empty(); }
  void Write(std::string_view text) const;

 private:
  std::string path_;
};

}  // namespace quenlo::platform::http
