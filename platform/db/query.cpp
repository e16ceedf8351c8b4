/*
 * Runs SQL on the connection's SQLite database and keeps the whole result in memory. SetSql and
 * AddSql reparse the text for ":name" parameters. Open prepares the statement, binds the
 * parameters by name, and steps through every row, converting each column by a type letter chosen
 * once per column. It then builds read-only fields named after the columns. First, Next and
 * GetFieldValue move over the cached rows without calling SQLite.
 */
#include "platform/db/query.h"

#include <sqlite3.h>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/sql_database.h"
#include "platform/text/ascii.h"

namespace quenlo::platform::db {
namespace {

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Finalizes the statement on every exit from Open, including a failed step.
struct StatementGuard {
  sqlite3_stmt* stmt;
  ~StatementGuard() { sqlite3_finalize(stmt); }
};

void Bind(sqlite3_stmt* stmt, int index, const FieldValue& v) {
  switch (v.kind) {
    case FieldValue::Kind::Null: sqlite3_bind_null(stmt, index); break;
    case FieldValue::Kind::Text:
      // SQLITE_TRANSIENT makes SQLite copy the bytes. The date texts below need this because they
      // are locals.
      sqlite3_bind_text(stmt, index, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
      break;
    case FieldValue::Kind::Binary:
      sqlite3_bind_blob(stmt, index, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
      break;
    case FieldValue::Kind::Integer: sqlite3_bind_int64(stmt, index, v.integer); break;
    case FieldValue::Kind::Float: sqlite3_bind_double(stmt, index, v.number); break;
    // Money is bound as a double and dates as ISO text, which ValueOf parses back when reading.
    case FieldValue::Kind::Currency: sqlite3_bind_double(stmt, index, v.money.ToDouble()); break;
    case FieldValue::Kind::Logical: sqlite3_bind_int(stmt, index, v.logical ? 1 : 0); break;
    case FieldValue::Kind::Date: {
      const std::string text = v.date.Format("yyyy-mm-dd");
      sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      break;
    }
    case FieldValue::Kind::DateTime: {
      const std::string text = v.date.Format("yyyy-mm-dd hh:nn:ss");
      sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      break;
    }
  }
}

// The field type letter a column's declared type stands for.
char TypeOfDeclared(const char* declared, int storage) {
  // Names are matched exactly after upper-casing, except for the TEXT prefix. Anything else, such
  // as VARCHAR(20) or an expression column with no declared type, falls to the storage class:
  // integer gives 'N' and blob gives 'G'.
  const std::string d = declared != nullptr ? UpperAscii(declared) : "";
  if (d == "DATE") return 'D';
  if (d == "DATETIME") return 'T';
  if (d == "LOGICAL") return 'L';
  if (d == "CURRENCY") return 'Y';
  if (d == "INTEGER" || d == "NUMERIC") return 'N';
  if (d == "REAL") return 'B';
  if (d.rfind("TEXT", 0) == 0) return 'C';
  switch (storage) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return 'N';
    case SQLITE_BLOB: return 'G';
    default: return 'C';
  }
}

FieldValue ValueOf(sqlite3_stmt* stmt, int column, char type) {
  const int storage = sqlite3_column_type(stmt, column);
  if (storage == SQLITE_NULL) return FieldValue::Null();
  switch (type) {
    case 'D':
    case 'T': {
      const std::string text(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)));
      auto d = TryParseIsoDate(text);
      // Text that isn't an ISO date is returned as text rather than failing the query.
      if (!d) return FieldValue::FromText(text);
      return type == 'D' ? FieldValue::FromDate(*d) : FieldValue::FromDateTime(*d);
    }
    case 'L': return FieldValue::FromBool(sqlite3_column_int64(stmt, column) != 0);
    case 'Y': return FieldValue::FromMoney(Money::FromDouble(sqlite3_column_double(stmt, column)));
    default: break;
  }
  switch (storage) {
    case SQLITE_INTEGER: return FieldValue::FromInteger(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT: return FieldValue::FromFloat(sqlite3_column_double(stmt, column));
    case SQLITE_BLOB:
      return FieldValue::FromBinary(std::string(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                                                static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))));
    default:
      return FieldValue::FromText(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                              static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))));
  }
}

}  // namespace

Query::Query(Connection& connection) : connection_(connection) {}
Query::~Query() = default;

void Query::SetSql(std::string sql) {
  Close();
  sql_ = std::move(sql);
  ParseParams();
}

void Query::AddSql(std::string_view line) {
  std::string sql = sql_;
  if (!sql.empty()) sql += "\n";
  sql += line;
  SetSql(std::move(sql));
}

// Parameters are ":name" outside quotes and comments; values already set on
// a parameter of the same name are kept.
void Query::ParseParams() {
  std::vector<QueryParam> found;
  const std::string& s = sql_;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // Quoted text is skipped up to its closing quote, so a ':' inside a literal is not a
    // parameter. A doubled quote ends one quoted run and starts the next.
    if (c == '\'' || c == '"') {
      const char quote = c;
      for (++i; i < s.size() && s[i] != quote; ++i) {
      }
      continue;
    }
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      while (i < s.size() && s[i] != '\n') ++i;
      continue;
    }
    // A colon right after another colon, as in "a::b", doesn't start a parameter, and neither does
    // a ':' not followed by a name character.
    if (c == ':' && i + 1 < s.size() && IsNameChar(s[i + 1]) && (i == 0 || s[i - 1] != ':')) {
      std::size_t end = i + 1;
      while (end < s.size() && IsNameChar(s[end])) ++end;
      const std::string name = s.substr(i + 1, end - i - 1);
      bool seen = false;
      // Each name is kept once, compared case-insensitively. A value already set under that name
      // carries over, so changing the SQL keeps parameter values.
      for (const auto& p : found) seen = seen || EqualsIgnoreCase(p.Name(), name);
      if (!seen) {
        QueryParam param(name);
        for (const auto& old : params_)
          if (EqualsIgnoreCase(old.Name(), name)) param.SetValue(old.Value());
        found.push_back(std::move(param));
      }
      i = end - 1;
    }
  }
  params_ = std::move(found);
}

QueryParam& Query::ParamByName(std::string_view name) {
  for (auto& p : params_)
    if (EqualsIgnoreCase(p.Name(), name)) return p;
  throw DbError("Parâmetro '" + std::string(name) + "' não encontrado no SQL");
}

void Query::Open() {
  Close();
  SqlDatabase& db = connection_.Sql();
  StatementGuard guard{db.Prepare(sql_)};
  sqlite3_stmt* stmt = guard.stmt;
  const int paramCount = sqlite3_bind_parameter_count(stmt);
  for (int i = 1; i <= paramCount; ++i) {
    const char* raw = sqlite3_bind_parameter_name(stmt, i);
    if (raw == nullptr) continue;
    // SQLite reports names with their prefix character, which is dropped here. A parameter with no
    // matching QueryParam stays unbound, which SQLite treats as NULL. A nameless "?" is skipped.
    const std::string_view name = std::string_view(raw).substr(1);
    for (const auto& p : params_)
      if (EqualsIgnoreCase(p.Name(), name)) Bind(stmt, i, p.Value());
  }
  const int columns = sqlite3_column_count(stmt);
  std::vector<char> types(static_cast<std::size_t>(columns), 0);
  rows_.clear();
  while (true) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    // Any step result other than a row or done goes to Fail with the SQL text.
    if (rc != SQLITE_ROW) db.Fail(sql_);
    std::vector<FieldValue> row;
    row.reserve(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      char& type = types[static_cast<std::size_t>(c)];
      // The type letter is fixed on the first row, so every later row is converted the same way.
      if (type == 0) type = TypeOfDeclared(sqlite3_column_decltype(stmt, c), sqlite3_column_type(stmt, c));
      row.push_back(ValueOf(stmt, c, type));
    }
    rows_.push_back(std::move(row));
  }
  fields_.clear();
  for (int c = 0; c < columns; ++c) {
    char type = types[static_cast<std::size_t>(c)];
    // Only reached when there were no rows; then a column with no declared type becomes 'C'.
    if (type == 0) type = TypeOfDeclared(sqlite3_column_decltype(stmt, c), SQLITE_TEXT);
    fields_.emplace_back(*this, c, sqlite3_column_name(stmt, c), type, 0, 0);
  }
  active_ = true;
  row_ = 0;
}

void Query::Close() {
  active_ = false;
  rows_.clear();
  fields_.clear();
  row_ = 0;
}

void Query::First() { row_ = 0; }

void Query::Next() {
  // Next stops at rows_.size(), one past the last row, where GetFieldValue returns Null.
  if (row_ < rows_.size()) ++row_;
}

Field* Query::FindField(std::string_view name) {
  for (auto& f : fields_)
    if (EqualsIgnoreCase(f.FieldName(), name)) return &f;
  return nullptr;
}

Field& Query::FieldByName(std::string_view name) {
  if (!active_) throw DbError("Consulta fechada: campo " + std::string(name) + " não disponível");
  if (Field* f = FindField(name)) return *f;
  throw DbError("Campo " + std::string(name) + " não encontrado na consulta");
}

FieldValue Query::GetFieldValue(int index) const {
  if (!active_ || row_ >= rows_.size()) return FieldValue::Null();
  return rows_[row_][static_cast<std::size_t>(index)];
}

void Query::SetFieldValue(int index, const FieldValue&) {
  // Query fields are read-only, so every assignment raises.
  throw DbError("Campo " + fields_[static_cast<std::size_t>(index)].FieldName() +
                " de uma consulta não pode ser alterado");
}

}  // namespace quenlo::platform::db
