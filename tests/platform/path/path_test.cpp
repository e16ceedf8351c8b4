#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/path/path.h"
#include "tests/support/temp_dir.h"

namespace quenlo::platform {
namespace {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Path, ErpTextWithADriveLetterLandsOnTheProgramDrive) {
  testing::TempDir drive;
  std::filesystem::create_directories(drive / "sis/firma01");
  ScopedEnv env("QUENLO_DRIVE", drive.Path());

  const std::string native = ToNativePath("C:\\SIS\\FIRMA01");
  EXPECT_EQ(native, drive.Path() + "/SIS/FIRMA01");
  EXPECT_EQ(ResolveCase(native), drive.Path() + "/sis/firma01");
  EXPECT_TRUE(DirectoryExists(native));
  EXPECT_EQ(ToNativePath("d:"), drive.Path());
}

TEST(Path, ResolvesEachComponentWithoutCaseAndKeepsMissingOnesAsGiven) {
  testing::TempDir dir;
  testing::WriteFileBytes(dir / "SIS/FIRMA01/ConfigKP.ini", "x");
  struct Case {
    std::string asked, found;
  } cases[] = {
      {dir / "sis/firma01/CONFIGKP.INI", dir / "SIS/FIRMA01/ConfigKP.ini"},
      {dir / "Sis/Firma01/configkp.ini", dir / "SIS/FIRMA01/ConfigKP.ini"},
      {dir / "sis/firma01/GNRE/XML", dir / "SIS/FIRMA01/GNRE/XML"},
      {dir / "sis/", dir / "SIS/"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveCase(c.asked), c.found) << c.asked;
  EXPECT_TRUE(FileExists(dir / "sis/firma01/configkp.INI"));
  EXPECT_FALSE(DirectoryExists(dir / "sis/firma01/configkp.INI"));
  EXPECT_TRUE(ForceDirectories(dir / "sis/firma01/GNRE/XML"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "SIS/FIRMA01/GNRE/XML"));
}

TEST(Path, JoinsBackslashLiteralsAndSplitsNames) {
  EXPECT_EQ(JoinPath("/erp/FIRMA01", "\\DFE\\CIOT"), "/erp/FIRMA01/DFE/CIOT");
  EXPECT_EQ(JoinPath("/erp/FIRMA01/", "\\\\retCClastrib.json"), "/erp/FIRMA01/retCClastrib.json");
  EXPECT_EQ(JoinPath("", "a\\b"), "a/b");
  EXPECT_EQ(ExtractFileName("C:\\SIS\\x.xml"), "x.xml");
  EXPECT_EQ(ExtractFileDir("/a/b/x.xml"), "/a/b");
  EXPECT_EQ(IncludeTrailingSlash("/a"), "/a/");
}

TEST(Path, ProgramFolderFollowsTheEnvironment) {
  ScopedEnv env("QUENLO_PROGRAM_DIR", "/opt/quenlo/");
  EXPECT_EQ(ProgramFolder(), "/opt/quenlo");
}

}  // namespace
}  // namespace quenlo::platform
