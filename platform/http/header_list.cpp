/*
 * Keeps header lines as whole "Name: value" strings in one vector and renders them for a request;
 * Add replaces a matching line in place, AddLine and Insert never replace, and Value looks a
 * header up without regard to case.
 */
#include "platform/http/header_list.h"

#include "platform/text/ascii.h"

namespace quenlo::platform::http {

void HeaderList::Add(std::string_view name, std::string_view value) {
  std::string line = std::string(name) + ": " + std::string(value);
  for (auto& existing : lines_) {
    // A line matches when it begins with the name byte for byte, so Add("content-type", ...) does
    // not replace "Content-Type: x" and is appended instead.
    if (existing.compare(0, name.size(), name) == 0) {
      existing = std::move(line);
      return;
    }
  }
  lines_.push_back(std::move(line));
}

void HeaderList::Insert(std::size_t index, std::string_view line) {
  // An index past the end appends the line.
  if (index > lines_.size()) index = lines_.size();
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), std::string(line));
}

std::string HeaderList::Value(std::string_view name) const {
  for (const auto& line : lines_) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    if (EqualsIgnoreCase(Trim(std::string_view(line).substr(0, colon)), name))
      return Trim(std::string_view(line).substr(colon + 1));
  }
  return {};
}

std::string HeaderList::Text() const {
  std::string text;
  for (const auto& line : lines_) text += line + "\r\n";
  return text;
}

}  // namespace quenlo::platform::http
