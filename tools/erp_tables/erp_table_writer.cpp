/*
 * Builds an ERP table file for the demo tree and the tests by collecting structure changes and
 * named rows, then handing everything to platform::db::TableBuilder in Write. The constructor
 * copies the table's layout, so the With… calls change only this writer's copy and never the
 * shared list. Rows keep their column names until Write, where each is turned into a position
 * against the layout as it stands at that moment. Because of this, removing a column after a row
 * that names it makes Write raise, so structure changes must come before rows.
 */
#include "tools/erp_tables/erp_table_writer.h"

#include <algorithm>
#include <cctype>

#include "platform/error.h"
#include "platform/path/path.h"
#include "platform/text/ascii.h"

namespace quenlo::erp_tables {

using platform::db::Cell;

namespace {

// The cast to unsigned char keeps std::isalnum defined for bytes above 127.
bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// True when `expression` names `column` as a whole word ("STR(NO_LAN,10)"
// names NO_LAN, not NO_LA).
bool NamesColumn(std::string_view expression, std::string_view column) {
  // With expression "STR(NO_LAN,10)" and column "NO_LA", the text matches at offset 4, but the
  // next character is 'N', so endsWord is false and that match is skipped.
  for (std::size_t at = 0; at + column.size() <= expression.size(); ++at) {
    if (!platform::EqualsIgnoreCase(expression.substr(at, column.size()), column)) continue;
    const bool startsWord = at == 0 || !IsNameCharacter(expression[at - 1]);
    const std::size_t end = at + column.size();
    const bool endsWord = end == expression.size() || !IsNameCharacter(expression[end]);
    if (startsWord && endsWord) return true;
  }
  return false;
}

}  // namespace

ErpTableWriter::ErpTableWriter(std::string_view table, const std::string& folder)
    : layout_(LayoutOf(table)), folder_(folder) {}

// ColumnIndex runs before any erase, so an unknown name raises with the columns and tags left
// untouched. Dropping SERIE_CRT from SICRTC also drops the SICODCRT tag, whose expression is
// "CODIGO_CRT+SERIE_CRT".
ErpTableWriter& ErpTableWriter::WithoutColumn(std::string_view column) {
  auto& columns = layout_.columns;
  columns.erase(columns.begin() + static_cast<std::ptrdiff_t>(ColumnIndex(column)));
  auto& tags = layout_.tags;
  tags.erase(std::remove_if(tags.begin(), tags.end(),
                            [&](const TagLayout& t) { return NamesColumn(t.expression, column); }),
             tags.end());
  return *this;
}

ErpTableWriter& ErpTableWriter::WithWidth(std::string_view column, int width) {
  // The width is not checked here; a value too wide for it shows up only when Write raises.
  layout_.columns[ColumnIndex(column)].width = width;
  return *this;
}

ErpTableWriter& ErpTableWriter::WithoutTags() {
  layout_.tags.clear();
  return *this;
}

ErpTableWriter& ErpTableWriter::WithNullable(std::string_view column) {
  // Stores the layout's own spelling. If the column is later removed, the name matches no column
  // at Write and is ignored.
  nullable_.push_back(layout_.columns[ColumnIndex(column)].name);
  return *this;
}

ErpTableWriter& ErpTableWriter::WithTagsInFile(std::string fileName) {
  // Passing an empty name puts the tags back into the table's own CDX, because Write tests for an
  // empty tagFile_.
  tagFile_ = std::move(fileName);
  return *this;
}

ErpTableWriter& ErpTableWriter::Row(std::initializer_list<NamedCell> values) {
  return Row(std::vector<NamedCell>(values));
}

ErpTableWriter& ErpTableWriter::Row(const std::vector<NamedCell>& values) { return Add(values, false); }

ErpTableWriter& ErpTableWriter::DeletedRow(std::initializer_list<NamedCell> values) { return Add(values, true); }

// Rows stay in call order, with deleted rows mixed in among the others. If one row names a column
// twice, Positional assigns the values in order, so the last one wins.
ErpTableWriter& ErpTableWriter::Add(const std::vector<NamedCell>& values, bool deleted) {
  PendingRow row{{}, deleted};
  for (const auto& [name, value] : values) {
    ColumnIndex(name);  // names checked now, where the caller made the mistake
    row.values.emplace_back(std::string(name), value);
  }
  rows_.push_back(std::move(row));
  return *this;
}

// Uses the layout's name rather than the caller's, so a writer made for "lfgnre.dbf" writes
// LFGNRE.DBF.
std::string ErpTableWriter::Path() const { return platform::JoinPath(folder_, layout_.name + ".DBF"); }

// Computed on each call because WithoutColumn shifts the positions of later columns.
std::size_t ErpTableWriter::ColumnIndex(std::string_view column) const {
  const auto& columns = layout_.columns;
  const auto found = std::find_if(columns.begin(), columns.end(),
                                  [&](const ColumnLayout& c) { return platform::EqualsIgnoreCase(c.name, column); });
  if (found == columns.end())
    throw platform::Exception("Coluna " + std::string(column) + " não existe em " + layout_.name);
  return static_cast<std::size_t>(found - columns.begin());
}

std::vector<Cell> ErpTableWriter::Positional(const PendingRow& row) const {
  // Columns the row does not name keep a default-constructed Cell.
  std::vector<Cell> cells(layout_.columns.size());
  for (const auto& [name, value] : row.values) cells[ColumnIndex(name)] = value;
  return cells;
}

// Columns are declared first, then tags, then rows, and Build comes last. When a tag file is set
// but the layout has no tags left, no index file is requested at all.
void ErpTableWriter::Write() const {
  platform::db::TableBuilder builder(Path());
  for (const ColumnLayout& c : layout_.columns) {
    const bool nullable = std::any_of(nullable_.begin(), nullable_.end(),
                                      [&](const std::string& n) { return platform::EqualsIgnoreCase(n, c.name); });
    if (nullable)
      builder.Nullable(c.name, c.type, c.width, c.decimals);
    else
      builder.Column(c.name, c.type, c.width, c.decimals);
  }
  if (tagFile_.empty()) {
    for (const TagLayout& t : layout_.tags) builder.Tag(t.name, t.expression);
  } else if (!layout_.tags.empty()) {
    std::vector<platform::db::CdxTagDefinition> tags;
    for (const TagLayout& t : layout_.tags) tags.push_back({t.name, t.expression, ""});
    builder.IndexFile(tagFile_, std::move(tags));
  }
  for (const PendingRow& row : rows_) {
    if (row.deleted)
      builder.DeletedRow(Positional(row));
    else
      builder.Row(Positional(row));
  }
  builder.Build();
}

}  // namespace quenlo::erp_tables
