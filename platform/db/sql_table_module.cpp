/*
 * Implements SQLite's virtual-table callbacks over DBF files. Connect declares the columns from
 * the table structure and picks, per column, a CDX tag for equality and one for ranges. BestIndex
 * turns the query's constraints into a plan packed in idxNum, with the tag name in idxStr. Filter
 * decodes the plan, computes tag keys from the constraint values and positions the cursor, Next
 * and Settle step it to each live record, and Column converts field values for SQLite. Filter
 * fetches and refreshes the shared file on every scan, and its record count is read once at that
 * moment.
 */
#include "platform/db/sql_table_module.h"

#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/text/ascii.h"
#include "platform/text/cp1252.h"

namespace quenlo::platform::db {
namespace {

// idxNum: the plan in its low two bits; range flags; for a filtered scan
// the column from bit 8.
enum Plan { kFullScan = 0, kTagEqual = 1, kTagRange = 2, kScanTextEqual = 3 };
// Range flags tell Filter how many arguments follow and in which order, low first and then high; a
// range with both bounds gives idxNum 2|4|8 = 14.
constexpr int kHasLow = 4, kHasHigh = 8;
// For the filtered scan the column sits above the flags: column 5 gives 3 | (5 << 8) = 1283.
constexpr int kColumnShift = 8;

// One per virtual table, holding the structure seen at Connect and the tag chosen for each column;
// base comes first so the sqlite3_vtab pointer SQLite holds can be cast back.
struct DbfVtab {
  sqlite3_vtab base{};
  Connection* connection = nullptr;
  std::string name, path;
  std::vector<DbfField> fields;
  std::vector<std::string> equalTag, rangeTag;  // per column; empty when none serves
};

// One per running scan; base comes first for the same cast. recno is the current record and count
// the total read at Filter; cursor, equalKey and highKey serve the tag plans, filterField and
// filterBytes the filtered scan.
struct DbfCursor {
  sqlite3_vtab_cursor base{};
  std::shared_ptr<DbfFile> file;
  std::unique_ptr<DbfRecord> record;
  int plan = kFullScan;
  std::uint32_t recno = 0, count = 0;
  bool eof = true;
  CdxIndex::Cursor cursor;
  std::string equalKey, highKey;
  bool hasHigh = false;
  // Filtered scan: the column and the text it must equal (trailing blanks
  // dropped, in the table's code page).
  const DbfField* filterField = nullptr;
  std::string filterBytes;
  std::vector<const DbfField*> columns;  // the open file's field of each column
};

const char* DeclaredType(const DbfField& f) {
  switch (f.type) {
    // RTRIM collation makes SQLite ignore trailing blanks when comparing, matching the
    // blank-padded DBF storage; CollationFits requires it of constraints on text columns.
    case 'C': case 'V': return "TEXT COLLATE RTRIM";
    // Whole-number N and F fields are declared INTEGER and the rest NUMERIC, so SQLite compares
    // them as numbers.
    case 'N': case 'F': return f.decimals == 0 ? "INTEGER" : "NUMERIC";
    case 'I': case '+': return "INTEGER";
    case 'B': return "REAL";
    case 'Y': return "CURRENCY";
    case 'D': return "DATE";
    case 'T': case '@': return "DATETIME";
    case 'L': return "LOGICAL";
    case 'M': return "TEXT";
    default: return "BLOB";
  }
}

bool IsTextColumn(const DbfField& f) { return f.type == 'C' || f.type == 'V'; }

// "FIELD" or "ALIAS->FIELD", blanks ignored.
bool IsBareField(const std::string& expression, const std::string& field) {
  std::string e;
  for (char c : UpperAscii(expression))
    if (c != ' ') e += c;
  const auto arrow = e.rfind("->");
  if (arrow != std::string::npos) e = e.substr(arrow + 2);
  return e == field;
}

// Embedded quotes are doubled: a"b becomes "a""b".
std::string Quote(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// A range needs an ascending tag keyed on the bare field, and the first one found is kept. An
// equality accepts any tag whose key reads this column and nothing else, since equal values then
// give equal keys; a bare key replaces any earlier choice, so the last bare tag found wins, while
// among computed keys the first is kept.
void ChooseTags(DbfVtab& vtab, const DbfFile& file) {
  vtab.equalTag.assign(vtab.fields.size(), {});
  vtab.rangeTag.assign(vtab.fields.size(), {});
  for (const auto& ref : file.Indexes().AllTags()) {
    const CdxTagInfo& info = ref.Info();
    // A filtered or unique tag doesn't hold every record.
    if (!info.forExpression.empty() || info.unique) continue;
    for (std::size_t c = 0; c < vtab.fields.size(); ++c) {
      const DbfField& field = vtab.fields[c];
      // Memo columns never get a tag.
      if (field.IsMemo()) continue;
      const bool bare = IsBareField(info.keyExpression, field.name);
      if (bare && !info.descending && vtab.rangeTag[c].empty()) vtab.rangeTag[c] = info.name;
      // Once a column has a tag, only a bare key may still replace it.
      if (!vtab.equalTag[c].empty() && !bare) continue;
      // Any key computed from this column alone gives equal keys to equal values.
      bool alone = bare;
      if (!alone) {
        try {
          const Expression key = Expression::Compile(info.keyExpression);
          // Checking against this one field must report nothing and checking against no fields
          // must report something: the key then depends on this field alone and is not a constant.
          alone = key.Check({field.Info()}).empty() && !key.Check({}).empty();
        } catch (const DbError&) {
          alone = false;
        }
      }
      if (alone && (vtab.equalTag[c].empty() || bare)) vtab.equalTag[c] = info.name;
    }
  }
}

int Connect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** error) {
  auto* connection = static_cast<Connection*>(aux);
  auto vtab = std::make_unique<DbfVtab>();
  vtab->connection = connection;
  // SQLite passes the module, database and table names as argv[0..2]; the table name picks the
  // DBF.
  vtab->name = argc > 2 ? argv[2] : "";
  try {
    vtab->path = connection->TablePath(vtab->name);
    auto file = connection->SharedTable(vtab->path);
    vtab->fields = file->Structure().fields;
    ChooseTags(*vtab, *file);
  } catch (const std::exception& e) {
    *error = sqlite3_mprintf("%s", e.what());
    return SQLITE_ERROR;
  }
  // sqlite3_declare_vtab ignores the table name in this statement; only the column list matters.
  std::string ddl = "CREATE TABLE x(";
  for (std::size_t i = 0; i < vtab->fields.size(); ++i) {
    if (i > 0) ddl += ", ";
    ddl += Quote(vtab->fields[i].name) + " " + DeclaredType(vtab->fields[i]);
  }
  ddl += ")";
  const int rc = sqlite3_declare_vtab(db, ddl.c_str());
  // Returning here lets the unique_ptr free the vtab; ownership passes to SQLite only on success,
  // and Disconnect deletes it.
  if (rc != SQLITE_OK) return rc;
  *out = &vtab.release()->base;
  return SQLITE_OK;
}

int Disconnect(sqlite3_vtab* base) {
  delete reinterpret_cast<DbfVtab*>(base);
  return SQLITE_OK;
}

// A constraint under another collation, such as NOCASE, could match rows the tag order would not,
// so only RTRIM on text and BINARY elsewhere are served.
bool CollationFits(sqlite3_index_info* info, int i, const DbfField& field) {
  const char* collation = sqlite3_vtab_collation(info, i);
  const std::string name = collation != nullptr ? collation : "BINARY";
  return EqualsIgnoreCase(name, IsTextColumn(field) ? "RTRIM" : "BINARY");
}

int BestIndex(sqlite3_vtab* base, sqlite3_index_info* info) {
  auto* vtab = reinterpret_cast<DbfVtab*>(base);
  double rows = 1000;
  try {
    // The record count feeds the cost estimates; 1000 is used when the table can't be opened, and
    // the floor of 1 keeps costs positive.
    rows = std::max<double>(1, vtab->connection->SharedTable(vtab->path)->RecordCount());
  } catch (...) {
  }
  // With no usable plan this stays a full scan costing one unit per row.
  info->idxNum = kFullScan;
  info->estimatedCost = rows;
  info->estimatedRows = static_cast<sqlite3_int64>(rows);

  // Equality through a tag first.
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& c = info->aConstraint[i];
    if (!c.usable || c.iColumn < 0 || c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
    const auto column = static_cast<std::size_t>(c.iColumn);
    if (vtab->equalTag[column].empty() || !CollationFits(info, i, vtab->fields[column])) continue;
    info->idxNum = kTagEqual;
    info->idxStr = sqlite3_mprintf("%s", vtab->equalTag[column].c_str());
    info->needToFreeIdxStr = 1;
    // omit stays unset for tag plans, so SQLite tests each returned row itself; this also covers
    // the full scan Filter falls back to when no key can be built.
    info->aConstraintUsage[i].argvIndex = 1;
    info->estimatedCost = 10;
    info->estimatedRows = 4;
    return SQLITE_OK;
  }
  // Then a range on a column a tag orders by itself.
  for (std::size_t column = 0; column < vtab->fields.size(); ++column) {
    if (vtab->rangeTag[column].empty()) continue;
    int low = -1, high = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
      const auto& c = info->aConstraint[i];
      if (!c.usable || c.iColumn != static_cast<int>(column) || !CollationFits(info, i, vtab->fields[column])) continue;
      if ((c.op == SQLITE_INDEX_CONSTRAINT_GT || c.op == SQLITE_INDEX_CONSTRAINT_GE) && low < 0) low = i;
      if ((c.op == SQLITE_INDEX_CONSTRAINT_LT || c.op == SQLITE_INDEX_CONSTRAINT_LE) && high < 0) high = i;
    }
    if (low < 0 && high < 0) continue;
    int argv = 0;
    info->idxNum = kTagRange;
    if (low >= 0) {
      info->idxNum |= kHasLow;
      info->aConstraintUsage[low].argvIndex = ++argv;
    }
    if (high >= 0) {
      info->idxNum |= kHasHigh;
      info->aConstraintUsage[high].argvIndex = ++argv;
    }
    info->idxStr = sqlite3_mprintf("%s", vtab->rangeTag[column].c_str());
    info->needToFreeIdxStr = 1;
    // With 1000 rows, both bounds cost 1000/16+20 = 82.5 and estimate 63 rows; one bound costs 270
    // and estimates 251.
    info->estimatedCost = rows / ((low >= 0 && high >= 0) ? 16 : 4) + 20;
    info->estimatedRows = static_cast<sqlite3_int64>(rows / ((low >= 0 && high >= 0) ? 16 : 4)) + 1;
    return SQLITE_OK;
  }
  // No tag serves: a text equality is still tested on the record bytes
  // during the scan, without going through SQLite for every row.
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& c = info->aConstraint[i];
    if (!c.usable || c.iColumn < 0 || c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
    const DbfField& field = vtab->fields[static_cast<std::size_t>(c.iColumn)];
    // Only C fields qualify, V fields are left to SQLite. omit is set because FilterMatches gives
    // the RTRIM answer itself, and a cost just under the full scan's makes this plan win.
    if (field.type != 'C' || !CollationFits(info, i, field)) continue;
    info->idxNum = kScanTextEqual | (c.iColumn << kColumnShift);
    info->aConstraintUsage[i].argvIndex = 1;
    info->aConstraintUsage[i].omit = 1;
    info->estimatedCost = rows * 0.9;
    info->estimatedRows = static_cast<sqlite3_int64>(rows / 10) + 1;
    return SQLITE_OK;
  }
  return SQLITE_OK;
}

// The cursor starts empty; Filter opens the file and fills it.
int Open(sqlite3_vtab* base, sqlite3_vtab_cursor** out) {
  auto cursor = std::make_unique<DbfCursor>();
  *out = &cursor.release()->base;
  return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* base) {
  delete reinterpret_cast<DbfCursor*>(base);
  return SQLITE_OK;
}

// Maps SQLite's storage class to a FieldValue; NULL and any other class give Null.
FieldValue FromSqlite(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return FieldValue::FromInteger(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return FieldValue::FromFloat(sqlite3_value_double(v));
    case SQLITE_TEXT:
      return FieldValue::FromText(std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                              static_cast<std::size_t>(sqlite3_value_bytes(v))));
    case SQLITE_BLOB:
      return FieldValue::FromBinary(std::string(static_cast<const char*>(sqlite3_value_blob(v)),
                                                static_cast<std::size_t>(sqlite3_value_bytes(v))));
    default: return FieldValue::Null();
  }
}

// A constraint's value as the column sees it: a text column compares with
// the value's text form (SQLite's, so 1.5 is "1.5").
FieldValue ValueForField(sqlite3_value* v, const DbfField& field) {
  if ((field.type == 'C' || field.type == 'V') && sqlite3_value_type(v) != SQLITE_NULL)
    return FieldValue::FromText(std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                            static_cast<std::size_t>(sqlite3_value_bytes(v))));
  return FromSqlite(v);
}

// The key a record holding `value` in `field` has in the tag: nullopt when
// the value can't be written to the field (then no tag lookup is tried).
std::optional<std::string> KeyOfValue(const DbfFile& file, const TableIndexes::TagRef& tag,
                                      const DbfField& field, const FieldValue& value) {
  // Writing the value into a blank record lets the tag compute the key exactly as it would for a
  // stored record, padding and expression included.
  try {
    DbfFile::Change probe = file.BlankChange();
    file.SetValue(probe, field, value);
    return tag.index->KeyFor(tag.tag, probe.record);
  } catch (const DbError&) {
    return std::nullopt;
  }
}

// Range bounds on text must be plain ASCII from the blank up, where the
// tag's byte order and SQLite's order agree.
bool OrderSafe(const FieldValue& value) {
  // Non-text values always pass. Text with bytes outside 0x20..0x7F sends Filter to a full scan,
  // where SQLite compares every row.
  if (value.kind != FieldValue::Kind::Text) return true;
  for (unsigned char c : value.text)
    if (c < 0x20 || c >= 0x80) return false;
  return true;
}

// Maps a tag name back to the first column that chose it, in the equality or the range list.
const DbfField* ColumnOfTag(const DbfVtab& vtab, const std::string& tag, bool range) {
  const auto& list = range ? vtab.rangeTag : vtab.equalTag;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == tag) return &vtab.fields[i];
  return nullptr;
}

// The text column equals the filter as SQLite's RTRIM collation would say:
// the stored text (read without trailing blanks) against the value without
// trailing spaces.
bool FilterMatches(const DbfCursor& cur) {
  // A null field never equals the filter.
  if (cur.record->NullFlag(*cur.filterField)) return false;
  const std::string_view bytes = cur.record->FieldBytes(*cur.filterField);
  // Trailing bytes up to the blank, control bytes included, are dropped before comparing with
  // filterBytes, whose trailing spaces Filter removed.
  std::size_t length = bytes.size();
  while (length > 0 && static_cast<unsigned char>(bytes[length - 1]) <= ' ') --length;
  return bytes.substr(0, length) == cur.filterBytes;
}

// Moves to the next live record of the plan, starting at the current one.
void Settle(DbfCursor& cur) {
  // Stays on the current record when it is live and passes the plan's test, otherwise advances;
  // eof is set once a scan passes count, or a tag cursor runs out or leaves its key range.
  while (true) {
    if (cur.plan == kFullScan || cur.plan == kScanTextEqual) {
      if (cur.recno > cur.count) {
        cur.eof = true;
        return;
      }
      cur.file->ReadRecord(cur.recno, *cur.record);
      if (!cur.record->Deleted() && (cur.plan == kFullScan || FilterMatches(cur))) return;
      ++cur.recno;
      continue;
    }
    if (!cur.cursor.Valid()) {
      cur.eof = true;
      return;
    }
    const std::string key = cur.cursor.Key();
    // An equality stops at the first different key and a range stops past the high key; the low
    // bound needs no check because the seek started there.
    if ((cur.plan == kTagEqual && key != cur.equalKey) || (cur.plan == kTagRange && cur.hasHigh && key > cur.highKey)) {
      cur.eof = true;
      return;
    }
    cur.recno = cur.cursor.Recno();
    // Tag entries whose record number falls outside 1..count are skipped.
    if (cur.recno >= 1 && cur.recno <= cur.count) {
      cur.file->ReadRecord(cur.recno, *cur.record);
      if (!cur.record->Deleted()) return;
    }
    cur.cursor.Next();
  }
}

int Filter(sqlite3_vtab_cursor* base, int idxNum, const char* idxStr, int argc, sqlite3_value** argv) {
  auto* cur = reinterpret_cast<DbfCursor*>(base);
  auto* vtab = reinterpret_cast<DbfVtab*>(base->pVtab);
  try {
    // Filter runs for each scan, so the file is refreshed and the column map rebuilt here; a
    // column missing from the current file maps to nullptr and reads as NULL.
    cur->file = vtab->connection->SharedTable(vtab->path);
    cur->file->Refresh();
    cur->record = std::make_unique<DbfRecord>(cur->file->NewRecordBuffer());
    cur->columns.clear();
    for (const auto& field : vtab->fields) cur->columns.push_back(cur->file->Directory().Find(field.name));
    cur->count = cur->file->RecordCount();
    cur->eof = false;
    // A full scan from record 1 is also the fallback when a tag or key can't be had; SQLite then
    // tests the constraint on every row.
    cur->plan = kFullScan;
    cur->recno = 1;
    // The low two bits hold the plan; the flags and column are read further down.
    const int plan = idxNum & 3;
    if (plan == kScanTextEqual) {
      const auto column = static_cast<std::size_t>(idxNum >> kColumnShift);
      cur->filterField = column < cur->columns.size() ? cur->columns[column] : nullptr;
      if (argc < 1 || cur->filterField == nullptr || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        cur->eof = true;  // "= NULL" holds for no row
        return SQLITE_OK;
      }
      // SQLite compares a text column with the value's text form.
      std::string value(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                        static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
      while (!value.empty() && value.back() == ' ') value.pop_back();
      // Only trailing spaces are stripped; converting back must give the same text, which catches
      // characters the code page can't hold.
      cur->filterBytes = Utf8ToCodePage(value, cur->file->CodePage());
      // A value longer than the field or with characters the code page lacks
      // equals no stored text.
      if (cur->filterBytes.size() > static_cast<std::size_t>(cur->filterField->width) ||
          CodePageToUtf8(cur->filterBytes, cur->file->CodePage()) != value) {
        cur->eof = true;
        return SQLITE_OK;
      }
      cur->plan = kScanTextEqual;
      Settle(*cur);
      return SQLITE_OK;
    }
    const std::string tagName = idxStr != nullptr ? idxStr : "";
    // A tag that no longer exists in the file leaves the full scan in place.
    const auto tag = plan == kFullScan ? std::nullopt : cur->file->Indexes().FindTag(tagName);
    const DbfField* field = tag ? ColumnOfTag(*vtab, tagName, plan == kTagRange) : nullptr;
    if (tag && field != nullptr) {
      if (plan == kTagEqual && argc >= 1) {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
          cur->eof = true;  // "= NULL" holds for no row
          return SQLITE_OK;
        }
        // When the value can't be written to the field there is no key and the full scan stays.
        if (auto key = KeyOfValue(*cur->file, *tag, *field, ValueForField(argv[0], *field))) {
          cur->plan = kTagEqual;
          cur->equalKey = *key;
          cur->cursor = tag->index->SeekFirst(tag->tag, *key, false);
        }
      } else if (plan == kTagRange) {
        int arg = 0;
        std::optional<FieldValue> low, high;
        if ((idxNum & kHasLow) != 0 && arg < argc) low = ValueForField(argv[arg++], *field);
        if ((idxNum & kHasHigh) != 0 && arg < argc) high = ValueForField(argv[arg++], *field);
        if ((low && low->IsNull()) || (high && high->IsNull())) {
          cur->eof = true;  // comparisons with NULL hold for no row
          return SQLITE_OK;
        }
        // Any bound that isn't order-safe or can't be keyed keeps the full scan.
        const bool safe = (!low || OrderSafe(*low)) && (!high || OrderSafe(*high));
        std::optional<std::string> lowKey, highKey;
        if (low) lowKey = KeyOfValue(*cur->file, *tag, *field, *low);
        if (high) highKey = KeyOfValue(*cur->file, *tag, *field, *high);
        if (safe && (!low || lowKey) && (!high || highKey)) {
          cur->plan = kTagRange;
          cur->hasHigh = highKey.has_value();
          if (highKey) cur->highKey = *highKey;
          // Without a lower bound the walk starts at the tag's first key.
          cur->cursor = lowKey ? tag->index->SeekFirst(tag->tag, *lowKey, false) : tag->index->First(tag->tag);
        }
      }
    }
    Settle(*cur);
  } catch (const std::exception& e) {
    sqlite3_free(vtab->base.zErrMsg);
    vtab->base.zErrMsg = sqlite3_mprintf("%s", e.what());
    return SQLITE_ERROR;
  }
  return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor* base) {
  auto* cur = reinterpret_cast<DbfCursor*>(base);
  try {
    // Scans step the record number and tag plans the tag cursor; Settle then moves on to the next
    // qualifying record.
    if (cur->plan == kFullScan || cur->plan == kScanTextEqual)
      ++cur->recno;
    else
      cur->cursor.Next();
    Settle(*cur);
  } catch (const std::exception& e) {
    sqlite3_free(base->pVtab->zErrMsg);
    base->pVtab->zErrMsg = sqlite3_mprintf("%s", e.what());
    return SQLITE_ERROR;
  }
  return SQLITE_OK;
}

int Eof(sqlite3_vtab_cursor* base) { return reinterpret_cast<DbfCursor*>(base)->eof ? 1 : 0; }

int Column(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int column) {
  auto* cur = reinterpret_cast<DbfCursor*>(base);
  try {
    // column indexes the map built in Filter, which has one entry per declared column.
    const DbfField* live = cur->columns[static_cast<std::size_t>(column)];
    if (live == nullptr) {
      sqlite3_result_null(ctx);
      return SQLITE_OK;
    }
    // Text with the null flag set, or with a byte of 0x80 or above, goes through the file's
    // conversion below.
    if (live->type == 'C' && !cur->record->NullFlag(*live)) {
      // Plain ASCII text needs no conversion: hand SQLite the trimmed bytes.
      const std::string_view bytes = cur->record->FieldBytes(*live);
      std::size_t length = bytes.size();
      while (length > 0 && static_cast<unsigned char>(bytes[length - 1]) <= ' ') --length;
      bool ascii = true;
      for (std::size_t i = 0; i < length && ascii; ++i) ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
      if (ascii) {
        sqlite3_result_text(ctx, bytes.data(), static_cast<int>(length), SQLITE_TRANSIENT);
        return SQLITE_OK;
      }
    }
    const FieldValue v = cur->file->Value(*cur->record, *live);
    switch (v.kind) {
      case FieldValue::Kind::Null: sqlite3_result_null(ctx); break;
      case FieldValue::Kind::Text:
        sqlite3_result_text(ctx, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
        break;
      case FieldValue::Kind::Binary:
        sqlite3_result_blob(ctx, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
        break;
      case FieldValue::Kind::Integer: sqlite3_result_int64(ctx, v.integer); break;
      case FieldValue::Kind::Float: sqlite3_result_double(ctx, v.number); break;
      // Currency reaches SQLite as a double.
      case FieldValue::Kind::Currency: sqlite3_result_double(ctx, v.money.ToDouble()); break;
      case FieldValue::Kind::Logical: sqlite3_result_int(ctx, v.logical ? 1 : 0); break;
      case FieldValue::Kind::Date: {
        // Dates and datetimes become ISO text, so their text order follows time order.
        const std::string text = v.date.Format("yyyy-mm-dd");
        sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
      }
      case FieldValue::Kind::DateTime: {
        const std::string text = v.date.Format("yyyy-mm-dd hh:nn:ss");
        sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        break;
      }
    }
  } catch (const std::exception& e) {
    // The error is reported through the context while the callback itself still returns SQLITE_OK.
    sqlite3_result_error(ctx, e.what(), -1);
  }
  return SQLITE_OK;
}

int Rowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid) {
  *rowid = reinterpret_cast<DbfCursor*>(base)->recno;
  return SQLITE_OK;
}

sqlite3_module MakeModule() {
  sqlite3_module m{};
  m.iVersion = 1;
  // Create and connect share Connect, so CREATE VIRTUAL TABLE and later reconnects both read the
  // table afresh; destroy only disconnects and leaves the DBF file alone.
  m.xCreate = Connect;
  m.xConnect = Connect;
  m.xBestIndex = BestIndex;
  m.xDisconnect = Disconnect;
  m.xDestroy = Disconnect;
  m.xOpen = Open;
  m.xClose = Close;
  m.xFilter = Filter;
  m.xNext = Next;
  m.xEof = Eof;
  m.xColumn = Column;
  m.xRowid = Rowid;
  return m;
}

// A namespace-scope constant, so it lives for the program while SQLite keeps its pointer.
const sqlite3_module kModule = MakeModule();

}  // namespace

void RegisterDbfModule(sqlite3* db, Connection& connection) {
  // The connection becomes the aux pointer Connect reads, with no destructor given, so it must
  // outlive the database handle.
  if (sqlite3_create_module_v2(db, "dbf", &kModule, &connection, nullptr) != SQLITE_OK)
    throw DbError("Não foi possível registrar as tabelas no mecanismo SQL");
}

}  // namespace quenlo::platform::db
