#pragma once
// Writes an ERP table with its known structure (erp_table_layouts.h) and
// rows given by column name; columns a row leaves out are blank (empty text,
// zero, no date).
//
//   ErpTableWriter("LFGNRE", folder)
//       .Row({{"CODIGO_GNR", 1}, {"UF_FAVOR", "RJ"}, {"VALOR", 150.75}})
//       .Write();
//
// A test that needs an older or odd ERP table changes only what it needs
// (`WithoutColumn`, `WithWidth`, `WithoutTags`, `WithNullable`,
// `WithTagsInFile`) and keeps the rest of the structure.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/table_builder.h"
#include "tools/erp_tables/erp_table_layouts.h"

namespace quenlo::erp_tables {

using NamedCell = std::pair<std::string_view, platform::db::Cell>;

class ErpTableWriter {
 public:
  // The table `table` (as LayoutOf names it) in `folder`, file NAME.DBF.
  ErpTableWriter(std::string_view table, const std::string& folder);

  // These raise platform::Exception when `column` is not a column of the
  // table, so that a misspelt name can't leave the structure unchanged.
  // Drops the column and the tags whose expressions name it: a table without
  // the column can have no index on it.
  ErpTableWriter& WithoutColumn(std::string_view column);
  ErpTableWriter& WithWidth(std::string_view column, int width);
  ErpTableWriter& WithoutTags();
  // The column accepts NULL (which makes the table a Visual FoxPro one).
  ErpTableWriter& WithNullable(std::string_view column);
  // The tags go to the index file `fileName` beside the table (as
  // "SICODCRT.CDX"), which the program lists, instead of the table's own CDX.
  ErpTableWriter& WithTagsInFile(std::string fileName);
  // Raises platform::Exception when a name is not a column of the table.
  ErpTableWriter& Row(std::initializer_list<NamedCell> values);
  ErpTableWriter& Row(const std::vector<NamedCell>& values);
  ErpTableWriter& DeletedRow(std::initializer_list<NamedCell> values);

  // Writes the .DBF and its .CDX (replacing them); raises when a value does
  // not fit its column or the folder can't be written.
  void Write() const;

  const TableLayout& Layout() const { return layout_; }
  std::string Path() const;

 private:
  // A row as given, names copied: the caller's texts need not outlive it.
  struct PendingRow {
    std::vector<std::pair<std::string, platform::db::Cell>> values;
    bool deleted = false;
  };

  ErpTableWriter& Add(const std::vector<NamedCell>& values, bool deleted);
  std::size_t ColumnIndex(std::string_view column) const;
  std::vector<platform::db::Cell> Positional(const PendingRow& row) const;

  TableLayout layout_;
  std::string folder_;
  std::vector<std::string> nullable_;
  std::string tagFile_;  // empty: the tags live in the table's own CDX
  std::vector<PendingRow> rows_;
};

}  // namespace quenlo::erp_tables
