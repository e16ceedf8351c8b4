/*
 * Connects to the folder, opens the named table and walks it from First until Eof, storing each
 * row's value text under its key text. When a key appears again, the later row overwrites the
 * earlier one.
 */
#include "tests/support/table_values.h"

#include "platform/db/connection.h"
#include "platform/db/table.h"

namespace quenlo::testing {

std::map<std::string, std::string> ColumnByKey(const std::string& folder, const std::string& table,
                                               const std::string& keyColumn, const std::string& valueColumn) {
  platform::db::Connection connection(folder);
  connection.Connect();
  platform::db::Table t(connection);
  t.SetTableName(table);
  t.Open();
  std::map<std::string, std::string> values;
  for (t.First(); !t.Eof(); t.Next()) values[t.FieldByName(keyColumn).AsString()] = t.FieldByName(valueColumn).AsString();
  return values;
}

}  // namespace quenlo::testing
