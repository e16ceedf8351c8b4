#include "platform/process/child_process.h"

#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace quenlo::platform {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

std::string Script(const TempDir& dir, const std::string& name, const std::string& body) {
  const std::string path = dir / name;
  WriteFileBytes(path, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
  return path;
}

TEST(RunCapturingOutput, CapturesBothStreamsAndTheExitStatus) {
  TempDir dir;
  struct Case {
    const char* body;
    std::uint32_t exitCode;
    std::string output;
  };
  const Case cases[] = {
      {"echo out\n", 0, "out\n"},
      {"echo err >&2\nexit 3\n", 3, "err\n"},
      {"printf a; printf b >&2; printf c\n", 0, "abc"},
      // More than one pipe buffer: the parent must drain while the child writes.
      {"head -c 200000 /dev/zero | tr '\\0' x\n", 0, std::string(200000, 'x')},
      {"kill -9 $$\n", 128 + 9, ""},
  };
  for (const Case& c : cases) {
    const ProcessOutput got = RunCapturingOutput({Script(dir, "child.sh", c.body)}, "");
    EXPECT_EQ(got.exitCode, c.exitCode) << c.body;
    EXPECT_EQ(got.output, c.output) << c.body;
  }
}

TEST(RunCapturingOutput, ArgumentsArriveUnsplitAndTheFolderIsTheChildsCurrentOne) {
  TempDir dir;
  const std::string program =
      Script(dir, "args.sh", "for a in \"$@\"; do printf '[%s]' \"$a\"; done; printf '%s' \"$(pwd)\" > cwd.txt\n");
  const ProcessOutput got =
      RunCapturingOutput({program, "with blank", "\"quoted\"", "$(rm -rf x)", ""}, dir.Path());
  EXPECT_EQ(got.output, "[with blank][\"quoted\"][$(rm -rf x)][]");
  EXPECT_EQ(ReadFileBytes(dir / "cwd.txt"), dir.Path());
}

TEST(RunCapturingOutput, StartFailuresRaiseTheSystemText) {
  TempDir dir;
  WriteFileBytes(dir / "not_executable", "#!/bin/sh\necho hi\n");
  const std::string cases[] = {dir / "missing", dir / "not_executable"};
  for (const std::string& program : cases) {
    EXPECT_THROW(RunCapturingOutput({program}, ""), ProcessError) << program;
  }
  EXPECT_THROW(RunCapturingOutput({"/bin/true"}, dir / "no_such_folder"), ProcessError);
}

}  // namespace
}  // namespace quenlo::platform
