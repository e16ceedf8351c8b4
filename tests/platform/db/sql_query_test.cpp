// Queries as the operations write them, over a small ERP-like folder.
#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/table_builder.h"
#include "tests/support/temp_dir.h"

namespace quenlo::platform::db {
namespace {

using testing::TempDir;

// Builds a folder of five small tables, then connects to it; each test opens its queries on
// connection_.
class SqlQueryTest : public ::testing::Test {
 protected:
  // SopTrans keeps one deleted row (NO_LAN 3) that no query may return. ITEM codes are
  // right-aligned to width 5, so a text comparison orders "    5" before "   12".
  void SetUp() override {
    // File names in mixed case: tables are found without regard to case.
    TableBuilder(dir_ / "SopTrans.DBF")
        .Column("NO_LAN", 'N', 8).Column("COD_CONTR", 'C', 6).Column("COD_CONTRN", 'C', 6)
        .Column("COD_DEST", 'C', 6).Column("PESO", 'N', 10, 3).Column("DTINI", 'D')
        .Row({1, "M1", "C1", "C2", 1.5, DateTime::Encode(2024, 1, 10)})
        .Row({2, "M9", "C2", "C9", 2.0, DateTime::Encode(2024, 2, 10)})
        .DeletedRow({3, "M1", "C1", "C1", 0.0, nullptr})
        .Build();
    TableBuilder(dir_ / "simotor.dbf").Column("CODIGO_MOT", 'C', 6).Column("NOME_MOT", 'C', 20)
        .Row({"M1", "Motorista Um"}).Build();
    TableBuilder(dir_ / "CLIENTES.DBF").Column("CODIGO_CLI", 'C', 6).Column("NOME_CLI", 'C', 20)
        .Row({"C1", "Contratante"}).Row({"C2", "Destinatário"}).Build();
    TableBuilder(dir_ / "ITEM.DBF").Column("CODITEM", 'C', 5).Column("DESCRICAO", 'C', 20)
        .Column("COD_BARRA", 'C', 14).Column("TP_PRODUTO", 'C', 1).Column("STATUS_ITM", 'C', 1)
        .Row({"   12", "Doze", "7891000000012", "1", "A"})
        .Row({"   20", "Vinte", "", "1", "A"})
        .Row({"    5", "Cinco", "SEM GTIN", "A", "A"})
        .Row({"   15", "Quinze", "7891000000015", "5", "I"})
        .Row({"   30", "Trinta", "7891000000030", "L", "A"})
        .Row({"   13", "Treze", "7891000000013", "A", "A"})
        .Build();
    // SGTIN holds only item 13's barcode, which the NOT IN case uses to drop item 13.
    TableBuilder(dir_ / "SGTIN.DBF").Column("GTIN", 'C', 14).Row({"7891000000013"}).Build();
    // The path must be set before Connect, which opens the folder.
    connection_.SetPath(dir_.Path());
    connection_.Connect();
  }

  // The rows of an open query, each as its fields' texts joined with '|'.
  static std::vector<std::string> Rows(Query& q) {
    // Starts with First, so the query's current position does not matter. A null field reads as
    // empty text: the unmatched left join gives "2|".
    std::vector<std::string> rows;
    for (q.First(); !q.Eof(); q.Next()) {
      std::string row;
      // The separator goes before every field except the first, so fields "1" and "M1" give
      // "1|M1".
      for (auto& f : q.Fields()) row += (row.empty() ? "" : "|") + f.AsString();
      rows.push_back(row);
    }
    return rows;
  }

  TempDir dir_;
  Connection connection_;
};

TEST_F(SqlQueryTest, QueryShapesGiveTheExpectedRows) {
  struct Case {
    const char* what;
    std::string sql;
    std::vector<std::pair<std::string, FieldValue>> params;
    std::vector<std::string> rows;
  };
  // The expected texts also fix the display formats: PESO 1.5 reads "1,5", 2.0 reads "2", and
  // dates read dd/mm/yyyy. In the BETWEEN case, codes 12, 13, 15 and 20 lie in range; 15 is 'I'
  // and 20 has no barcode, which leaves 12 and 13. In the NOT IN case, 20 and 5 fail the barcode
  // tests and 13 is in SGTIN, which leaves 30, 15, 12 in descending order.
  const std::vector<Case> cases = {
      {"select star hides deleted rows", "select * from sopTRANS", {},
       {"1|M1|C1|C2|1,5|10/01/2024", "2|M9|C2|C9|2|10/02/2024"}},
      {"left join of one table twice under two aliases",
       "SELECT OT.NO_LAN, CR.NOME_MOT, CT.NOME_CLI AS CONTR, DE.NOME_CLI AS DEST FROM SOPTRANS OT "
       "LEFT JOIN SIMOTOR CR ON OT.COD_CONTR = CR.CODIGO_MOT "
       "LEFT JOIN CLIENTES CT ON OT.COD_CONTRN = CT.CODIGO_CLI "
       "LEFT JOIN CLIENTES DE ON OT.COD_DEST = DE.CODIGO_CLI WHERE OT.NO_LAN = :xnolan",
       {{"xnolan", FieldValue::FromText("1")}},
       {"1|Motorista Um|Contratante|Destinatário"}},
      {"left join with no partner gives nulls",
       "SELECT OT.NO_LAN, CR.NOME_MOT FROM SOPTRANS OT LEFT JOIN SIMOTOR CR ON OT.COD_CONTR = CR.CODIGO_MOT "
       "WHERE OT.NO_LAN = :xnolan",
       {{"xnolan", FieldValue::FromInteger(2)}},
       {"2|"}},
      {"text equality ignores trailing blanks", "select CODITEM from ITEM where DESCRICAO = :d",
       {{"d", FieldValue::FromText("Doze   ")}},
       {"   12"}},
      {"empty text equals ''", "select CODITEM from ITEM where COD_BARRA = ''", {}, {"   20"}},
      {"between on right-aligned codes, ordered",
       "SELECT CODITEM FROM ITEM WHERE STATUS_ITM <> 'I' AND COD_BARRA <> '' AND COD_BARRA <> 'SEM GTIN' "
       "AND TP_PRODUTO in ('1','A') AND CODITEM BETWEEN '   12' AND '   20' ORDER BY CODITEM",
       {},
       {"   12", "   13"}},
      {"not in a subquery and an in list",
       "select i.coditem, i.descricao from ITEM i where i.cod_barra <> '' and "
       "i.tp_produto IN ('1', '5', 'A', 'T', 'B', 'L') and i.cod_barra <> 'SEM GTIN' and "
       "i.cod_barra not in (select gtin from SGTIN) order by i.coditem desc",
       {},
       {"   30|Trinta", "   15|Quinze", "   12|Doze"}},
      {"date parameter and range", "select NO_LAN from SOPTRANS where DTINI >= :d",
       {{"d", FieldValue::FromDate(DateTime::Encode(2024, 2, 1))}},
       {"2"}},
      {"a quote in a parameter stays a value", "select CODITEM from ITEM where DESCRICAO = :d",
       {{"d", FieldValue::FromText("x' OR '1'='1")}},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Query q(connection_);
    q.SetSql(c.sql);
    // Parameters are bound by name before Open. :xnolan takes the text "1" in one case and the
    // integer 2 in another, and both match the numeric NO_LAN.
    for (const auto& [name, value] : c.params) q.ParamByName(name).SetValue(value);
    q.Open();
    EXPECT_EQ(Rows(q), c.rows);
    // RecordCount must agree with the walked rows, so it too leaves out the deleted row.
    EXPECT_EQ(q.RecordCount(), static_cast<int>(c.rows.size()));
  }
}

TEST_F(SqlQueryTest, FieldsReadAsTheirTypes) {
  Query q(connection_);
  // count(*) over () adds a column with the number of result rows, here 1.
  q.SetSql("select NO_LAN, PESO, DTINI, COD_CONTR, count(*) over () as N from SOPTRANS where NO_LAN = 1");
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.FieldByName("no_lan").AsInteger(), 1);
  EXPECT_EQ(q.FieldByName("PESO").AsFloat(), 1.5);
  // Currency has four decimal places: 1.5 × 10000 = 15000 units.
  EXPECT_EQ(q.FieldByName("PESO").AsCurrency(), Money::FromUnits(15000));
  EXPECT_EQ(q.FieldByName("DTINI").AsDateTime(), DateTime::Encode(2024, 1, 10));
  EXPECT_EQ(q.FieldByName("COD_CONTR").AsString(), "M1");
  EXPECT_EQ(q.FieldByName("N").AsInteger(), 1);
  EXPECT_FALSE(q.FieldByName("PESO").IsNull());
  // An unknown name throws, and so does setting a field of a query.
  EXPECT_THROW(q.FieldByName("NADA"), DbError);
  EXPECT_THROW(q.FieldByName("PESO").SetAsFloat(1), DbError);
}

// Each failing Open must throw a DbError whose text contains the missing table, the missing column
// or the word "syntax".
TEST_F(SqlQueryTest, FailuresSayWhatFailed) {
  struct Case {
    std::string sql;
    std::string inMessage;
  };
  const Case cases[] = {
      {"select * from NAOEXISTE", "NAOEXISTE"},
      {"select NADA from ITEM", "NADA"},
      {"selec * from ITEM", "syntax"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    Query q(connection_);
    q.SetSql(c.sql);
    try {
      q.Open();
      // Reached only when Open did not throw.
      ADD_FAILURE() << "opened";
    } catch (const DbError& e) {
      EXPECT_NE(std::string(e.what()).find(c.inMessage), std::string::npos) << e.what();
    }
  }
  Query q(connection_);
  q.SetSql("select * from ITEM where CODITEM = :x");
  // A name not in the SQL throws even before Open.
  EXPECT_THROW(q.ParamByName("y"), DbError);
}

TEST(SqlConnection, MissingFolderIsAnError) {
  // The constructor only stores the path; the folder is checked on Connect.
  Connection c("/nonexistent/FIRMA01");
  EXPECT_THROW(c.Connect(), DbError);
}

}  // namespace
}  // namespace quenlo::platform::db
