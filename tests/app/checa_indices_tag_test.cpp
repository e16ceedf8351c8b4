// The start-up index check reports an index that doesn't match its table
// (left so by a run killed midway, or by any other writer) in a message
// naming the table and the tag, and never stops the start.
#include "app/checa_indices_tag.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/situacao_atipica.h"
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "platform/ui/recording_ui.h"
#include "tests/support/temp_dir.h"
#include "tools/erp_tables/erp_table_writer.h"

namespace quenlo {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// SICRTC with 3 rows and its tag in the table's compound index.
void BuildSicrtc(const TempDir& dir) {
  erp_tables::ErpTableWriter("SICRTC", dir.Path())
      .Row({{"CODIGO_CRT", "000041"}, {"SERIE_CRT", "1"}})
      .Row({{"CODIGO_CRT", "000042"}, {"SERIE_CRT", "1"}})
      .Row({{"CODIGO_CRT", "000043"}, {"SERIE_CRT", "1"}})
      .Write();
}

// Bytes of one record (the deletion flag and the fields), from the header.
std::size_t RecordLength(const std::string& dbf) {
  return static_cast<unsigned char>(dbf[10]) | static_cast<std::size_t>(static_cast<unsigned char>(dbf[11])) << 8;
}

void SetCount(std::string& dbf, unsigned count) { dbf[4] = static_cast<char>(count); }

struct Damage {
  const char* name;
  std::function<void(const TempDir&)> apply;
  const char* reported;  // "" when nothing is wrong
};

TEST(IndexCheckTest, AnIndexThatDoesNotMatchItsTableIsReportedByTableAndTag) {
  const Damage kDamages[] = {
      {"none", [](const TempDir&) {}, ""},
      {"a key for a record past the count (the count not yet written)",
       [](const TempDir& d) {
         std::string dbf = ReadFileBytes(d / "SICRTC.DBF");
         SetCount(dbf, 2);
         WriteFileBytes(d / "SICRTC.DBF", dbf);
       },
       "Tabela SICRTC inconsistente: Índice "},
      {"a record without its key (the keys not yet written)",
       [](const TempDir& d) {
         std::string dbf = ReadFileBytes(d / "SICRTC.DBF");
         const std::size_t length = RecordLength(dbf);
         dbf.insert(dbf.size() - 1, dbf.substr(dbf.size() - 1 - length, length));
         SetCount(dbf, 4);
         WriteFileBytes(d / "SICRTC.DBF", dbf);
       },
       "tag SICODCRT: a tag tem 3 chaves para 4 registros"},
  };
  for (const auto& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    TempDir dir;
    BuildSicrtc(dir);
    WriteFileBytes(dir / "TABRIX.INI", "[GERAL]\r\nTAGCDX_NOME_TABELA=1\r\n");
    damage.apply(dir);
    const std::string dbf = ReadFileBytes(dir / "SICRTC.DBF"), cdx = ReadFileBytes(dir / "SICRTC.CDX");

    platform::RecordingUi ui;
    ui.SetEcho(false);
    platform::SetCurrentUi(&ui);
    platform::db::Connection connection;
    platform::db::Table sicrtc(connection), missing(connection), unlisted(connection);
    sicrtc.SetTableName("SICRTC");
    sicrtc.IndexFiles() = {"SICODCRT.CDX"};  // emptied by the switch: the compound file is used
    missing.SetTableName("SIMDFE.dbf");      // not in the folder: not checked
    eChecaIndicesTag({&sicrtc, &missing}, dir / "TABRIX.INI", dir.Path());
    // With the switch off, a table whose listed index file is missing is left
    // to its open, when it is used.
    WriteFileBytes(dir / "TABRIX.INI", "[GERAL]\r\nTAGCDX_NOME_TABELA=0\r\n");
    unlisted.SetTableName("SICRTC");
    unlisted.IndexFiles() = {"SICODCRT.CDX"};
    eChecaIndicesTag({&unlisted}, dir / "TABRIX.INI", dir.Path());
    platform::SetCurrentUi(nullptr);

    EXPECT_TRUE(sicrtc.IndexFiles().empty());
    EXPECT_EQ(unlisted.IndexFiles(), std::vector<std::string>{"SICODCRT.CDX"});
    if (*damage.reported == '\0') {
      EXPECT_TRUE(ui.MessageTexts().empty());
    } else {
      const auto messages = ui.MessageTexts();
      ASSERT_EQ(messages.size(), 1u);
      const std::string& text = messages.front();
      EXPECT_EQ(text.rfind(TextoSituacaoAtipica(""), 0), 0u) << text;
      EXPECT_NE(text.find(damage.reported), std::string::npos) << text;
      EXPECT_NE(text.find("SICRTC.CDX, tag SICODCRT"), std::string::npos) << text;
    }
    // The check only reads.
    EXPECT_EQ(ReadFileBytes(dir / "SICRTC.DBF"), dbf);
    EXPECT_EQ(ReadFileBytes(dir / "SICRTC.CDX"), cdx);
  }
}

}  // namespace
}  // namespace quenlo
