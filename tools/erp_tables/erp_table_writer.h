#pragma once
// Writes an ERP table with its known structure (erp_table_layouts.h) and
// rows given by column name; columns a row leaves out are blank (empty text,
// zero, no date).
//
//   ErpTableWriter("LFGNRE", folder)
//       .Row({{"CODIGO_GNR", 1}, {"UF_FAVOR", "RJ"}, {"VALOR", 150.75}})
//       .Write();
//
// A test that needs an older ERP's table can drop a column or narrow one
// (`WithoutColumn`, `WithWidth`) and keep the rest of the structure.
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

  ErpTableWriter& WithoutColumn(std::string_view column);
  ErpTableWriter& WithWidth(std::string_view column, int width);
  ErpTableWriter& WithoutTags();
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
  std::vector<platform::db::Cell> Positional(const std::vector<NamedCell>& values) const;

  TableLayout layout_;
  std::string folder_;
  std::vector<std::pair<std::vector<NamedCell>, bool>> rows_;
};

}  // namespace quenlo::erp_tables
