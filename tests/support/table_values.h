#pragma once
// Reads back what a table file holds, through the engine, for assertions.
#include <map>
#include <string>

namespace quenlo::testing {

// The text of `valueColumn` of every live row of `table` in `folder`, keyed
// by the text of `keyColumn`.
std::map<std::string, std::string> ColumnByKey(const std::string& folder, const std::string& table,
                                               const std::string& keyColumn, const std::string& valueColumn);

}  // namespace quenlo::testing
