#pragma once
// A connection to a folder of ERP tables (the company folder, the ERP root).
// Tables and queries of one connection share the open table files, so what
// a table writes the connection's queries see at once.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dbf_file.h"

struct sqlite3;

namespace quenlo::platform::db {

class SqlDatabase;

class Connection {
 public:
  Connection();
  explicit Connection(std::string path);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The folder, as the ERP writes it ("C:\SIS\FIRMA01" or a native path).
  void SetPath(std::string path);
  const std::string& Path() const { return path_; }
  // Raises DbError when the folder does not exist.
  void Connect();
  void Disconnect();
  bool Connected() const { return connected_; }

  // The file of a table named without regard to case; ".dbf" is added when
  // the name has no extension. Raises DbError when there is no such table.
  std::string TablePath(std::string_view name) const;
  bool TableExists(std::string_view name) const;

  // The open file of a table, shared by the connection's datasets. A writer
  // or a different index list gets a file opened for it.
  std::shared_ptr<DbfFile> AcquireTable(const std::string& path, const std::vector<std::string>& indexFiles,
                                        bool writable);
  // The file currently shared for `path`, opened read-only with its
  // structural index when none is.
  std::shared_ptr<DbfFile> SharedTable(const std::string& path);

  SqlDatabase& Sql();

 private:
  void RequireConnected() const;

  std::string path_;
  std::string nativePath_;
  bool connected_ = false;
  struct Entry {
    std::shared_ptr<DbfFile> file;
    std::vector<std::string> indexFiles;
  };
  std::map<std::string, Entry> tables_;
  std::unique_ptr<SqlDatabase> sql_;
};

}  // namespace quenlo::platform::db
