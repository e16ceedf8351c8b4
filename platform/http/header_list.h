#pragma once
// An ordered list of header lines ("Name: value"). Adding a header whose name
// already starts a line replaces that line in place, so the order in which
// headers were first added is the order they are sent in.
#include <string>
#include <string_view>
#include <vector>

namespace quenlo::platform::http {

class HeaderList {
 public:
  void Add(std::string_view name, std::string_view value);
  void AddLine(std::string_view line) { lines_.emplace_back(line); }
  void Insert(std::size_t index, std::string_view line);
  void Clear() { lines_.clear(); }
  bool Empty() const { return lines_.empty(); }
  std::size_t Count() const { return lines_.size(); }
  const std::vector<std::string>& Lines() const { return lines_; }
  // Value of the first line whose name equals `name` ignoring case; empty when none.
  std::string Value(std::string_view name) const;
  // Every line followed by CR LF.
  std::string Text() const;

 private:
  std::vector<std::string> lines_;
};

}  // namespace quenlo::platform::http
