/*
 * Opens a DBF table with its optional memo file and index files, reads records through a
 * read-ahead window, and writes records in place or at the end. Open first takes back any journal
 * a killed writer left, then parses the header into structure_. The field directory, code page,
 * memo file and indexes are all set up from structure_. Values pass through a Change: BlankChange
 * or ChangeOf starts one, and SetValue fills its bytes and queues memo values. Update and Append
 * then store the memos, the record, the header bytes and the index keys through one UndoJournal
 * under the header lock, and every write or Refresh drops the window by zeroing windowCount_.
 */
#include "platform/db/dbf_file.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/clock/clock.h"
#include "platform/db/db_error.h"
#include "platform/db/field_codec.h"
#include "platform/db/journal_recovery.h"
#include "platform/path/path.h"
#include "platform/text/ascii.h"
#include "platform/text/cp1252.h"

namespace quenlo::platform::db {
namespace {

// Size of the read-ahead window; the records per window are this divided by the record length,
// never fewer than one.
constexpr std::size_t kWindowBytes = 64 * 1024;

// Strips from the last dot on; "CLI.DBF" gives "CLI", and a name without a dot comes back whole.
std::string WithoutExtension(const std::string& fileName) {
  const auto dot = fileName.rfind('.');
  return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

bool HasExtension(const std::string& fileName) { return fileName.rfind('.') != std::string::npos; }

// Stores v little-endian in four bytes.
void PutLe32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A sibling file of the table (memo, index), relative to the table's folder
// unless given as a full path, found without regard to case.
std::string Sibling(const std::string& tablePath, const std::string& name, const std::string& extension) {
  std::string file = ToNativePath(name);
  // The extension is added only when the name has none, so a name that already has one keeps it.
  if (!HasExtension(ExtractFileName(file))) file += extension;
  if (file.empty() || file.front() != '/') file = ExtractFileDir(tablePath) + "/" + file;
  return ResolveCase(file);
}

// Takes back, before the table is read, a write that a killed process left
// half done. Another writer of this engine midway holds the header lock, so
// the lock is taken first. True when a journal was found.
bool RecoverOnOpen(const std::string& path, const std::string& tableName) {
  const std::string journalPath = JournalPathFor(path);
  if (!JournalExists(journalPath)) return false;
  try {
    BinaryFile table(path, BinaryFile::Mode::ReadWrite);
    unsigned char head[10] = {};
    table.ReadSomeAt(0, head, sizeof head);
    // The header length is the little-endian value in bytes 8-9, never taken below 32; e.g. bytes
    // 0x08,0x01 give 264. A short read leaves zeros and so gives 32.
    const std::uint64_t headerLength = std::max(32, head[8] | (head[9] << 8));
    // This is the same range that writers lock, so recovery waits for a live writer instead of
    // undoing its journal mid-write.
    RangeLock lock(table, 0, headerLength);
    RecoverInterruptedWrite(table, journalPath);
  } catch (const DbError& e) {
    // Rethrown with the table's name so the message says which table is stuck.
    throw DbError("Tabela " + tableName + ": uma gravação interrompida não pôde ser desfeita: " + e.what());
  }
  return true;
}

}  // namespace

DbfFile::DbfFile(const std::string& path, BinaryFile::Mode mode) : file_(path, mode) {}

std::unique_ptr<DbfFile> DbfFile::Open(const std::string& requested, const Options& options) {
  std::string path = ToNativePath(requested);
  if (!HasExtension(ExtractFileName(path))) path += ".dbf";
  path = ResolveCase(path);
  if (!FileExists(path)) throw DbError("Tabela não encontrada: " + path);
  // Recovery uses its own read-write handle before the table is opened in the requested mode, so
  // even a read-only open takes back an interrupted write.
  const bool interrupted = RecoverOnOpen(path, UpperAscii(WithoutExtension(ExtractFileName(path))));
  std::unique_ptr<DbfFile> table(
      new DbfFile(path, options.writable ? BinaryFile::Mode::ReadWrite : BinaryFile::Mode::ReadOnly));
  table->name_ = UpperAscii(WithoutExtension(ExtractFileName(path)));

  const std::uint64_t size = table->file_.Size();
  std::string head(32, '\0');
  // Only 32 bytes are read first, because the header length they hold decides how much more to
  // read.
  head.resize(table->file_.ReadSomeAt(0, head.data(), head.size()));
  const std::size_t headerLength = std::max<std::size_t>(32, DbfHeaderLengthHint(head));
  // A file shorter than its stated header keeps the short head, and ParseDbfStructure then rejects
  // it.
  if (size >= headerLength) {
    head.resize(headerLength);
    table->file_.ReadAt(0, head.data(), head.size());
  }
  table->structure_ = ParseDbfStructure(head, size, path);
  // The directory holds a reference to structure_, so structure_ must stay in place for the
  // table's lifetime.
  table->directory_ = std::make_unique<FieldDirectory>(table->structure_);
  table->codePage_ = table->structure_.CodePage();

  if (table->structure_.HasMemoFields()) {
    const std::string memoPath = Sibling(path, WithoutExtension(ExtractFileName(path)), ".fpt");
    // A missing memo file is not an error here; reading a memo or writing a non-empty one raises
    // DbError later.
    if (FileExists(memoPath)) table->memo_ = MemoFile::Open(memoPath, options.writable);
  }
  if (options.openIndexes) {
    std::string structural = Sibling(path, WithoutExtension(ExtractFileName(path)), ".cdx");
    // A missing structural index is tolerated only when the header does not claim one, and it is
    // then passed on as an empty path.
    if (!FileExists(structural)) {
      if (table->structure_.HasStructuralCdx())
        throw DbError("Índice estrutural não encontrado: " + structural + " (tabela " + table->name_ + ")");
      structural.clear();
    }
    std::vector<std::string> listed;
    for (const auto& name : options.indexFiles) {
      const std::string p = Sibling(path, name, ".cdx");
      // Every listed index file must exist, and the first missing one aborts the open.
      if (!FileExists(p)) throw DbError("Arquivo de índice não encontrado: " + p + " (tabela " + table->name_ + ")");
      listed.push_back(p);
    }
    table->indexes_.Open(table->name_, structural, listed, options.writable, table->structure_);
    // After a killed write, prove the indexes match the table before use.
    if (interrupted) table->indexes_.VerifyAgainst(table->structure_.recordCount);
  }
  return table;
}

void DbfFile::Refresh() {
  char count[4];
  // The record count is the little-endian 32-bit value at offset 4.
  file_.ReadAt(4, count, 4);
  std::uint32_t n = 0;
  for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(count[i]);
  const std::uint64_t needed = structure_.headerLength + static_cast<std::uint64_t>(n) * structure_.recordLength;
  // A count larger than the file can hold is refused before it is stored, so the old count stays.
  if (needed > file_.Size())
    throw DbError("Tabela danificada: " + Path() + ": o cabeçalho indica " + std::to_string(n) +
                  " registros, mais do que o arquivo contém");
  structure_.recordCount = n;
  // Zeroing the window count forces the next ReadRecord to reload, since the cached records may be
  // stale.
  windowCount_ = 0;
}

void DbfFile::ReadRecord(std::uint32_t recno, DbfRecord& out, bool fresh) const {
  // Record numbers start at 1; 0 and anything past the last count read are refused.
  if (recno < 1 || recno > structure_.recordCount)
    throw DbError("Registro " + std::to_string(recno) + " fora da tabela " + name_);
  std::string& bytes = out.Bytes();
  bytes.resize(structure_.recordLength);
  if (fresh) {
    file_.ReadAt(structure_.RecordOffset(recno), bytes.data(), bytes.size());
    return;
  }
  // A miss reloads the window starting at recno, so a forward scan reads about kWindowBytes per
  // file read.
  if (recno < windowFirst_ || recno >= windowFirst_ + windowCount_) {
    const std::uint32_t perWindow =
        std::max<std::uint32_t>(1, static_cast<std::uint32_t>(kWindowBytes / structure_.recordLength));
    // E.g. with a record length of 100 a window holds 655 records, but at recno 990 of 1000 only
    // 11 are read.
    const std::uint32_t count = std::min(perWindow, structure_.recordCount - recno + 1);
    window_.resize(static_cast<std::size_t>(count) * structure_.recordLength);
    file_.ReadAt(structure_.RecordOffset(recno), window_.data(), window_.size());
    windowFirst_ = recno;
    windowCount_ = count;
  }
  std::memcpy(bytes.data(),
              window_.data() + static_cast<std::size_t>(recno - windowFirst_) * structure_.recordLength,
              bytes.size());
}

FieldValue DbfFile::Value(const DbfRecord& record, const DbfField& field) const {
  // A set NULL flag wins over whatever bytes the field holds.
  if (record.NullFlag(field)) return FieldValue::Null();
  const std::string_view bytes = record.FieldBytes(field);
  if (!field.IsMemo()) return DecodeField(field, bytes, codePage_);
  const std::uint32_t block = DecodeMemoBlock(field, bytes);
  // Block 0 means nothing is stored, so an 'M' field reads as empty text and other memo types read
  // as NULL.
  if (block == 0) return field.type == 'M' ? FieldValue::FromText("") : FieldValue::Null();
  if (!memo_)
    throw DbError("Arquivo memo da tabela " + name_ + " não encontrado (campo " + field.name + ")");
  MemoFile::Memo memo;
  try {
    memo = memo_->Read(block);
  } catch (const DbError& e) {
    // The memo error is rethrown with the table and field named.
    throw DbError(std::string(e.what()) + " (tabela " + name_ + ", campo " + field.name + ")");
  }
  // Only text-typed memos in 'M' fields without flag bit 0x04 are converted from the table's code
  // page; everything else comes back as raw bytes.
  if (memo.type == MemoFile::kTextType && field.type == 'M' && (field.flags & 0x04) == 0)
    return FieldValue::FromText(CodePageToUtf8(memo.data, codePage_));
  return FieldValue::FromBinary(std::move(memo.data));
}

DbfFile::Change DbfFile::BlankChange() const {
  Change change{NewRecordBuffer(), {}};
  std::string& bytes = change.record.Bytes();
  // Spaces fill every byte, the deletion byte included, so the record starts undeleted; the types
  // listed below are then zeroed and memo fields set to block 0.
  std::fill(bytes.begin(), bytes.end(), ' ');
  for (const auto& field : structure_.fields) {
    switch (field.type) {
      case 'I': case 'B': case 'Y': case 'T': case '+': case '@':
        change.record.SetFieldBytes(field, std::string(static_cast<std::size_t>(field.width), '\0'));
        break;
      default:
        if (field.IsMemo()) change.record.SetFieldBytes(field, EncodeMemoBlock(field, 0));
    }
    // Nullable columns start NULL, as a new row in the ERP does.
    if (field.nullBit >= 0) change.record.SetNullFlag(field, true);
  }
  return change;
}

void DbfFile::SetValue(Change& change, const DbfField& field, const FieldValue& value) const {
  if (field.IsMemo()) {
    // Text, binary and NULL values are queued as given, and any other kind is queued as its string
    // form. Nothing reaches the memo file until Update or Append.
    if (value.kind == FieldValue::Kind::Text || value.IsNull() || value.kind == FieldValue::Kind::Binary) {
      change.memos[&field] = value;
    } else {
      change.memos[&field] = FieldValue::FromText(value.AsString());
    }
    if (field.nullBit >= 0) change.record.SetNullFlag(field, value.IsNull());
    return;
  }
  // NULL becomes a flag only on nullable fields; for other fields NULL goes to EncodeField like
  // any other value.
  if (value.IsNull() && field.nullBit >= 0) {
    change.record.SetNullFlag(field, true);
    change.record.SetFieldBytes(field, EncodeField(field, FieldValue::Null(), codePage_, name_));
    return;
  }
  change.record.SetFieldBytes(field, EncodeField(field, value, codePage_, name_));
  // A non-NULL value clears the flag, so a field once set to NULL can be set back.
  if (field.nullBit >= 0) change.record.SetNullFlag(field, false);
}

FieldValue DbfFile::PendingValue(const Change& change, const DbfField& field) const {
  if (field.IsMemo()) {
    auto it = change.memos.find(&field);
    if (it != change.memos.end()) {
      // A queued NULL reads back as empty text for 'M' fields, matching how Value reads block 0.
      if (it->second.IsNull() && field.type == 'M') return FieldValue::FromText("");
      return it->second;
    }
  }
  // Non-memo fields, and memo fields with nothing queued, are decoded from the record bytes, so an
  // unchanged memo is read from the memo file.
  return Value(change.record, field);
}

void DbfFile::CheckWritable() const {
  if (!file_.Writable()) throw DbError("Tabela " + name_ + " aberta somente para leitura");
  // Any unusable index tag blocks writes, and its message becomes the error.
  if (!indexes_.Unusable().empty()) throw DbError(indexes_.Unusable());
}

void DbfFile::StoreMemos(Change& change, UndoJournal& journal) {
  for (const auto& [field, value] : change.memos) {
    // The record's current block is handed to memo_->Write, which may reuse it; Update copies the
    // on-disk block numbers in before this runs.
    const std::uint32_t oldBlock = DecodeMemoBlock(*field, change.record.FieldBytes(*field));
    std::uint32_t block = 0;
    // Empty text or NULL stores block 0, so the field points at no memo.
    const bool empty = value.IsNull() || value.text.empty();
    if (!empty) {
      if (!memo_) throw DbError("Arquivo memo da tabela " + name_ + " não encontrado (campo " + field->name + ")");
      // Binary values, and every memo type other than 'M', are stored as raw bytes; text in 'M'
      // fields is converted from UTF-8 to the table's code page.
      const bool binary = value.kind == FieldValue::Kind::Binary || field->type != 'M';
      const std::string data = binary ? value.text : Utf8ToCodePage(value.text, codePage_);
      block = memo_->Write(oldBlock, binary ? MemoFile::kBinaryType : MemoFile::kTextType, data, journal);
    }
    change.record.SetFieldBytes(*field, EncodeMemoBlock(*field, block));
  }
}

std::string DbfFile::HeaderDateBytes() const {
  const DateParts today = DefaultClock().Now().Parts();
  std::string out(3, '\0');
  // The three bytes are the year offset from 1900, the month and the day; the year offset is
  // clamped to 0-255 so it fits one byte.
  out[0] = static_cast<char>(std::clamp(today.year - 1900, 0, 255));
  out[1] = static_cast<char>(today.month);
  out[2] = static_cast<char>(today.day);
  return out;
}

void DbfFile::Update(std::uint32_t recno, Change& change) {
  CheckWritable();
  // Updates only existing records, as last counted; appending goes through Append.
  if (recno < 1 || recno > structure_.recordCount)
    throw DbError("Registro " + std::to_string(recno) + " fora da tabela " + name_);
  // Memo availability is checked before any lock or journal, so a write that needs a missing memo
  // file fails with nothing touched.
  for (const auto& [field, value] : change.memos)
    if (!(value.IsNull() || value.text.empty()) && !memo_)
      throw DbError("Arquivo memo da tabela " + name_ + " não encontrado (campo " + field->name + ")");
  // Every write of the table holds the header lock: index files are shared
  // by every record, and the table has one journal.
  RangeLock headerLock(file_, 0, structure_.headerLength);
  // A journal left by a killed writer is undone under the lock before this write starts its own.
  TakeBackInterruptedWrite();
  // The record range is locked inside the header lock, always in that order.
  RangeLock lock(file_, structure_.RecordOffset(recno), structure_.recordLength);
  DbfRecord onDisk = NewRecordBuffer();
  // The record is read fresh, bypassing the window, so the keys to remove come from the record as
  // it is now on disk.
  ReadRecord(recno, onDisk, true);
  // Keys first: a key that can't be computed refuses the write before any byte moves.
  const auto keyChanges = indexes_.Changes(&onDisk, change.record);

  // A memo being replaced reuses the blocks the record holds now.
  for (const auto& [field, value] : change.memos) change.record.SetFieldBytes(*field, onDisk.FieldBytes(*field));

  UndoJournal journal(JournalPathFor(Path()));
  try {
    StoreMemos(change, journal);
    journal.Write(file_, structure_.RecordOffset(recno), change.record.Bytes());
    // Offset 1 is the header's date bytes, which are rewritten with every update.
    journal.Write(file_, 1, HeaderDateBytes());
    indexes_.Apply(keyChanges, recno, journal);
    journal.Finish();
  } catch (...) {
    // On any failure the index changes are undone and the journal restores the bytes already
    // written; the window is then dropped before rethrowing.
    indexes_.UndoLastApply();
    journal.Rollback();
    windowCount_ = 0;
    throw;
  }
  // Queued memos are cleared only after success, so a failed write can be retried with the same
  // Change.
  change.memos.clear();
  windowCount_ = 0;
}

void DbfFile::TakeBackInterruptedWrite() {
  const std::string journalPath = JournalPathFor(Path());
  if (!JournalExists(journalPath)) return;
  RecoverInterruptedWrite(file_, journalPath);
  // Refresh runs after recovery because the undone write may have changed the record count.
  Refresh();
}

std::uint32_t DbfFile::Append(Change& change) {
  CheckWritable();
  for (const auto& [field, value] : change.memos)
    if (!(value.IsNull() || value.text.empty()) && !memo_)
      throw DbError("Arquivo memo da tabela " + name_ + " não encontrado (campo " + field->name + ")");
  RangeLock lock(file_, 0, structure_.headerLength);
  TakeBackInterruptedWrite();
  Refresh();  // another program may have appended meanwhile
  // With 41 records in the header, the new record is number 42.
  const std::uint32_t recno = structure_.recordCount + 1;
  // nullptr stands for the old record, so there are only keys to add and none to remove.
  const auto keyChanges = indexes_.Changes(nullptr, change.record);

  // Memo blocks and the record first, then the count that makes the record
  // part of the table, then the keys; the journal makes it one step.
  UndoJournal journal(JournalPathFor(Path()));
  try {
    StoreMemos(change, journal);
    const std::uint64_t offset = structure_.RecordOffset(recno);
    std::string bytes = change.record.Bytes();
    // The byte 0x1A is written right after the new record, in the same journaled write.
    bytes.push_back('\x1A');
    journal.Write(file_, offset, bytes);
    std::string header = HeaderDateBytes();
    // Seven bytes from offset 1 hold the three date bytes followed by the new count at offset 4,
    // so the date and the count go in one journaled write.
    header.resize(7);
    PutLe32(header.data() + 3, recno);
    journal.Write(file_, 1, header);
    indexes_.Apply(keyChanges, recno, journal);
    journal.Finish();
  } catch (...) {
    indexes_.UndoLastApply();
    journal.Rollback();
    windowCount_ = 0;
    throw;
  }
  // The cached count advances only after Finish succeeds.
  structure_.recordCount = recno;
  change.memos.clear();
  windowCount_ = 0;
  return recno;
}

}  // namespace quenlo::platform::db
