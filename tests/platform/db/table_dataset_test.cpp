// The table dataset as the data module uses it: Locate, Edit/Post, Append.
#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/db/table_builder.h"
#include "tests/support/temp_dir.h"

namespace quenlo::platform::db {
namespace {

using testing::TempDir;

// sicrtc.dbf has four physical records, record 2 deleted, and a memo column OBS. SetUp opens it as
// "SICRTC", and the lower-case file is found regardless of case.
class TableDatasetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TableBuilder(dir_ / "sicrtc.dbf")
        .Column("CODIGO_CRT", 'C', 6).Column("SERIE_CRT", 'C', 3).Column("SITUAC_CTE", 'C', 1)
        .Column("SEG_AVERB", 'C', 10).Column("SEG_VCARGA", 'N', 14, 2).Column("OBS", 'M')
        .Row({"000010", "1", "A", "", nullptr, ""})
        .DeletedRow({"000011", "1", "A", "", nullptr, ""})
        .Row({"000011", "1", "C", "", nullptr, ""})
        .Row({"000011", "2", "A", "", nullptr, ""})
        .Build();
    connection_.SetPath(dir_.Path());
    connection_.Connect();
    table_.SetTableName("SICRTC");
    table_.Open();
  }
  TempDir dir_;
  Connection connection_;
  // table_ takes connection_ in its initializer, so connection_ must be declared first to be
  // constructed first.
  Table table_{connection_};
};

// Locate takes a ';'-separated field list and one value per field. On a match it moves there and
// returns true; otherwise it stays where First put it.
TEST_F(TableDatasetTest, LocateMatchesEveryFieldExactlyAndSkipsDeletedRows) {
  struct Case {
    std::string no, serie;
    bool found;
    std::uint32_t recno;
  };
  const Case cases[] = {
      {"000011", "1", true, 3},     // record 2 is deleted
      {"000011", "2", true, 4},
      {"000011", "1  ", true, 3},   // trailing blanks don't count
      {"00001", "1", false, 0},     // no prefix match
      {"000012", "1", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.no + "/" + c.serie);
    table_.First();
    const std::uint32_t before = table_.RecNo();
    EXPECT_EQ(table_.Locate("CODIGO_CRT;SERIE_CRT", {FieldValue::FromText(c.no), FieldValue::FromText(c.serie)}),
              c.found);
    // RecNo counts physical records, deleted ones included, so the live "000011/1" row is record
    // 3.
    EXPECT_EQ(table_.RecNo(), c.found ? c.recno : before);
  }
  // A field in the list that the table lacks throws rather than returning false.
  EXPECT_THROW(table_.Locate("NADA", {FieldValue::FromText("x")}), DbError);
}

// SEG_AVERB is 10 wide, so the 20-digit text is cut to its first 10 characters as soon as it is
// set, before Post. SEG_VCARGA keeps 2 decimals, so 1234.565 reads back 1234.57.
TEST_F(TableDatasetTest, EditPostWritesAndACutValueReadsBackCut) {
  ASSERT_TRUE(table_.Locate("CODIGO_CRT;SERIE_CRT", {FieldValue::FromText("000010"), FieldValue::FromText("1")}));
  EXPECT_EQ(table_.State(), DatasetState::Browse);
  // Setters throw while the dataset is in Browse.
  EXPECT_THROW(table_.FieldByName("SEG_AVERB").SetAsString("x"), DbError);  // not in edit mode
  table_.Edit();
  EXPECT_EQ(table_.State(), DatasetState::Edit);
  table_.FieldByName("SEG_AVERB").SetAsString("12345678901234567890");
  table_.FieldByName("SEG_VCARGA").SetAsCurrency(Money::FromDouble(1234.565));
  table_.FieldByName("OBS").SetAsString("observação");
  EXPECT_EQ(table_.FieldByName("SEG_AVERB").AsString(), "1234567890");  // as it will be stored
  table_.Post();
  EXPECT_EQ(table_.State(), DatasetState::Browse);
  EXPECT_EQ(table_.FieldByName("SEG_AVERB").AsString(), "1234567890");

  // Another dataset on the same connection sees the row.
  Query q(connection_);
  // A separate query on the same connection sees the posted values with no reopen of table_.
  q.SetSql("select SEG_AVERB, SEG_VCARGA, OBS from SICRTC where CODIGO_CRT = :n");
  q.ParamByName("n").SetAsString("000010");
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("SEG_AVERB").AsString(), "1234567890");
  EXPECT_EQ(q.FieldByName("SEG_VCARGA").AsFloat(), 1234.57);
  EXPECT_EQ(q.FieldByName("OBS").AsString(), "observação");
}

// Cancel drops pending values and returns to Browse with the stored "A". A value too wide for
// N(14,2) throws naming both the column and the table; the dataset stays in Edit until the second
// Cancel.
TEST_F(TableDatasetTest, CancelAndRefusedValuesLeaveTheRowAlone) {
  table_.First();
  table_.Edit();
  table_.FieldByName("SITUAC_CTE").SetAsString("X");
  table_.Cancel();
  EXPECT_EQ(table_.State(), DatasetState::Browse);
  EXPECT_EQ(table_.FieldByName("SITUAC_CTE").AsString(), "A");

  table_.Edit();
  try {
    table_.FieldByName("SEG_VCARGA").SetAsFloat(1e15);
    ADD_FAILURE() << "accepted a value too wide";
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find("SEG_VCARGA"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("SICRTC"), std::string::npos);
  }
  table_.Cancel();
}

// After Post the new row is physical record 5, and RecordCount 5 counts the deleted record too.
// The walk skips that record and gives four rows. SERIE_CRT set from the integer 3 reads "3".
TEST_F(TableDatasetTest, AppendAddsARowTheWalkThenReaches) {
  table_.Append();
  EXPECT_EQ(table_.State(), DatasetState::Insert);
  table_.FieldByName("CODIGO_CRT").SetAsString("000099");
  table_.FieldByName("SERIE_CRT").SetAsInteger(3);
  table_.Post();
  EXPECT_EQ(table_.RecNo(), 5u);
  EXPECT_EQ(table_.RecordCount(), 5u);
  std::vector<std::string> codes;
  for (table_.First(); !table_.Eof(); table_.Next())
    codes.push_back(table_.FieldByName("CODIGO_CRT").AsString() + "/" + table_.FieldByName("SERIE_CRT").AsString());
  EXPECT_EQ(codes, (std::vector<std::string>{"000010/1", "000011/1", "000011/2", "000099/3"}));
}

TEST_F(TableDatasetTest, FieldListAndExistenceIgnoreCase) {
  EXPECT_TRUE(table_.FieldExists("seg_averb"));
  EXPECT_FALSE(table_.FieldExists("SEG_CNPJ"));
  // All six columns, the memo included.
  EXPECT_EQ(table_.Fields().size(), 6u);
  try {
    table_.FieldByName("SEG_CNPJ");
    ADD_FAILURE();
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find("SEG_CNPJ"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("SICRTC"), std::string::npos);
  }
}

// A table with no file throws on Open. An index file put into IndexFiles() that is not on disk
// throws with its name in the text.
TEST(TableOpen, MissingTableAndIndexFileAreNamed) {
  TempDir dir;
  TableBuilder(dir / "ITEM.DBF").Column("CODITEM", 'C', 5).Build();
  Connection connection(dir.Path());
  connection.Connect();
  Table missing(connection);
  missing.SetTableName("SOPTRANS");
  EXPECT_THROW(missing.Open(), DbError);
  Table item(connection);
  item.SetTableName("ITEM");
  item.IndexFiles() = {"CODITEM.cdx"};
  try {
    item.Open();
    ADD_FAILURE();
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find("CODITEM.cdx"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace quenlo::platform::db

namespace quenlo::platform::db {
namespace {

// A fresh Table opened after Post reads the values from the files. VALOR 1234567 units read
// "123,4567". TAXA has 3 decimals, so 1.0005 becomes 1.001. RECIBO, 15 wide, keeps all 15 digits
// of the integer.
TEST(TableFields, SettersAndReadersKeepEachType) {
  TempDir dir;
  TableBuilder(dir / "LFGNRE.DBF")
      .Column("CODIGO_GNR", 'N', 8).Column("VALOR", 'Y').Column("DATA_AUT", 'T').Column("VENCTO", 'D')
      .Column("PAGO", 'L').Column("RECIBO", 'C', 15).Column("TAXA", 'N', 6, 3)
      .Row({1, Money(), nullptr, nullptr, false, "", 0.0})
      .Build();
  Connection connection(dir.Path());
  connection.Connect();
  Table t(connection);
  t.SetTableName("lfgnre.dbf");
  t.Open();
  ASSERT_TRUE(t.Locate("CODIGO_GNR", {FieldValue::FromText("1")}));  // a number located by its text
  t.Edit();
  const DateTime when = DateTime::Encode(2024, 6, 3, 14, 25, 36);
  t.FieldByName("VALOR").SetAsCurrency(Money::FromUnits(1234567));
  t.FieldByName("DATA_AUT").SetAsDateTime(when);
  t.FieldByName("VENCTO").SetAsDateTime(when);  // a date column keeps the day only
  t.FieldByName("PAGO").SetAsBoolean(true);
  t.FieldByName("RECIBO").SetAsInteger(123456789012345);
  t.FieldByName("TAXA").SetAsFloat(1.0005);  // rounds half away from zero
  t.Post();

  Table again(connection);
  again.SetTableName("LFGNRE");
  again.Open();
  EXPECT_EQ(again.FieldByName("VALOR").AsCurrency(), Money::FromUnits(1234567));
  EXPECT_EQ(again.FieldByName("VALOR").AsString(), "123,4567");
  EXPECT_EQ(again.FieldByName("DATA_AUT").AsDateTime(), when);
  EXPECT_EQ(again.FieldByName("DATA_AUT").AsString(), "03/06/2024 14:25:36");
  EXPECT_EQ(again.FieldByName("VENCTO").AsDateTime(), DateTime::Encode(2024, 6, 3));
  EXPECT_EQ(again.FieldByName("VENCTO").AsString(), "03/06/2024");
  EXPECT_TRUE(again.FieldByName("PAGO").AsBoolean());
  EXPECT_EQ(again.FieldByName("RECIBO").AsString(), "123456789012345");
  EXPECT_EQ(again.FieldByName("TAXA").AsFloat(), 1.001);
  EXPECT_EQ(again.FieldByName("CODIGO_GNR").AsInteger(), 1);
  EXPECT_THROW(again.FieldByName("RECIBO").AsDateTime(), DbError);  // a text that is no date
}

}  // namespace
}  // namespace quenlo::platform::db

namespace quenlo::platform::db {
namespace {

// Next during Edit posts the set value first. Locate during an Append with nothing set adds no
// row, so the count stays 4. Close during Edit discards the edit, and the reopened table still
// shows "movido".
TEST_F(TableDatasetTest, MovingWhileEditingPostsASetRowAndDropsAnUntouchedOne) {
  table_.First();
  table_.Edit();
  table_.FieldByName("SEG_AVERB").SetAsString("movido");
  table_.Next();  // posts
  EXPECT_EQ(table_.State(), DatasetState::Browse);
  table_.First();
  EXPECT_EQ(table_.FieldByName("SEG_AVERB").AsString(), "movido");

  table_.Append();
  table_.Locate("CODIGO_CRT", {FieldValue::FromText("000010")});  // nothing set: no row added
  EXPECT_EQ(table_.RecordCount(), 4u);

  table_.Edit();
  table_.FieldByName("SEG_AVERB").SetAsString("perdido");
  table_.Close();  // closing drops it
  table_.Open();
  EXPECT_EQ(table_.FieldByName("SEG_AVERB").AsString(), "movido");
}

}  // namespace
}  // namespace quenlo::platform::db
