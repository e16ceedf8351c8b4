#pragma once
// The SQLite virtual-table module over a connection's DBF tables. Text
// columns are right-trimmed and compare with trailing blanks ignored; an
// equality or range on a column that a CDX tag orders is answered through
// the tag, anything else by a streamed scan of the file.
struct sqlite3;

namespace quenlo::platform::db {

class Connection;

// Registers the module "dbf" on the database; tables are then made with
// CREATE VIRTUAL TABLE temp."NAME" USING dbf.
void RegisterDbfModule(sqlite3* db, Connection& connection);

}  // namespace quenlo::platform::db
