#pragma once
// A DBF table on disk with its memo file and index files: reads records,
// writes them in place and appends, keeping every open index tag up to date.
// A write is all or nothing: when any step fails, the table, memo and index
// files are left byte for byte as they were; when the process dies midway,
// the journal it leaves beside the table makes the next open (or write) of
// this engine take the change back (undo_journal.h, journal_recovery.h).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/binary_file.h"
#include "platform/db/dbf_record.h"
#include "platform/db/dbf_structure.h"
#include "platform/db/field_value.h"
#include "platform/db/memo_file.h"
#include "platform/db/table_indexes.h"

namespace quenlo::platform::db {

class DbfFile {
 public:
  struct Options {
    bool writable = false;
    bool openIndexes = true;                // the structural CDX and `indexFiles`
    std::vector<std::string> indexFiles;    // names or paths, found without regard to case
  };

  // `path` is found without regard to case; ".dbf" is added when the name
  // has no extension. Raises DbError naming the file when it is missing or
  // damaged.
  static std::unique_ptr<DbfFile> Open(const std::string& path, const Options& options);

  const std::string& Path() const { return file_.Path(); }
  const std::string& Name() const { return name_; }  // the table's name, for messages
  const DbfStructure& Structure() const { return structure_; }
  const FieldDirectory& Directory() const { return *directory_; }
  int CodePage() const { return codePage_; }
  bool Writable() const { return file_.Writable(); }
  TableIndexes& Indexes() { return indexes_; }
  const TableIndexes& Indexes() const { return indexes_; }

  // Records in the file, deleted ones included, as last read from the header.
  std::uint32_t RecordCount() const { return structure_.recordCount; }
  // Re-reads the header's record count (another program may have appended).
  void Refresh();

  DbfRecord NewRecordBuffer() const { return DbfRecord(*directory_, codePage_); }
  // Reads record `recno` (from 1). `fresh` bypasses the read-ahead buffer.
  void ReadRecord(std::uint32_t recno, DbfRecord& out, bool fresh = false) const;
  // A field's value, memo fields read from the memo file.
  FieldValue Value(const DbfRecord& record, const DbfField& field) const;

  // A record being written: its bytes plus memo values not yet stored.
  struct Change {
    DbfRecord record;
    std::map<const DbfField*, FieldValue> memos;
  };
  Change BlankChange() const;
  Change ChangeOf(const DbfRecord& record) const { return Change{record, {}}; }
  // Puts a value into the change; raises DbError (nothing written) when it
  // doesn't fit the field.
  void SetValue(Change& change, const DbfField& field, const FieldValue& value) const;
  FieldValue PendingValue(const Change& change, const DbfField& field) const;

  // Writes record `recno`. The keys it leaves are taken from the record as
  // it is on disk under the lock, so a change made meanwhile by another
  // program does not leave stale keys behind. Raises DbError with nothing
  // changed on a refused or failed write.
  void Update(std::uint32_t recno, Change& change);
  // Appends; returns the new record number.
  std::uint32_t Append(Change& change);

  // Raises DbError when writes are refused (read-only, unusable tag).
  void CheckWritable() const;

 private:
  DbfFile(const std::string& path, BinaryFile::Mode mode);
  void StoreMemos(Change& change, UndoJournal& journal);
  // Under the header lock: a journal left by a killed writer is taken back.
  void TakeBackInterruptedWrite();
  std::string HeaderDateBytes() const;

  BinaryFile file_;
  std::string name_;
  DbfStructure structure_;
  std::unique_ptr<FieldDirectory> directory_;
  int codePage_ = 1252;
  std::unique_ptr<MemoFile> memo_;
  TableIndexes indexes_;

  // Read-ahead for scans: a window of whole records.
  mutable std::string window_;
  mutable std::uint32_t windowFirst_ = 0, windowCount_ = 0;
};

}  // namespace quenlo::platform::db
