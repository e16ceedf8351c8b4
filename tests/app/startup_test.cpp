// The program as the ERP starts it: the real executable, headless
// (QUENLO_UI=record prints every message box), on a demo ERP tree.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <sstream>

#include "platform/path/path.h"
#include "tests/app/pasta_gnre.h"
#include "platform/text/cp1252.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_erp/demo_erp_tree.h"

namespace quenlo {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// What one run of the real executable left on standard error, along with how it ended.
struct ProgramRun {
  int status = -1;  // exit status; -1 when it had to be killed
  std::vector<std::string> ui;  // the "[ui] ..." lines
  bool stayedOpen = false;       // the window was left open with nobody to close it
};

// Forks and runs the executable headless with the given arguments and program folder, reading its
// standard error for up to 60 seconds. A child that is still alive after that is killed.
// Afterwards, the "[ui] " lines and the stayed-open marker are picked out of the text.
ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& programDir) {
  int pipeFds[2];
  // If the pipe can't be made, the result is a default run with status -1 and no lines.
  if (pipe(pipeFds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], STDERR_FILENO);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDOUT_FILENO);
    close(pipeFds[0]);
    setenv("QUENLO_UI", "record", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QUENLO_PROGRAM_DIR", programDir.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(QUENLO_EXECUTABLE));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(QUENLO_EXECUTABLE, argv.data());
    // Reached only when execv fails. Status 127 tells that apart from the program's own exit
    // codes.
    _exit(127);
  }
  // The parent closes its write end so that read sees end-of-file once the child closes its side.
  close(pipeFds[1]);
  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  char buffer[4096];
  for (;;) {
    pollfd fd{pipeFds[0], POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // A timeout or poll error stops reading. The wait shrinks with each pass so the whole read
    // stays within the deadline.
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeFds[0]);
  ProgramRun run;
  int status = 0;
  pid_t ended = 0;
  // Polls for the exit every 10 ms without blocking, until the same deadline.
  while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
    usleep(10000);
  // A killed child, or one ended by a signal, keeps status -1.
  if (ended == 0) {
    kill(pid, SIGKILL);  // still running: the run did not end by itself
    waitpid(pid, &status, 0);
  } else if (WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  }
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("[ui] ")) run.ui.push_back(line);
    if (line.starts_with("[run] main window stays open")) run.stayedOpen = true;
  }
  return run;
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ForceDirectories(programDir);
    arvore = demo::CriaArvoreErpDemo(dir / "SIS");
  }
  TempDir dir;
  std::string programDir = dir / "bin";
  demo::ArvoreErp arvore;
};

TEST_F(StartupTest, MessagesAndEndOfTheRunByArguments) {
  // The expected lines compare the two characters backslash and n where the message had a line
  // break.
  const std::string situacao = "[ui] error: Situação Atípica encontrada no Sistema.\\n\\n\\n";
  const struct {
    const char* name;
    std::vector<std::string> args;  // "@" stands for the demo company folder
    std::vector<std::string> ui;
    bool ended;
  } cases[] = {
      {"no arguments",
       {},
       {"[ui] warning: Arquivo não encontrado:" + programDir + "/TABRIX.INI", "[ui] warning: Não foi informado o Path:",
        "[ui] warning: Não foi informado o Diretorio da Empresa", "[ui] end-run: "},
       true},
      {"company folder that does not exist",
       {dir / "SIS/FIRMA77", "ANA", "9", "1", "1"},
       // The output folders are made first, so the folder exists but holds no tables.
       {situacao + "Erro no SQL: tabela DADOSSIS não encontrada em " + dir / "SIS/FIRMA77" + "...",
        "[ui] end-run: "},
       true},
      {"empty code", {"@", "ANA", "", "1", "1"}, {"[ui] warning: Atalho:\\nNão informado"}, false},
      {"code 0", {"@", "ANA", "0", "1", "1"}, {"[ui] warning: Não Disponivel"}, false},
      {"code 9", {"@", "ANA", "9", "1", "1"}, {"[ui] warning: Não Disponivel"}, false},
      {"code abc", {"@", "ANA", "abc", "1", "1"}, {situacao + "'abc' não é um valor inteiro válido"}, false},
      {"code 4, sub-option 5",
       {"@", "ANA", "4", "1", "5"},
       {"[ui] warning: Opção inválida!"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    for (std::string& a : args)
      if (a == "@") a = arvore.empresa;
    const ProgramRun run = RunProgram(args, programDir);
    // Every case exits with 0, including those where the window is reported left open.
    EXPECT_EQ(run.status, 0);
    // An expected line ending in "..." matches every line it starts.
    ASSERT_EQ(run.ui.size(), c.ui.size()) << ::testing::PrintToString(run.ui);
    for (std::size_t i = 0; i < c.ui.size(); ++i) {
      if (c.ui[i].ends_with("...")) {
        EXPECT_TRUE(run.ui[i].starts_with(c.ui[i].substr(0, c.ui[i].size() - 3))) << run.ui[i];
      } else {
        EXPECT_EQ(run.ui[i], c.ui[i]);
      }
    }
    // A run that should end by itself must not print the stays-open marker, and every other run
    // must print it.
    EXPECT_EQ(run.stayedOpen, !c.ended);
  }
  // The earlier runs leave the GNRE, averbação and CIOT output folders in the demo company.
  EXPECT_TRUE(testing::PastaGnreMensalPreparada(arvore.empresa));
  EXPECT_TRUE(platform::DirectoryExists(arvore.empresa + "/DFE/AVERBACAO/XML"));
  EXPECT_TRUE(platform::DirectoryExists(arvore.empresa + "/DFE/CIOT/LOG"));
}

TEST_F(StartupTest, TimeLogSwitchedOnWritesTheAccessLogAndShowsTheTotals) {
  // LOGTEMPO=S turns on the access log and the time totals.
  WriteFileBytes(dir / "SIS/TABRIX.INI", "[GERAL]\r\nTAGCDX_NOME_TABELA=1\r\nLOGTEMPO=S\r\n");
  WriteFileBytes(programDir + "/KPLOGACESSO.LOG", "entrada da execução anterior\r\n");
  const ProgramRun run = RunProgram({arvore.empresa, "ANA", "9", "1", "1"}, programDir);
  ASSERT_EQ(run.ui.size(), 2u);
  EXPECT_EQ(run.ui[0], "[ui] warning: Não Disponivel");
  EXPECT_TRUE(run.ui[1].starts_with("[ui] message: ")) << run.ui[1];
  EXPECT_NE(run.ui[1].find(" - Tempo Total Execução em segundos"), std::string::npos) << run.ui[1];
  // Steps are logged up to Configura, but not the shortcut execution that follows it.
  EXPECT_NE(run.ui[1].find("Depois Configura"), std::string::npos);
  EXPECT_EQ(run.ui[1].find("Depois Executa_Atalho"), std::string::npos);

  // The previous run's file went with the first step; this run's ends with the total.
  const std::string log = platform::Cp1252ToUtf8(ReadFileBytes(programDir + "/KPLOGACESSO.LOG"));
  // The previous run's entry is gone, so the log was started afresh by this run.
  EXPECT_EQ(log.find("execução anterior"), std::string::npos);
  EXPECT_NE(log.find(" - Tempo Total Execução em segundos"), std::string::npos) << log;
  // The create step ran before the switch was read, so it left no entry.
  EXPECT_EQ(log.find("Inicio Create="), std::string::npos);  // written while the switch was still off
  EXPECT_TRUE(log.ends_with("\r\n"));

  // Without the user the switch is never read: nothing stays on disk.
  const ProgramRun quiet = RunProgram({arvore.empresa, "", "9", "1", "1"}, programDir);
  EXPECT_EQ(quiet.ui.size(), 1u);  // only "Não Disponivel"
  EXPECT_FALSE(platform::FileExists(programDir + "/KPLOGACESSO.LOG"));
}

}  // namespace
}  // namespace quenlo
