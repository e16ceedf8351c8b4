/*
 * Wraps an in-memory SQLite database for one connection and prepares statements against it,
 * creating a temp-schema virtual table for each DBF table the first time preparation fails on it.
 * Prepare and Fail both turn SQLite's last error message into a DbError.
 */
#include "platform/db/sql_database.h"

#include <sqlite3.h>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/sql_table_module.h"

namespace quenlo::platform::db {
namespace {

std::string QuoteIdentifier(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

SqlDatabase::SqlDatabase(Connection& connection) : connection_(connection) {
  // SQLite may hand back a handle even when opening fails, so it is closed before throwing.
  if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw DbError("Não foi possível iniciar o mecanismo SQL");
  }
  RegisterDbfModule(db_, connection_);
}

SqlDatabase::~SqlDatabase() {
  if (db_ != nullptr) sqlite3_close_v2(db_);
}

void SqlDatabase::Fail(const std::string& what) {
  throw DbError("Erro no SQL: " + std::string(sqlite3_errmsg(db_)) + (what.empty() ? "" : "\n" + what));
}

sqlite3_stmt* SqlDatabase::Prepare(const std::string& sql) {
  // Each missing table the statement names gets its virtual table, then
  // the statement is prepared again.
  for (int attempt = 0; attempt < 64; ++attempt) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc == SQLITE_OK) {
      if (stmt == nullptr) throw DbError("Erro no SQL: comando vazio");
      return stmt;
    }
    const std::string message = sqlite3_errmsg(db_);
    const std::string prefix = "no such table: ";
    // Any error other than a missing table ends preparation with SQLite's message and the SQL
    // text.
    if (message.rfind(prefix, 0) != 0) Fail(sql);
    std::string name = message.substr(prefix.size());
    // A schema-qualified name such as main.X is reduced to X before the lookup.
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(dot + 1);
    if (!connection_.TableExists(name))
      throw DbError("Erro no SQL: tabela " + name + " não encontrada em " + connection_.Path() + "\n" + sql);
    const std::string create = "CREATE VIRTUAL TABLE temp." + QuoteIdentifier(name) + " USING dbf";
    char* error = nullptr;
    if (sqlite3_exec(db_, create.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string text = error != nullptr ? error : "";
      sqlite3_free(error);
      throw DbError("Erro no SQL: tabela " + name + ": " + text);
    }
  }
  // Reached when 64 passes each created a table and the statement still names another missing one.
  Fail(sql);
}

}  // namespace quenlo::platform::db
