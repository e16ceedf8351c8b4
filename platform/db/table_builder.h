#pragma once
// Creates tables for tests and the demo ERP tree: a column list, optional
// structural CDX tags and rows, written through the engine's own writer.
//
//   TableBuilder(dir + "/ITEM.DBF")
//       .Column("CODITEM", 'C', 5).Column("PRECO", 'N', 12, 2).Column("DTCAD", 'D')
//       .Tag("CODITEM", "CODITEM")
//       .Row({"   12", 10.5, DateTime::Encode(2024, 5, 1)})
//       .Build();
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/binary_file.h"
#include "platform/db/dbf_structure.h"
#include "platform/db/field_value.h"
#include "platform/db/index/cdx_index.h"

namespace quenlo::platform::db {

// A value written in a row: converts from the usual C++ values.
struct Cell : FieldValue {
  Cell() = default;
  Cell(std::nullptr_t) {}
  Cell(const char* text) : FieldValue(FromText(text)) {}
  Cell(std::string text) : FieldValue(FromText(text)) {}
  Cell(int value) : FieldValue(FromInteger(value)) {}
  Cell(std::int64_t value) : FieldValue(FromInteger(value)) {}
  Cell(double value) : FieldValue(FromFloat(value)) {}
  Cell(bool value) : FieldValue(FromBool(value)) {}
  Cell(Money value) : FieldValue(FromMoney(value)) {}
  Cell(DateTime value) : FieldValue(FromDateTime(value)) {}
  Cell(const FieldValue& value) : FieldValue(value) {}
};

struct ColumnDefinition {
  std::string name;
  char type = 'C';
  int width = 0;  // fixed-size types take their own width when 0
  int decimals = 0;
  bool nullable = false;  // Visual FoxPro tables only
};

class TableBuilder {
 public:
  explicit TableBuilder(std::string path);  // the .dbf file to create (replaced when it exists)

  TableBuilder& Column(std::string name, char type, int width = 0, int decimals = 0);
  TableBuilder& Nullable(std::string name, char type, int width = 0, int decimals = 0);
  TableBuilder& Tag(std::string name, std::string keyExpression, std::string forExpression = "",
                    bool descending = false, bool unique = false);
  // Another index file beside the table (as "CODITEM.cdx"), which the table
  // lists in its IndexFiles rather than opening it by itself.
  TableBuilder& IndexFile(std::string fileName, std::vector<CdxTagDefinition> tags);
  // Header version byte (0x03, 0x83, 0xF5, 0x30...); chosen from the columns when unset.
  TableBuilder& Version(std::uint8_t version);
  TableBuilder& CodePageMark(std::uint8_t mark);  // 0x03 (Windows-1252) when unset
  TableBuilder& MemoBlockSize(std::uint32_t size);
  TableBuilder& Row(std::vector<Cell> values);
  TableBuilder& DeletedRow(std::vector<Cell> values);

  // Writes the table (and .fpt, .cdx); raises DbError on a value that does
  // not fit or a tag expression the columns can't evaluate.
  void Build();

  // For big tables: rows streamed to disk, then the index built at Finish.
  class BulkWriter {
   public:
    ~BulkWriter();
    void AddRow(const std::vector<Cell>& values, bool deleted = false);
    void Finish();

   private:
    friend class TableBuilder;
    struct State;
    std::unique_ptr<State> state_;
  };
  std::unique_ptr<BulkWriter> StartBulk();

 private:
  DbfStructure MakeStructure() const;

  std::string path_;
  std::vector<ColumnDefinition> columns_;
  std::vector<CdxTagDefinition> tags_;
  std::vector<std::pair<std::string, std::vector<CdxTagDefinition>>> indexFiles_;
  std::uint8_t version_ = 0;
  std::uint8_t codePageMark_ = 0x03;
  std::uint32_t memoBlockSize_ = 64;
  std::vector<std::pair<std::vector<Cell>, bool>> rows_;
};

}  // namespace quenlo::platform::db
