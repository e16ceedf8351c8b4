/*
 * Builds a table from declared columns, tags, extra index files and rows. StartBulk derives the
 * DbfStructure and checks every tag expression against the columns. It then creates the .dbf,
 * writes its header and creates the .fpt when there are memo fields. BulkWriter::AddRow encodes
 * each row into a buffer that is flushed in 1 MiB blocks. Finish writes the end marker and record
 * count, closes the files, and reopens the table to build each CDX from the written records. Build
 * runs this sequence with the rows collected by Row and DeletedRow.
 */
#include "platform/db/table_builder.h"

#include <cstring>

#include "platform/clock/clock.h"
#include "platform/db/db_error.h"
#include "platform/db/dbf_file.h"
#include "platform/db/dbf_record.h"
#include "platform/db/field_codec.h"
#include "platform/db/memo_file.h"
#include "platform/path/path.h"
#include "platform/text/ascii.h"
#include "platform/text/cp1252.h"

namespace quenlo::platform::db {
namespace {

// Returns the fixed byte width of a type. Memo and general fields take 4 bytes in Visual FoxPro
// and 10 otherwise; 0 means the column's own width applies.
int DefaultWidth(char type, bool visualFoxPro) {
  switch (type) {
    case 'D': case 'B': case 'Y': case 'T': return 8;
    case 'I': return 4;
    case 'L': return 1;
    case 'M': case 'G': return visualFoxPro ? 4 : 10;
    default: return 0;
  }
}

std::string ReplaceExtension(const std::string& path, const std::string& extension) {
  // A dot counts as the extension only after the last '/', so "dir.v1/ITEM" gets the extension
  // appended to the whole path.
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  const std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                               ? path.substr(0, dot)
                               : path;
  // Keep the spelling's case: ITEM.DBF gets ITEM.FPT, item.dbf gets item.fpt.
  const bool upper = dot != std::string::npos && path.substr(dot) == UpperAscii(path.substr(dot));
  return base + (upper ? UpperAscii(extension) : extension);
}

}  // namespace

TableBuilder::TableBuilder(std::string path) : path_(std::move(path)) {}

TableBuilder& TableBuilder::Column(std::string name, char type, int width, int decimals) {
  // Names are upper-cased here; the type is kept as given until MakeStructure upper-cases it.
  columns_.push_back({UpperAscii(name), type, width, decimals, false});
  return *this;
}
TableBuilder& TableBuilder::Nullable(std::string name, char type, int width, int decimals) {
  columns_.push_back({UpperAscii(name), type, width, decimals, true});
  return *this;
}
TableBuilder& TableBuilder::Tag(std::string name, std::string keyExpression, std::string forExpression,
                                bool descending, bool unique) {
  tags_.push_back({std::move(name), std::move(keyExpression), std::move(forExpression), descending, unique});
  return *this;
}
TableBuilder& TableBuilder::IndexFile(std::string fileName, std::vector<CdxTagDefinition> tags) {
  indexFiles_.emplace_back(std::move(fileName), std::move(tags));
  return *this;
}
TableBuilder& TableBuilder::Version(std::uint8_t version) {
  version_ = version;
  return *this;
}
TableBuilder& TableBuilder::CodePageMark(std::uint8_t mark) {
  codePageMark_ = mark;
  return *this;
}
TableBuilder& TableBuilder::MemoBlockSize(std::uint32_t size) {
  memoBlockSize_ = size;
  return *this;
}
TableBuilder& TableBuilder::Row(std::vector<Cell> values) {
  // Rows are only stored; nothing is encoded or checked until Build.
  rows_.emplace_back(std::move(values), false);
  return *this;
}
TableBuilder& TableBuilder::DeletedRow(std::vector<Cell> values) {
  rows_.emplace_back(std::move(values), true);
  return *this;
}

DbfStructure TableBuilder::MakeStructure() const {
  if (columns_.empty()) throw DbError("Tabela sem colunas: " + path_);
  DbfStructure s;
  bool memo = false, vfpTypes = false, nullable = false;
  for (const auto& c : columns_) {
    if (c.type == 'M' || c.type == 'G') memo = true;
    if (c.type == 'I' || c.type == 'B' || c.type == 'Y' || c.type == 'T') vfpTypes = true;
    if (c.nullable) nullable = true;
  }
  // An explicit version wins. Otherwise Visual FoxPro-only types or nullable columns give 0x30,
  // memo columns give 0xF5, and anything else gives 0x03.
  s.version = version_ != 0 ? version_ : (vfpTypes || nullable) ? 0x30 : memo ? 0xF5 : 0x03;
  // Only an explicit non-Visual FoxPro version can reach this, since the derived version for
  // nullable columns is 0x30.
  if (nullable && !s.IsVisualFoxPro()) throw DbError("Colunas anuláveis exigem Visual FoxPro: " + path_);
  // The header's last-update date comes from DefaultClock at build time.
  const DateParts today = DefaultClock().Now().Parts();
  s.updateYear = today.year;
  s.updateMonth = today.month;
  s.updateDay = today.day;
  s.codePageMark = codePageMark_;
  // Bit 0x01 is set when structural tags are declared, and bit 0x02 when a Visual FoxPro table has
  // memo fields.
  s.tableFlags = static_cast<std::uint8_t>((tags_.empty() ? 0 : 0x01) | (memo && s.IsVisualFoxPro() ? 0x02 : 0));
  int nullBits = 0;
  for (const auto& c : columns_) {
    // A name must be 1 to 10 characters after upper-casing.
    if (c.name.empty() || c.name.size() > 10) throw DbError("Nome de coluna inválido: '" + c.name + "'");
    DbfField f;
    f.name = c.name;
    f.type = static_cast<char>(UpperAscii(std::string(1, c.type))[0]);
    const int fixed = DefaultWidth(f.type, s.IsVisualFoxPro());
    // A fixed-size type ignores the width given, so Column("DTCAD", 'D', 20) still gets 8.
    f.width = fixed != 0 ? fixed : c.width;
    f.decimals = c.decimals;
    // FoxPro keeps a long text's width in two bytes; Visual FoxPro does not.
    if (f.width <= 0 || f.width > (f.type == 'C' && !s.IsVisualFoxPro() ? 65535 : 255))
      throw DbError("Coluna " + c.name + " com tamanho inválido");
    if (c.nullable) {
      f.flags = 0x02;
      // Null bits are numbered in column order over the nullable columns only.
      f.nullBit = nullBits++;
    }
    s.fields.push_back(f);
  }
  if (nullBits > 0) {
    DbfField flags;
    flags.name = "_NULLFLAGS";
    flags.type = '0';
    // One byte per eight nullable columns: 9 nullable columns give 2 bytes.
    flags.width = (nullBits + 7) / 8;
    flags.flags = 0x05;
    s.fields.push_back(flags);
  }
  return s;
}

// Carries everything between StartBulk and Finish. count is the number of rows added so far, and
// buffer holds the most recent rows not yet written.
struct TableBuilder::BulkWriter::State {
  std::string path;
  DbfStructure structure;
  std::unique_ptr<FieldDirectory> directory;
  std::unique_ptr<BinaryFile> file;
  std::unique_ptr<MemoFile> memo;
  std::vector<CdxTagDefinition> tags;
  std::vector<std::pair<std::string, std::vector<CdxTagDefinition>>> indexFiles;  // full paths
  std::vector<FieldInfo> fieldInfos;
  std::uint32_t count = 0;
  std::string buffer;
  bool finished = false;

  void Flush() {
    if (buffer.empty()) return;
    // The buffer ends at the end of row count, so its start is RecordOffset(count + 1) minus its
    // size. Example: 3 rows buffered with count 3 land at RecordOffset(1).
    file->WriteAt(structure.RecordOffset(count + 1) - buffer.size(), buffer.data(), buffer.size());
    buffer.clear();
  }
};

std::unique_ptr<TableBuilder::BulkWriter> TableBuilder::StartBulk() {
  auto writer = std::unique_ptr<BulkWriter>(new BulkWriter());
  auto state = std::make_unique<BulkWriter::State>();
  state->path = path_;
  state->structure = MakeStructure();
  state->tags = tags_;
  for (const auto& [name, tags] : indexFiles_)
    state->indexFiles.emplace_back(ExtractFileDir(path_) + "/" + name, tags);
  // The header is serialized before the hidden column is split off, so its descriptor is still
  // written.
  std::string header = SerializeDbfHeader(state->structure);
  // The hidden _NullFlags column is written as a descriptor but read apart.
  auto& fields = state->structure.fields;
  if (!fields.empty() && fields.back().type == '0') {
    state->structure.nullFlagsField = fields.back();
    // Afterwards fields lists the visible columns only, which is the count AddRow expects in each
    // row.
    fields.pop_back();
  }
  for (const auto& f : fields) state->fieldInfos.push_back(f.Info());
  // Refuse unusable tags before creating any file.
  std::vector<CdxTagDefinition> allTags = tags_;
  for (const auto& file : indexFiles_) allTags.insert(allTags.end(), file.second.begin(), file.second.end());
  // Both the key and the FOR expression of every structural and extra tag are checked before any
  // file is created.
  for (const auto& tag : allTags) {
    for (const auto* text : {&tag.keyExpression, &tag.forExpression}) {
      if (text->empty()) continue;
      const std::string problem = Expression::Compile(*text).Check(state->fieldInfos);
      if (!problem.empty())
        throw DbError("Tag " + tag.name + " com expressão \"" + *text + "\" inválida: " + problem);
    }
  }
  state->directory = std::make_unique<FieldDirectory>(state->structure);
  state->file = std::make_unique<BinaryFile>(path_, BinaryFile::Mode::Create);
  state->file->WriteAt(0, header.data(), header.size());
  if (state->structure.HasMemoFields())
    state->memo = MemoFile::Create(ReplaceExtension(path_, ".fpt"), memoBlockSize_);
  writer->state_ = std::move(state);
  return writer;
}

TableBuilder::BulkWriter::~BulkWriter() = default;

void TableBuilder::BulkWriter::AddRow(const std::vector<Cell>& values, bool deleted) {
  State& s = *state_;
  if (values.size() != s.structure.fields.size())
    throw DbError("Linha com " + std::to_string(values.size()) + " valores para " +
                  std::to_string(s.structure.fields.size()) + " colunas: " + s.path);
  DbfRecord record(*s.directory, s.structure.CodePage());
  std::string& bytes = record.Bytes();
  // Unset columns are blanks, while the null flag bytes start at zero.
  std::fill(bytes.begin(), bytes.end(), ' ');
  if (!s.structure.nullFlagsField.name.empty())
    std::memset(bytes.data() + s.structure.nullFlagsField.offset, 0, static_cast<std::size_t>(s.structure.nullFlagsField.width));
  record.SetDeleted(deleted);
  const std::string table = ExtractFileName(s.path);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const DbfField& field = s.structure.fields[i];
    const FieldValue& value = values[i];
    if (field.nullBit >= 0) record.SetNullFlag(field, value.IsNull());
    if (field.IsMemo()) {
      std::uint32_t block = 0;
      // A null or empty memo is stored as block 0. Each other memo is written as a new block, with
      // text converted from UTF-8 to the table's code page and binary data kept as is.
      if (!value.IsNull() && !value.text.empty()) {
        const bool binary = value.kind == FieldValue::Kind::Binary;
        // The journal is local and discarded: bulk memo writes are never undone.
        UndoJournal journal;
        block = s.memo->Write(0, binary ? MemoFile::kBinaryType : MemoFile::kTextType,
                              binary ? value.text : Utf8ToCodePage(value.AsString(), s.structure.CodePage()),
                              journal);
      }
      record.SetFieldBytes(field, EncodeMemoBlock(field, block));
    } else {
      // EncodeField raises DbError when a value does not fit the column.
      record.SetFieldBytes(field, EncodeField(field, value, s.structure.CodePage(), table));
    }
  }
  s.buffer += bytes;
  ++s.count;
  // Rows accumulate until the buffer reaches 1 MiB, then they are written in one call.
  if (s.buffer.size() >= (1u << 20)) s.Flush();
}

void TableBuilder::BulkWriter::Finish() {
  State& s = *state_;
  // A second Finish does nothing.
  if (s.finished) return;
  s.Flush();
  const char eof = 0x1A;
  s.file->WriteAt(s.structure.RecordOffset(s.count + 1), &eof, 1);
  char count[4];
  // The record count goes to header offset 4 little-endian: 300 is written as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) count[i] = static_cast<char>((s.count >> (8 * i)) & 0xFF);
  s.file->WriteAt(4, count, 4);
  // The data and memo files are closed before the table is reopened to read its rows.
  s.file.reset();
  s.memo.reset();
  s.finished = true;
  std::vector<std::pair<std::string, std::vector<CdxTagDefinition>>> files = s.indexFiles;
  // The structural .cdx takes the table's name and is built before the extra index files.
  if (!s.tags.empty()) files.emplace(files.begin(), ReplaceExtension(s.path, ".cdx"), s.tags);
  if (files.empty()) return;
  DbfFile::Options options;
  // Indexes are not opened because they do not exist yet.
  options.openIndexes = false;
  auto table = DbfFile::Open(s.path, options);
  DbfRecord record = table->NewRecordBuffer();
  for (const auto& [path, tags] : files) {
    auto index = CdxIndex::Create(path, tags, s.fieldInfos);
    // The callback reuses one record buffer, so the reference it returns is valid only until the
    // next call.
    index->Rebuild(table->RecordCount(), [&](std::uint32_t recno) -> const RecordView& {
      table->ReadRecord(recno, record);
      return record;
    });
  }
}

void TableBuilder::Build() {
  auto writer = StartBulk();
  for (const auto& [values, deleted] : rows_) writer->AddRow(values, deleted);
  writer->Finish();
}

}  // namespace quenlo::platform::db
