#pragma once
// The SQL engine of a connection: SQLite in memory with a virtual table for
// each DBF table a statement names, made the first time it is named.
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace quenlo::platform::db {

class Connection;

class SqlDatabase {
 public:
  explicit SqlDatabase(Connection& connection);
  ~SqlDatabase();
  SqlDatabase(const SqlDatabase&) = delete;
  SqlDatabase& operator=(const SqlDatabase&) = delete;

  sqlite3* Handle() { return db_; }
  // Prepares one statement; the caller finalizes it. Raises DbError with
  // SQLite's message and the statement text.
  sqlite3_stmt* Prepare(const std::string& sql);
  // DbError with SQLite's last message, for failures while stepping.
  [[noreturn]] void Fail(const std::string& what);

 private:
  Connection& connection_;
  sqlite3* db_ = nullptr;
};

}  // namespace quenlo::platform::db
