#include "platform/ini/ini_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/path/path.h"
#include "tests/support/temp_dir.h"

namespace quenlo::platform {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// A file a person edited by hand: comments, odd spacing, a line without '=',
// mixed line endings, Windows-1252 text and no line break at the very end.
const std::string kHandEdited =
    "; company settings\r\n"
    "[Geral]\r\n"
    "  Nome  =  Jos\xE9 da Silva   \r\n"
    "LogTempo=S\n"
    "orphan line\r\n"
    "\r\n"
    "[Proxy]\r\n"
    "; host below\r\n"
    "Host=10.0.0.1\r\n"
    "\r\n"
    "\r\n"
    "[Vazia]";

struct EditCase {
  const char* name;
  std::function<void(IniFile&)> edit;
  std::string expected;
};

class IniFileEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(IniFileEditTest, ChangesOnlyWhatWasWritten) {
  TempDir dir;
  const std::string path = dir / "CONFIGKP.INI";
  WriteFileBytes(path, kHandEdited);
  IniFile ini(path);
  GetParam().edit(ini);
  EXPECT_EQ(ReadFileBytes(path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, IniFileEditTest,
    ::testing::Values(
        EditCase{"ReplaceKeepsSpellingAndSpacing",
                 [](IniFile& ini) { ini.WriteString("GERAL", "nome", "Ação"); },
                 "; company settings\r\n[Geral]\r\n  Nome  =  A\xE7\xE3o\r\nLogTempo=S\n"
                 "orphan line\r\n\r\n[Proxy]\r\n; host below\r\nHost=10.0.0.1\r\n\r\n\r\n[Vazia]"},
        EditCase{"ReplaceKeepsLfEnding", [](IniFile& ini) { ini.WriteBool("geral", "LOGTEMPO", false); },
                 "; company settings\r\n[Geral]\r\n  Nome  =  Jos\xE9 da Silva   \r\nLogTempo=0\n"
                 "orphan line\r\n\r\n[Proxy]\r\n; host below\r\nHost=10.0.0.1\r\n\r\n\r\n[Vazia]"},
        EditCase{"NewKeyEndsItsSectionBeforeBlankLines",
                 [](IniFile& ini) { ini.WriteInteger("proxy", "Porta", 8080); },
                 "; company settings\r\n[Geral]\r\n  Nome  =  Jos\xE9 da Silva   \r\nLogTempo=S\n"
                 "orphan line\r\n\r\n[Proxy]\r\n; host below\r\nHost=10.0.0.1\r\nPorta=8080\r\n"
                 "\r\n\r\n[Vazia]"},
        EditCase{"NewKeyInLastSectionWithoutLineBreak",
                 [](IniFile& ini) { ini.WriteString("VAZIA", "k", "v"); },
                 "; company settings\r\n[Geral]\r\n  Nome  =  Jos\xE9 da Silva   \r\nLogTempo=S\n"
                 "orphan line\r\n\r\n[Proxy]\r\n; host below\r\nHost=10.0.0.1\r\n\r\n\r\n"
                 "[Vazia]\r\nk=v\r\n"},
        EditCase{"NewSectionAtEndOfFile", [](IniFile& ini) { ini.WriteString("Nova", "k", "v"); },
                 "; company settings\r\n[Geral]\r\n  Nome  =  Jos\xE9 da Silva   \r\nLogTempo=S\n"
                 "orphan line\r\n\r\n[Proxy]\r\n; host below\r\nHost=10.0.0.1\r\n\r\n\r\n"
                 "[Vazia]\r\n\r\n[Nova]\r\nk=v\r\n"},
        EditCase{"DeleteKeyRemovesOnlyItsLine",
                 [](IniFile& ini) { ini.DeleteKey("geral", "NOME"); },
                 "; company settings\r\n[Geral]\r\nLogTempo=S\n"
                 "orphan line\r\n\r\n[Proxy]\r\n; host below\r\nHost=10.0.0.1\r\n\r\n\r\n[Vazia]"},
        EditCase{"EraseSectionRemovesItsLines", [](IniFile& ini) { ini.EraseSection("PROXY"); },
                 "; company settings\r\n[Geral]\r\n  Nome  =  Jos\xE9 da Silva   \r\nLogTempo=S\n"
                 "orphan line\r\n\r\n[Vazia]"},
        EditCase{"DeletingWhatIsMissingLeavesTheFileAlone",
                 [](IniFile& ini) {
                   ini.DeleteKey("Geral", "Nada");
                   ini.DeleteKey("Nada", "Nome");
                   ini.EraseSection("Nada");
                 },
                 kHandEdited}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniFileTest, ReadsTheHandEditedFile) {
  TempDir dir;
  WriteFileBytes(dir / "ConfigKP.ini", kHandEdited);
  const IniFile ini(dir / "CONFIGKP.INI");  // resolved without regard to case
  EXPECT_EQ(ini.ReadString("geral", "NOME", "-"), "José da Silva");
  EXPECT_EQ(ini.ReadString("Geral", "orphan line", "-"), "-");
  EXPECT_EQ(ini.ReadString("Geral", "Host", "-"), "-");  // belongs to another section
  EXPECT_EQ(ini.ReadString("Proxy", "; host below", "-"), "-");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Geral", "Proxy", "Vazia"}));
  EXPECT_EQ(ini.ReadSection("GERAL"), (std::vector<std::string>{"Nome", "LogTempo"}));
  EXPECT_TRUE(ini.SectionExists("vazia"));
  EXPECT_TRUE(ini.ReadSection("Vazia").empty());
  EXPECT_FALSE(ini.ValueExists("Vazia", "Nome"));
  EXPECT_EQ(ini.FileName(), dir / "ConfigKP.ini");
}

TEST(IniFileTest, WritesToTheFileSpelledOtherwiseOnDisk) {
  TempDir dir;
  WriteFileBytes(dir / "configkp.ini", "[Geral]\r\nA=1\r\n");
  IniFile(dir / "CONFIGKP.INI").WriteString("GERAL", "A", "2");
  EXPECT_EQ(ReadFileBytes(dir / "configkp.ini"), "[Geral]\r\nA=2\r\n");
  EXPECT_EQ(ReadFileBytes(dir / "CONFIGKP.INI"), "");  // no second file
}

TEST(IniFileTest, FirstOccurrenceWinsAndQuotesAreStripped) {
  TempDir dir;
  WriteFileBytes(dir / "a.ini",
                 "orphan=before any section\r\n[S]\r\nk=first\r\nK=second\r\nq=\"quoted\"\r\n"
                 "half=\"open\r\nsingle='x'\r\n[s]\r\nk=third\r\nonly=later\r\n");
  IniFile ini(dir / "a.ini");
  EXPECT_EQ(ini.ReadString("S", "k", ""), "first");
  EXPECT_EQ(ini.ReadString("S", "q", ""), "quoted");
  EXPECT_EQ(ini.ReadString("S", "half", ""), "\"open");
  EXPECT_EQ(ini.ReadString("S", "single", ""), "x");
  EXPECT_EQ(ini.ReadString("S", "only", "none"), "none");
  EXPECT_EQ(ini.ReadSection("S"), (std::vector<std::string>{"k", "q", "half", "single"}));
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"S"}));

  // Deleting a key must not uncover its duplicate; erasing a section erases
  // every copy of it.
  ini.DeleteKey("S", "K");
  EXPECT_FALSE(ini.ValueExists("S", "k"));
  ini.EraseSection("s");
  EXPECT_FALSE(ini.SectionExists("S"));
  EXPECT_EQ(ReadFileBytes(dir / "a.ini"), "orphan=before any section\r\n");
}

// Scrambled passwords and hand-typed paths can begin and end with a quote or
// a blank; the reader trims and drops one pair of quotes, so the writer must
// protect such values or every read-modify-write cycle corrupts them.
TEST(IniFileTest, WrittenValuesReadBackUnchanged) {
  struct Case {
    std::string value;
    std::string line;  // as stored in the Windows-1252 file
  };
  const Case cases[] = {
      {"plain", "v=plain"},
      {"'Vrd'", "v=\"'Vrd'\""},
      {"\"x\"", "v=\"\"x\"\""},
      {"\"\"", "v=\"\"\"\""},
      {" lead", "v=\" lead\""},
      {"trail\t", "v=\"trail\t\""},
      {"'", "v='"},
      {"\"open", "v=\"open"},
      {"a\"b'c", "v=a\"b'c"},
      {"'ação'", "v=\"'a\xE7\xE3o'\""},
      {"", "v="},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir / "a.ini";
    WriteFileBytes(path, "[S]\r\nv=old\r\n");
    IniFile(path).WriteString("S", "v", c.value);
    EXPECT_EQ(ReadFileBytes(path), "[S]\r\n" + c.line + "\r\n") << c.value;
    EXPECT_EQ(IniFile(path).ReadString("S", "v", "-"), c.value);
    // A second cycle, as each run of the program does, changes nothing.
    IniFile again(path);
    again.WriteString("S", "v", again.ReadString("S", "v", ""));
    EXPECT_EQ(ReadFileBytes(path), "[S]\r\n" + c.line + "\r\n") << c.value;
  }
}

struct NumberCase {
  const char* text;
  int integer;  // ReadInteger with default -7
  bool boolean;  // ReadBool with default true
};

TEST(IniFileTest, ReadsIntegersAndBooleansAsThePlatformDoes) {
  const NumberCase cases[] = {
      {"10", 10, true},          {"0", 0, false},           {"-5", -5, true},
      {"$1F", 31, true},         {"0x1f", 31, true},        {"  7  ", 7, true},
      {"abc", -7, true},         {"", -7, true},            {"True", -7, true},
      {"S", -7, true},           {"1.5", -7, true},         {"99999999999", -7, true},
      {"2147483647", 2147483647, true}};
  for (const NumberCase& c : cases) {
    const IniFile ini = IniFile::FromText(std::string("[N]\nv=") + c.text + "\n");
    EXPECT_EQ(ini.ReadInteger("n", "V", -7), c.integer) << c.text;
    EXPECT_EQ(ini.ReadBool("n", "V", true), c.boolean) << c.text;
  }
  const IniFile zero = IniFile::FromText("[N]\nv=0\nw=junk\n");
  EXPECT_FALSE(zero.ReadBool("N", "v", true));
  EXPECT_FALSE(zero.ReadBool("N", "w", false));
  EXPECT_FALSE(zero.ReadBool("N", "missing", false));
}

TEST(IniFileTest, RefusesNamesAndValuesThatWouldBreakTheFile) {
  IniFile ini = IniFile::FromText("[S]\r\nk=v\r\n");
  const std::function<void()> bad[] = {
      [&] { ini.WriteString("S", "k", "line\r\n[Injected]"); },
      [&] { ini.WriteString("S", "k", "a\nb"); },
      [&] { ini.WriteString("S", "a=b", "v"); },
      [&] { ini.WriteString("S", ";k", "v"); },
      [&] { ini.WriteString("S", "", "v"); },
      [&] { ini.WriteString("S]x", "k", "v"); },
      [&] { ini.WriteString("", "k", "v"); },
  };
  for (const auto& write : bad) EXPECT_THROW(write(), IniFileError);
  EXPECT_EQ(ini.Text(), "[S]\r\nk=v\r\n");
}

TEST(IniFileTest, InMemoryKeepsUtf8AndItsOwnLineEndings) {
  IniFile ini = IniFile::FromText("[GNRE_PE_P]\nGnreRecepcao_2.00 = https://h/recepcao \n");
  EXPECT_EQ(ini.ReadString("gnre_pe_p", "GNRERECEPCAO_2.00", ""), "https://h/recepcao");
  ini.WriteString("Seção", "Descrição", "€ ção");
  EXPECT_EQ(ini.ReadString("SEÇÃO", "Descrição", ""), "")  // case folding is ASCII only
      << "non-ASCII letters must not fold";
  EXPECT_EQ(ini.ReadString("Seção", "descrição", ""), "€ ção");
  EXPECT_EQ(ini.Text(),
            "[GNRE_PE_P]\nGnreRecepcao_2.00 = https://h/recepcao \n\n[Seção]\nDescrição=€ ção\n");
  ini.UpdateFile();  // nothing to save to
  ini.SetText("[X]\ny=1");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"X"}));
}

TEST(IniFileTest, Utf8FileWithByteOrderMarkStaysUtf8) {
  TempDir dir;
  WriteFileBytes(dir / "u.ini", "\xEF\xBB\xBF[S]\r\nk=ção\r\n");
  IniFile ini(dir / "u.ini");
  EXPECT_EQ(ini.ReadString("S", "k", ""), "ção");
  ini.WriteString("S", "n", "é");
  EXPECT_EQ(ReadFileBytes(dir / "u.ini"), "\xEF\xBB\xBF[S]\r\nk=ção\r\nn=é\r\n");
}

TEST(IniFileTest, SavingModes) {
  TempDir dir;
  const std::string path = dir / "sub/TABRIX.INI";
  IniFile later(path, IniFile::Saving::OnUpdateFile);
  later.WriteString("GERAL", "LOGTEMPO", "S");
  EXPECT_FALSE(FileExists(path));  // the folder doesn't even exist yet
  EXPECT_THROW(later.UpdateFile(), IniFileError);
  ForceDirectories(dir / "sub");
  later.UpdateFile();
  EXPECT_EQ(ReadFileBytes(path), "[GERAL]\r\nLOGTEMPO=S\r\n");

  IniFile now(path);
  now.WriteString("GERAL", "LOGTEMPO", "N");
  EXPECT_EQ(ReadFileBytes(path), "[GERAL]\r\nLOGTEMPO=N\r\n");
  EXPECT_THROW(IniFile(dir / "missing/x.ini").WriteString("a", "b", "c"), IniFileError);
}

TEST(IniFileTest, SectionValuesInFileOrder) {
  const IniFile ini = IniFile::FromText("[S]\nb = 2\na=1\nB=3\n");
  const std::vector<std::pair<std::string, std::string>> expected = {{"b", "2"}, {"a", "1"}};
  EXPECT_EQ(ini.ReadSectionValues("s"), expected);
  EXPECT_TRUE(ini.ReadSectionValues("none").empty());
}

TEST(IniFileTest, WritesKeepChangesOtherProgramsMadeMeanwhile) {
  TempDir dir;
  const std::string path = dir / "CONFIGKP.INI";
  WriteFileBytes(path, "[A]\r\nx=1\r\n");
  IniFile ours(path);
  WriteFileBytes(path, "[A]\r\nx=1\r\ny=erp\r\n");  // the ERP edits the file
  ours.WriteString("A", "z", "3");
  EXPECT_EQ(ReadFileBytes(path), "[A]\r\nx=1\r\ny=erp\r\nz=3\r\n");
  EXPECT_EQ(ours.ReadString("A", "y", ""), "erp");
}

TEST(IniFileTest, SavingKeepsPermissionsAndLinksAndLeavesNoTemporaryFile) {
  TempDir dir;
  const std::string real = dir / "real.ini";
  WriteFileBytes(real, "[A]\r\nx=1\r\n");
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  ASSERT_EQ(::symlink(real.c_str(), (dir / "link.ini").c_str()), 0);
  IniFile(dir / "link.ini").WriteString("A", "x", "2");
  EXPECT_EQ(ReadFileBytes(real), "[A]\r\nx=2\r\n");
  struct stat st {};
  ASSERT_EQ(::lstat((dir / "link.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 2);
}

}  // namespace
}  // namespace quenlo::platform
