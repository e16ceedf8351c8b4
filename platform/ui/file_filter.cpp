/*
 * Turns the ERP filter into Qt's form. It splits the filter into trimmed fields at '|', pairs them
 * as description and patterns, and joins each rebuilt pair with ";;".
 */
#include "platform/ui/file_filter.h"

#include <vector>

#include "platform/text/ascii.h"

namespace quenlo::platform {

std::string ToQtFileFilter(std::string_view erpFilter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Using <= makes a trailing '|' yield a last empty field. For example, "A|" gives "A" and "".
  while (start <= erpFilter.size()) {
    const std::size_t bar = erpFilter.find('|', start);
    const std::size_t end = bar == std::string_view::npos ? erpFilter.size() : bar;
    parts.push_back(Trim(erpFilter.substr(start, end - start)));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  std::string out;
  // Blank input gives an empty filter, not "*".
  if (Trim(erpFilter).empty()) return {};
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    std::string description = parts[i];
    // A description left without patterns gets "*".
    std::string patterns = i + 1 < parts.size() ? parts[i + 1] : std::string("*");
    for (char& c : patterns)
      if (c == ';') c = ' ';
    // Qt reads the patterns from the description's last "(...)": replace it
    // by the real patterns.
    if (!description.empty() && description.back() == ')') {
      const std::size_t open = description.rfind('(');
      // For example, "XML (*.xml)" with "*.xml;*.XML" becomes "XML (*.xml *.XML)".
      if (open != std::string::npos) description = TrimRight(description.substr(0, open));
    }
    if (description.empty() && patterns.empty()) continue;
    if (!out.empty()) out += ";;";
    out += description.empty() ? patterns : description + " (" + patterns + ")";
  }
  return out;
}

}  // namespace quenlo::platform
