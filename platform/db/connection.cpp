/*
 * Maps table names to files inside one data folder and keeps a per-connection cache of open
 * DbfFile objects keyed by full path, plus a SqlDatabase built on first use. The constructor or
 * SetPath records the folder, and Connect checks that it exists. Connect must run before
 * TablePath, AcquireTable, SharedTable or Sql, because each of them calls RequireConnected.
 * Disconnect drops the SQL object and the cache together, so a later Connect starts with no files
 * held by the connection.
 */
#include "platform/db/connection.h"


#include "platform/db/db_error.h"
#include "platform/db/sql_database.h"
#include "platform/path/path.h"

namespace quenlo::platform::db {

Connection::Connection() = default;
Connection::Connection(std::string path) { SetPath(std::move(path)); }
Connection::~Connection() { Disconnect(); }

void Connection::SetPath(std::string path) {
  // Changing folders disconnects first, so files cached for the old folder are never handed out
  // for the new one.
  if (connected_) Disconnect();
  path_ = std::move(path);
  nativePath_ = ResolveCase(ToNativePath(path_));
  while (nativePath_.size() > 1 && nativePath_.back() == '/') nativePath_.pop_back();
}

void Connection::Connect() {
  if (connected_) return;
  // The path is resolved again at connect time, so a folder that appeared or changed case after
  // SetPath is still found.
  nativePath_ = ResolveCase(ToNativePath(path_));
  while (nativePath_.size() > 1 && nativePath_.back() == '/') nativePath_.pop_back();
  if (path_.empty() || !DirectoryExists(nativePath_))
    throw DbError("Pasta de dados não encontrada: " + path_);
  connected_ = true;
}

void Connection::Disconnect() {
  // Only the connection's references go; files still held by datasets stay open through their own
  // shared_ptr.
  sql_.reset();
  tables_.clear();
  connected_ = false;
}

void Connection::RequireConnected() const {
  if (!connected_) throw DbError("Conexão não está aberta: " + path_);
}

std::string Connection::TablePath(std::string_view name) const {
  RequireConnected();
  std::string file = ToNativePath(name);
  const std::string base = ExtractFileName(file);
  if (base.find('.') == std::string::npos) file += ".dbf";
  // Relative names are joined to the folder, while a name starting with '/' is used as given; e.g.
  // "clientes" becomes <folder>/clientes.dbf before its case is resolved.
  if (file.empty() || file.front() != '/') file = nativePath_ + "/" + file;
  file = ResolveCase(file);
  if (!FileExists(file)) throw DbError("Tabela " + std::string(name) + " não encontrada em " + path_);
  return file;
}

bool Connection::TableExists(std::string_view name) const {
  try {
    // Any DbError from TablePath counts as absent, including the one raised when the connection is
    // not open.
    TablePath(name);
    return true;
  } catch (const DbError&) {
    return false;
  }
}

std::shared_ptr<DbfFile> Connection::AcquireTable(const std::string& path,
                                                  const std::vector<std::string>& indexFiles, bool writable) {
  RequireConnected();
  auto it = tables_.find(path);
  // A cached file is reused only when its index list matches exactly, with the same names in the
  // same order, and, for a writer, when it was opened writable. Otherwise a newly opened file
  // replaces the cache entry, and earlier holders keep the old one.
  if (it != tables_.end() && it->second.indexFiles == indexFiles &&
      (!writable || it->second.file->Writable()))
    return it->second.file;
  DbfFile::Options options;
  options.writable = writable;
  options.indexFiles = indexFiles;
  auto file = std::shared_ptr<DbfFile>(DbfFile::Open(path, options).release());
  tables_[path] = Entry{file, indexFiles};
  return file;
}

std::shared_ptr<DbfFile> Connection::SharedTable(const std::string& path) {
  RequireConnected();
  auto it = tables_.find(path);
  // Any cached file is returned, whatever its index list or mode.
  if (it != tables_.end()) return it->second.file;
  return AcquireTable(path, {}, false);
}

SqlDatabase& Connection::Sql() {
  RequireConnected();
  // Built once and kept until Disconnect resets it.
  if (!sql_) sql_ = std::make_unique<SqlDatabase>(*this);
  return *sql_;
}

}  // namespace quenlo::platform::db
