#include "tools/erp_tables/erp_table_writer.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/path/path.h"
#include "platform/text/ascii.h"

namespace quenlo::erp_tables {

using platform::db::Cell;

ErpTableWriter::ErpTableWriter(std::string_view table, const std::string& folder)
    : layout_(LayoutOf(table)), folder_(folder) {}

ErpTableWriter& ErpTableWriter::WithoutColumn(std::string_view column) {
  auto& columns = layout_.columns;
  columns.erase(std::remove_if(columns.begin(), columns.end(),
                               [&](const ColumnLayout& c) { return platform::EqualsIgnoreCase(c.name, column); }),
                columns.end());
  return *this;
}

ErpTableWriter& ErpTableWriter::WithWidth(std::string_view column, int width) {
  for (ColumnLayout& c : layout_.columns)
    if (platform::EqualsIgnoreCase(c.name, column)) c.width = width;
  return *this;
}

ErpTableWriter& ErpTableWriter::WithoutTags() {
  layout_.tags.clear();
  return *this;
}

ErpTableWriter& ErpTableWriter::Row(std::initializer_list<NamedCell> values) {
  return Row(std::vector<NamedCell>(values));
}

ErpTableWriter& ErpTableWriter::Row(const std::vector<NamedCell>& values) {
  Positional(values);  // names checked now, where the caller made the mistake
  rows_.emplace_back(values, false);
  return *this;
}

ErpTableWriter& ErpTableWriter::DeletedRow(std::initializer_list<NamedCell> values) {
  Positional(values);
  rows_.emplace_back(std::vector<NamedCell>(values), true);
  return *this;
}

std::string ErpTableWriter::Path() const { return platform::JoinPath(folder_, layout_.name + ".DBF"); }

std::vector<Cell> ErpTableWriter::Positional(const std::vector<NamedCell>& values) const {
  std::vector<Cell> cells(layout_.columns.size());
  for (const auto& [name, value] : values) {
    const auto column = std::find_if(layout_.columns.begin(), layout_.columns.end(),
                                     [&](const ColumnLayout& c) { return platform::EqualsIgnoreCase(c.name, name); });
    if (column == layout_.columns.end())
      throw platform::Exception("Coluna " + std::string(name) + " não existe em " + layout_.name);
    cells[static_cast<std::size_t>(column - layout_.columns.begin())] = value;
  }
  return cells;
}

void ErpTableWriter::Write() const {
  platform::db::TableBuilder builder(Path());
  for (const ColumnLayout& c : layout_.columns) builder.Column(c.name, c.type, c.width, c.decimals);
  for (const TagLayout& t : layout_.tags) builder.Tag(t.name, t.expression);
  for (const auto& [values, deleted] : rows_) {
    if (deleted)
      builder.DeletedRow(Positional(values));
    else
      builder.Row(Positional(values));
  }
  builder.Build();
}

}  // namespace quenlo::erp_tables
