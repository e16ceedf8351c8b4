#pragma once
// A table of a connection as a dataset: open it, walk it (in record order or
// in the order of a tag), Locate a row, Edit/Append it and Post.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dbf_file.h"
#include "platform/db/field.h"

namespace quenlo::platform::db {

class Connection;

enum class DatasetState { Inactive, Browse, Edit, Insert };

class Table final : public FieldSource {
 public:
  explicit Table(Connection& connection);
  ~Table() override;

  // "SICRTC", "SIMDFE.dbf": found in the connection's folder without regard to case.
  void SetTableName(std::string name);
  const std::string& TableName() const { return tableName_; }
  // Index files opened with the table besides its structural CDX.
  std::vector<std::string>& IndexFiles() { return indexFiles_; }
  // The tag that orders the walk; empty for record order. DbError on open
  // tables when no open index file has the tag.
  void SetIndexName(std::string tag);
  const std::string& IndexName() const { return indexName_; }

  // Raises DbError naming the table when it can't be opened.
  void Open();
  void Close();
  bool Active() const { return state_ != DatasetState::Inactive; }
  DatasetState State() const { return state_; }

  // Moving (First, Next, Locate, Append) while editing posts the row when a
  // field was set and cancels it otherwise, as the ERP's client does.
  void First();
  void Next();
  bool Eof() const;
  bool IsEmpty();
  // Records in the file, deleted ones included.
  std::uint32_t RecordCount() const;
  std::uint32_t RecNo() const { return recno_; }

  // Finds the first live row whose fields (names separated by ';') equal the
  // values exactly (text compared without trailing blanks). Uses a tag whose
  // key is made of those fields when there is one. Found: the table moves
  // there. Not found: the position stays.
  bool Locate(std::string_view fieldNames, const std::vector<FieldValue>& values);

  void Edit();
  void Append();
  // Writes the row; on failure the files are unchanged, the table stays in
  // its edit state and DbError is raised.
  void Post();
  void Cancel();  // Close also drops an unposted row

  const std::vector<Field>& Fields() const { return fields_; }
  Field& FieldByName(std::string_view name);  // DbError naming table and field
  Field* FindField(std::string_view name);
  bool FieldExists(std::string_view name) const;

  FieldValue GetFieldValue(int index) const override;
  void SetFieldValue(int index, const FieldValue& value) override;

  // The engine's table, for what the dataset does not offer.
  DbfFile& File();

 private:
  void RequireOpen(const char* what) const;
  void CheckBrowseMode();
  void LoadCurrent();
  bool StepToLive();
  bool Matches(const DbfRecord& record, const std::vector<const DbfField*>& fields,
               const std::vector<FieldValue>& values) const;
  std::optional<std::uint32_t> LocateByTag(const std::vector<const DbfField*>& fields,
                                           const std::vector<FieldValue>& values);

  Connection& connection_;
  std::string tableName_;
  std::vector<std::string> indexFiles_;
  std::string indexName_;
  std::shared_ptr<DbfFile> file_;
  std::optional<TableIndexes::TagRef> order_;
  DatasetState state_ = DatasetState::Inactive;
  std::vector<Field> fields_;
  std::unique_ptr<DbfRecord> current_;
  std::unique_ptr<DbfFile::Change> change_;
  bool modified_ = false;
  std::uint32_t recno_ = 0;
  bool eof_ = true;
  CdxIndex::Cursor cursor_;
};

}  // namespace quenlo::platform::db
