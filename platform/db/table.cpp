/*
 * Presents a table file acquired from the Connection as a dataset with the states Inactive,
 * Browse, Edit and Insert. Open builds one Field per structure field, allocates a reusable record
 * buffer, resolves the ordering tag and moves to the first live row. Navigation keeps either
 * recno_ (record order) or cursor_ (tag order), skips deleted rows through StepToLive and marks
 * the end with eof_. Edit and Append create a pending Change that field writes go to, and Post
 * writes it and re-seats the cursor on the written row. Every move first passes through
 * CheckBrowseMode, which posts or cancels a pending row.
 */
#include "platform/db/table.h"

#include <unistd.h>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/text/ascii.h"

namespace quenlo::platform::db {
namespace {

// Splits on ';' or ',' and trims each piece, so "A; B" gives "A","B". Empty input gives one empty
// name, and "A;;B" gives "A","","B"; Locate looks each name up as it is.
std::vector<std::string> SplitNames(std::string_view names) {
  std::vector<std::string> out;
  std::string current;
  for (char c : names) {
    if (c == ';' || c == ',') {
      out.push_back(Trim(current));
      current.clear();
    } else {
      current += c;
    }
  }
  out.push_back(Trim(current));
  return out;
}

// Only spaces are stripped, not tabs: "ABC  " equals "ABC".
bool TextEqualIgnoringTrailingBlanks(std::string_view a, std::string_view b) {
  while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
  while (!b.empty() && b.back() == ' ') b.remove_suffix(1);
  return a == b;
}

// Exact match of a stored value and a searched one, the searched value read
// in the stored value's kind.
bool ValuesMatch(const FieldValue& stored, const FieldValue& wanted) {
  // A null search value matches only a null stored value, whatever the stored kind.
  if (wanted.IsNull()) return stored.IsNull();
  try {
    switch (stored.kind) {
      case FieldValue::Kind::Null:
        // A null stored value also matches a blank text search such as "   ".
        return wanted.kind == FieldValue::Kind::Text && Trim(wanted.text).empty();
      case FieldValue::Kind::Text:
        return TextEqualIgnoringTrailingBlanks(stored.text, wanted.AsString());
      case FieldValue::Kind::Binary:
        // Binary values are compared byte for byte, with no trimming.
        return stored.text == wanted.text;
      case FieldValue::Kind::Integer:
      case FieldValue::Kind::Float:
      case FieldValue::Kind::Currency:
        // Blank text never matches a numeric field, not even one holding zero.
        if (wanted.kind == FieldValue::Kind::Text && Trim(wanted.text).empty()) return false;
        // Numbers compare as floats, so Integer 10, Float 10.0 and Currency 10 all match each
        // other.
        return stored.AsFloat() == wanted.AsFloat();
      case FieldValue::Kind::Date:
        // The search value is cut to its date, so a DateTime with a time of day still matches the
        // stored date.
        return stored.date == wanted.AsDateTime().DateOnly();
      case FieldValue::Kind::DateTime:
        return stored.date.TotalMilliseconds() == wanted.AsDateTime().TotalMilliseconds();
      case FieldValue::Kind::Logical:
        return stored.logical == wanted.AsBoolean();
    }
  } catch (const DbError&) {
    return false;  // a value of another kind (text that is no number) matches nothing
  }
  // Reached only for a stored kind the switch does not list.
  return false;
}

}  // namespace

// Keeps a reference, so the Connection must outlive the Table.
Table::Table(Connection& connection) : connection_(connection) {}
Table::~Table() = default;

void Table::SetTableName(std::string name) {
  // Renaming an open table closes it, which drops any unposted row without writing it.
  if (Active()) Close();
  tableName_ = std::move(name);
}

void Table::SetIndexName(std::string tag) {
  // On an open table, a pending row is posted or cancelled before the order changes.
  if (Active()) CheckBrowseMode();
  indexName_ = std::move(tag);
  order_.reset();
  // On a closed table only the name is stored; Open resolves it.
  if (!Active()) return;
  if (!indexName_.empty()) {
    order_ = file_->Indexes().FindTag(indexName_);
    // When the tag is missing, order_ has already been reset, so the open table keeps walking in
    // record order.
    if (!order_) throw DbError("Tag " + indexName_ + " não encontrada nos índices da tabela " + tableName_);
  }
  // The old recno_/cursor_ position belongs to the previous order, so the walk restarts from the
  // first row.
  First();
}

void Table::Open() {
  if (Active()) return;
  const std::string path = connection_.TablePath(tableName_);
  // The ERP's tables are opened for writing unless the file forbids it.
  const bool writable = ::access(path.c_str(), W_OK) == 0;
  file_ = connection_.AcquireTable(path, indexFiles_, writable);
  fields_.clear();
  const auto& structure = file_->Structure();
  for (std::size_t i = 0; i < structure.fields.size(); ++i) {
    const DbfField& f = structure.fields[i];
    // The position i is the index that GetFieldValue and SetFieldValue later receive from each
    // Field.
    fields_.emplace_back(*this, static_cast<int>(i), f.name, f.type, f.width, f.decimals);
  }
  current_ = std::make_unique<DbfRecord>(file_->NewRecordBuffer());
  // Browse is set before First because First calls RequireOpen, which needs Active().
  state_ = DatasetState::Browse;
  order_.reset();
  if (!indexName_.empty()) {
    order_ = file_->Indexes().FindTag(indexName_);
    if (!order_) {
      // Closing before the throw leaves a failed Open inactive rather than half open.
      Close();
      throw DbError("Tag " + indexName_ + " não encontrada nos índices da tabela " + tableName_);
    }
  }
  First();
}

void Table::Close() {
  // Drops a pending Change unwritten and releases this Table's share of the file; eof_ true makes
  // Eof hold until the next Open.
  state_ = DatasetState::Inactive;
  change_.reset();
  current_.reset();
  fields_.clear();
  file_.reset();
  order_.reset();
  cursor_ = CdxIndex::Cursor();
  recno_ = 0;
  eof_ = true;
}

void Table::RequireOpen(const char* what) const {
  if (!Active()) throw DbError(std::string(what) + ": tabela " + tableName_ + " não está aberta");
}

void Table::LoadCurrent() { file_->ReadRecord(recno_, *current_, true); }

// From the current position (recno_ or cursor_), moves to the first live
// record; false at the end.
bool Table::StepToLive() {
  // In tag order, entries whose recno lies outside 1..RecordCount are skipped like deleted rows.
  // In record order the first out-of-range recno ends the walk. Example: with 3 records and record
  // 2 deleted, starting at 2 it reads 2, steps to 3 and returns true.
  while (true) {
    if (order_) {
      if (!cursor_.Valid()) return false;
      recno_ = cursor_.Recno();
      if (recno_ >= 1 && recno_ <= file_->RecordCount()) {
        file_->ReadRecord(recno_, *current_);
        if (!current_->Deleted()) return true;
      }
      cursor_.Next();
    } else {
      if (recno_ < 1 || recno_ > file_->RecordCount()) return false;
      file_->ReadRecord(recno_, *current_);
      if (!current_->Deleted()) return true;
      ++recno_;
    }
  }
}

void Table::First() {
  RequireOpen("First");
  CheckBrowseMode();
  // Refresh runs in First, IsEmpty and Locate but not in Next, so Next works with the record count
  // from the last refresh.
  file_->Refresh();
  if (order_)
    cursor_ = order_->index->First(order_->tag);
  else
    recno_ = 1;
  eof_ = !StepToLive();
}

void Table::Next() {
  RequireOpen("Next");
  CheckBrowseMode();
  // At the end Next does nothing; there is no wrap-around.
  if (eof_) return;
  if (order_)
    cursor_.Next();
  else
    ++recno_;
  eof_ = !StepToLive();
}

// A closed table always reports Eof.
bool Table::Eof() const { return !Active() || eof_; }

// Scans with its own buffer, so the position and current_ are untouched. It returns true both for
// zero records and when every record is deleted.
bool Table::IsEmpty() {
  RequireOpen("IsEmpty");
  file_->Refresh();
  DbfRecord record = file_->NewRecordBuffer();
  for (std::uint32_t r = 1; r <= file_->RecordCount(); ++r) {
    file_->ReadRecord(r, record);
    if (!record.Deleted()) return false;
  }
  return true;
}

std::uint32_t Table::RecordCount() const {
  RequireOpen("RecordCount");
  return file_->RecordCount();
}

// fields and values are parallel and of equal length, which Locate ensures before calling.
bool Table::Matches(const DbfRecord& record, const std::vector<const DbfField*>& fields,
                    const std::vector<FieldValue>& values) const {
  if (record.Deleted()) return false;
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (!ValuesMatch(file_->Value(record, *fields[i]), values[i])) return false;
  return true;
}

// Through a tag whose key depends on the located fields only: every match
// has the key the values give, so only those keys are visited.
std::optional<std::uint32_t> Table::LocateByTag(const std::vector<const DbfField*>& fields,
                                                const std::vector<FieldValue>& values) {
  std::vector<FieldInfo> infos;
  for (const auto* f : fields) infos.push_back(f->Info());
  // A blank row filled with the searched values gives the key the tag would hold for a match. A
  // value the field can't store returns nullopt, and the caller falls back to a full scan.
  DbfFile::Change probe = file_->BlankChange();
  try {
    for (std::size_t i = 0; i < fields.size(); ++i) file_->SetValue(probe, *fields[i], values[i]);
  } catch (const DbError&) {
    return std::nullopt;
  }
  std::optional<TableIndexes::TagRef> best;
  int bestScore = -1;
  for (const auto& ref : file_->Indexes().AllTags()) {
    const CdxTagInfo& info = ref.Info();
    // Tags with a FOR filter or the unique flag are skipped, since they may not hold an entry for
    // every matching row.
    if (!info.forExpression.empty() || info.unique) continue;
    try {
      // The key must come from the located fields alone, and from at least one of them.
      const Expression key = Expression::Compile(info.keyExpression);
      // Check returns an empty string when the expression can be evaluated with the given fields.
      // This skips keys that need another field, and keys that need no field at all.
      if (!key.Check(infos).empty() || key.Check({}).empty()) continue;
    } catch (const DbError&) {
      continue;
    }
    // Prefer the tag that uses the most of the located fields.
    int score = 0;
    // Counts the located fields the key can't do without. Locating CODITEM;LOJA, a tag on both
    // scores 2 and a tag on CODITEM alone scores 1. On a tie the earlier tag from AllTags is kept.
    for (std::size_t skip = 0; skip < infos.size(); ++skip) {
      std::vector<FieldInfo> fewer = infos;
      fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(skip));
      if (!Expression::Compile(info.keyExpression).Check(fewer).empty()) ++score;
    }
    if (score > bestScore) {
      best = ref;
      bestScore = score;
    }
  }
  if (!best) return std::nullopt;
  const auto key = best->index->KeyFor(best->tag, probe.record);
  if (!key) return std::nullopt;
  DbfRecord record = file_->NewRecordBuffer();
  // Visits only the entries equal to the probe key. Matches still rechecks each row, because a
  // deleted row or an equal key does not prove the fields equal the values.
  for (auto c = best->index->SeekFirst(best->tag, *key, false); c.Valid() && c.Key() == *key; c.Next()) {
    const std::uint32_t recno = c.Recno();
    if (recno < 1 || recno > file_->RecordCount()) continue;
    file_->ReadRecord(recno, record);
    if (Matches(record, fields, values)) return recno;
  }
  // 0 means the tag search was conclusive, which tells Locate to skip the full scan; nullopt means
  // no tag could be used.
  return 0u;  // searched through the tag: no match
}

bool Table::Locate(std::string_view fieldNames, const std::vector<FieldValue>& values) {
  RequireOpen("Locate");
  // A pending row is posted or cancelled before searching, even if nothing is then found.
  CheckBrowseMode();
  const auto names = SplitNames(fieldNames);
  if (names.size() != values.size())
    throw DbError("Locate na tabela " + tableName_ + ": " + std::to_string(names.size()) + " campos e " +
                  std::to_string(values.size()) + " valores");
  std::vector<const DbfField*> fields;
  for (const auto& name : names) {
    const DbfField* f = file_->Directory().Find(name);
    if (f == nullptr) throw DbError("Campo " + name + " não encontrado na tabela " + tableName_);
    fields.push_back(f);
  }
  file_->Refresh();
  std::optional<std::uint32_t> found = LocateByTag(fields, values);
  if (!found) {
    DbfRecord record = file_->NewRecordBuffer();
    // The full scan goes in record order, so the lowest live matching recno wins.
    found = 0;
    for (std::uint32_t recno = 1; recno <= file_->RecordCount(); ++recno) {
      file_->ReadRecord(recno, record);
      if (Matches(record, fields, values)) {
        found = recno;
        break;
      }
    }
  }
  // When nothing is found, recno_, cursor_, eof_ and current_ are all left as they were.
  if (*found == 0) return false;
  recno_ = *found;
  LoadCurrent();
  eof_ = false;
  if (order_) {
    // Keep walking in the tag's order from the found row.
    const auto key = order_->index->KeyFor(order_->tag, *current_);
    cursor_ = key ? order_->index->SeekFirst(order_->tag, *key, false) : CdxIndex::Cursor();
    while (cursor_.Valid() && cursor_.Recno() != recno_ && key && cursor_.Key() == *key) cursor_.Next();
  }
  return true;
}

void Table::Edit() {
  RequireOpen("Edit");
  // Already editing or inserting is a no-op, so an Insert stays an Insert.
  if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) return;
  if (eof_ || recno_ == 0) throw DbError("Edit: tabela " + tableName_ + " sem registro corrente");
  file_->CheckWritable();
  // The Change starts from this fresh copy rather than from the buffer read when the row was
  // reached.
  LoadCurrent();  // the row as it is on disk now
  change_ = std::make_unique<DbfFile::Change>(file_->ChangeOf(*current_));
  // With modified_ false, a move before any field is set cancels rather than posts.
  modified_ = false;
  state_ = DatasetState::Edit;
}

void Table::Append() {
  RequireOpen("Append");
  CheckBrowseMode();
  file_->CheckWritable();
  // recno_ keeps the previous row until Post gives the appended record its number.
  change_ = std::make_unique<DbfFile::Change>(file_->BlankChange());
  modified_ = false;
  state_ = DatasetState::Insert;
}

void Table::Post() {
  RequireOpen("Post");
  if (state_ == DatasetState::Edit) {
    // An exception from Update or Append leaves change_ and the state as they are, so the row can
    // be fixed and posted again.
    file_->Update(recno_, *change_);
  } else if (state_ == DatasetState::Insert) {
    recno_ = file_->Append(*change_);
  } else {
    throw DbError("Post: tabela " + tableName_ + " não está em edição");
  }
  change_.reset();
  state_ = DatasetState::Browse;
  // Reloads the row as written, so current_ shows what the file now holds.
  LoadCurrent();
  eof_ = false;
  if (order_) {
    const auto key = order_->index->KeyFor(order_->tag, *current_);
    cursor_ = key ? order_->index->SeekFirst(order_->tag, *key, false) : CdxIndex::Cursor();
    while (cursor_.Valid() && key && cursor_.Key() == *key && cursor_.Recno() != recno_) cursor_.Next();
  }
}

// Post may throw here, so First, Next, Locate, Append and SetIndexName can raise a write error.
void Table::CheckBrowseMode() {
  if (state_ != DatasetState::Edit && state_ != DatasetState::Insert) return;
  if (modified_)
    Post();
  else
    Cancel();
}

// Outside Edit/Insert this does nothing. Position and current_ are kept, so the row reads again as
// last loaded. modified_ is reset by the next Edit or Append.
void Table::Cancel() {
  if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) {
    change_.reset();
    state_ = DatasetState::Browse;
  }
}

Field* Table::FindField(std::string_view name) {
  for (auto& f : fields_)
    if (EqualsIgnoreCase(f.FieldName(), name)) return &f;
  return nullptr;
}

Field& Table::FieldByName(std::string_view name) {
  RequireOpen("FieldByName");
  if (Field* f = FindField(name)) return *f;
  throw DbError("Campo " + std::string(name) + " não encontrado na tabela " + tableName_);
}

bool Table::FieldExists(std::string_view name) const {
  for (const auto& f : fields_)
    if (EqualsIgnoreCase(f.FieldName(), name)) return true;
  return false;
}

// Expects an open table and an index within the structure, as held by the Fields built in Open. A
// pending row takes precedence, so values set before Post read back at once.
FieldValue Table::GetFieldValue(int index) const {
  const DbfField& field = file_->Structure().fields[static_cast<std::size_t>(index)];
  if (change_) return file_->PendingValue(*change_, field);
  if (eof_) return FieldValue::Null();
  return file_->Value(*current_, field);
}

// Writing is allowed only in Edit or Insert. modified_ makes the next move post the row.
void Table::SetFieldValue(int index, const FieldValue& value) {
  const DbfField& field = file_->Structure().fields[static_cast<std::size_t>(index)];
  if (!change_)
    throw DbError("Tabela " + tableName_ + " não está em modo de edição (campo " + field.name + ")");
  file_->SetValue(*change_, field, value);
  modified_ = true;
}

DbfFile& Table::File() {
  RequireOpen("File");
  return *file_;
}

}  // namespace quenlo::platform::db
