#pragma once
// The structures of the ERP tables the program touches: columns (name, type,
// width, decimals) and the tags of each table's structural CDX, as the ERP
// creates them. One source for the demo tree and the tests.
//
//   const TableLayout& lfgnre = LayoutOf("LFGNRE");
//   for (const ColumnLayout& c : lfgnre.columns) ...
//
// Widths are what the stored values need: SGTIN.STATUS holds the four-digit
// reply codes ("9490"), DADOS2.SEGUR_TIPO and IPEF_TIPO the two-character
// codes ("01" ATM, "02" ELT), SICRTC.SEG_AVERB a 44-character number.
#include <string>
#include <string_view>
#include <vector>

namespace quenlo::erp_tables {

struct ColumnLayout {
  std::string name;
  char type = 'C';   // DBF type: C, N, D, T, L, M...
  int width = 0;     // 0: the type's own width
  int decimals = 0;
};

struct TagLayout {
  std::string name;
  std::string expression;
};

struct TableLayout {
  std::string name;  // upper case, without extension ("LFGNRE")
  std::vector<ColumnLayout> columns;
  std::vector<TagLayout> tags;

  // The column named `column` (ASCII case ignored); null when the table has none.
  const ColumnLayout* Find(std::string_view column) const;
};

// Every table, in the order the operations meet them.
const std::vector<TableLayout>& AllLayouts();

// The layout of `table` (ASCII case ignored, ".DBF" optional); raises
// platform::Exception naming the table when there is none.
const TableLayout& LayoutOf(std::string_view table);

}  // namespace quenlo::erp_tables
