// Kills a writer with SIGKILL at random moments while it appends rows, moves
// keys in 3 tags and grows memos (kill_tables.h), then checks what it left:
// the engine opens the tables (taking back a half-done write), and the
// engine, python3-dbf and Perl XBase::Index must all find every tag in key
// order, one key per record, each key equal to its record's key.
//
// Each kill has its own seed (its writes and the moment it dies). The seeds
// are printed and written to kill_seeds.txt beside the test; replay one from
// the build folder with
//   QUENLO_KILL_SEED=<seed> QUENLO_KILLS=1 ctest -R KillHarness --output-on-failure
// (QUENLO_KILLS: how many kills, default 200; QUENLO_KILL_SEED: the first
// seed, default 1). A failing kill's files, as the killed writer left them,
// are kept in kill_failures/<seed>/ beside the test. Every other kill that
// cut a row midway is also read as it was left, before the engine mends it:
// both readers must read it without error.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "platform/db/dbf_file.h"
#include "platform/db/undo_journal.h"
#include "tests/platform/db/kill/kill_tables.h"
#include "tests/support/command_output.h"
#include "tests/support/temp_dir.h"

namespace quenlo::platform::db {
namespace {

using quenlo::testing::TempDir;
namespace fs = std::filesystem;

unsigned EnvNumber(const char* name, unsigned fallback) {
  const char* text = std::getenv(name);
  return text && *text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : fallback;
}

bool Installed(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

void CopyTables(const std::string& from, const std::string& to) {
  fs::create_directories(to);
  for (const auto& name : quenlo::testing::kill::TableFiles())
    fs::copy_file(from + "/" + name, to + "/" + name, fs::copy_options::overwrite_existing);
  if (fs::exists(from + "/cotacao.dbf-journal"))
    fs::copy_file(from + "/cotacao.dbf-journal", to + "/cotacao.dbf-journal");
  if (fs::exists(from + "/NOTAS.DBF-journal")) fs::copy_file(from + "/NOTAS.DBF-journal", to + "/NOTAS.DBF-journal");
}

// Starts the writer, waits for it to open its tables, lets it write for a
// moment drawn from the seed and kills it. Empty, or what went wrong.
std::string KillWriterMidway(const std::string& dir, unsigned seed) {
  int ready[2];
  if (::pipe(ready) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(ready[1], 1);
    ::close(ready[0]);
    ::execl(QUENLO_KILL_WRITER, QUENLO_KILL_WRITER, dir.c_str(), std::to_string(seed).c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ready[1]);
  std::string said;
  pollfd wait{ready[0], POLLIN, 0};
  char buffer[64];
  while (said.find("ready\n") == std::string::npos && ::poll(&wait, 1, 30000) > 0) {
    const ssize_t n = ::read(ready[0], buffer, sizeof buffer);
    if (n <= 0) break;
    said.append(buffer, static_cast<std::size_t>(n));
  }
  std::mt19937 moment(seed);
  if (said.find("ready\n") != std::string::npos)
    std::this_thread::sleep_for(std::chrono::microseconds(moment() % 60000));
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
    return "the writer ended by itself (status " + std::to_string(status) + ")";
  return {};
}

// The engine's own check, after its open took back any half-done write:
// "TAG|key|recno" lines per tag in key order, and each key against its record.
std::vector<std::string> EngineWalk(const std::string& dir, std::string& problem) {
  std::vector<std::string> lines;
  DbfFile::Options options;
  options.writable = true;
  for (const auto& [table, lists] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"cotacao.dbf", quenlo::testing::kill::kCotacaoIndexFiles}, {"NOTAS.DBF", {}}}) {
    options.indexFiles = lists;
    auto file = DbfFile::Open(dir + "/" + table, options);
    if (JournalExists(JournalPathFor(file->Path()))) problem += table + ": the journal is still there; ";
    DbfRecord record = file->NewRecordBuffer();
    for (const auto& ref : file->Indexes().AllTags()) {
      std::uint32_t keys = 0;
      for (auto c = ref.index->First(ref.tag); c.Valid(); c.Next(), ++keys) {
        std::string key = c.Key();
        if (c.Recno() < 1 || c.Recno() > file->RecordCount()) {
          problem += ref.Info().name + ": key for record " + std::to_string(c.Recno()) + " past the count; ";
          continue;
        }
        file->ReadRecord(c.Recno(), record);
        if (record.Deleted() || ref.index->KeyFor(ref.tag, record) != key)
          problem += ref.Info().name + ": record " + std::to_string(c.Recno()) + " doesn't have its key; ";
        key.erase(key.find_last_not_of(' ') + 1);
        lines.push_back(ref.Info().name + "|" + key + "|" + std::to_string(c.Recno()));
      }
      if (keys != file->RecordCount())
        problem += ref.Info().name + ": " + std::to_string(keys) + " keys for " +
                   std::to_string(file->RecordCount()) + " records; ";
    }
    const DbfField* memo = file->Directory().Find("OBS");
    for (std::uint32_t recno = 1; memo && recno <= file->RecordCount(); ++recno) {
      file->ReadRecord(recno, record);
      file->Value(record, *memo);  // DbError on a memo pointer into nowhere
    }
  }
  return lines;
}

// "folder|rest" lines of a reader's output, per folder.
std::map<std::string, std::vector<std::string>> ByFolder(const std::string& output) {
  std::map<std::string, std::vector<std::string>> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    const auto bar = line.find('|');
    if (bar != std::string::npos) lines[line.substr(0, bar)].push_back(line.substr(bar + 1));
  }
  return lines;
}

TEST(KillHarness, EveryKillLeavesTheTablesWholeForEveryReader) {
  if (!Installed("/usr/bin/python3 -c 'import dbf'")) GTEST_SKIP() << "python3-dbf is not installed";
  if (!Installed("perl -MXBase::Index -e1")) GTEST_SKIP() << "Perl XBase (libdbd-xbase-perl) is not installed";
  const unsigned kills = EnvNumber("QUENLO_KILLS", 200);
  const unsigned firstSeed = EnvNumber("QUENLO_KILL_SEED", 1);
  std::ofstream seeds("kill_seeds.txt");
  seeds << "kills " << kills << " from seed " << firstSeed << "\n";
  std::cout << "kill seeds " << firstSeed << " to " << firstSeed + kills - 1 << " (kill_seeds.txt)\n";

  TempDir work;
  const std::string fixture = work / "fixture";
  fs::create_directories(fixture);
  quenlo::testing::kill::CreateTables(fixture);

  // Kills run four at a time; each works in its own folder.
  struct Kill {
    unsigned seed = 0;
    std::string dir, problem;
    bool journalled = false;
    std::vector<std::string> lines;
  };
  std::vector<Kill> done(kills);
  std::atomic<unsigned> next{0};
  auto worker = [&] {
    for (unsigned i; (i = next++) < kills;) {
      Kill& kill = done[i];
      kill.seed = firstSeed + i;
      kill.dir = work / ("kill" + std::to_string(kill.seed));
      CopyTables(fixture, kill.dir);
      kill.problem = KillWriterMidway(kill.dir, kill.seed);
      if (!kill.problem.empty()) continue;
      CopyTables(kill.dir, kill.dir + "/as_left");
      kill.journalled = JournalExists(kill.dir + "/cotacao.dbf-journal") || JournalExists(kill.dir + "/NOTAS.DBF-journal");
      try {
        kill.lines = EngineWalk(kill.dir, kill.problem);
      } catch (const std::exception& e) {
        kill.problem += e.what();
      }
    }
  };
  const auto started = std::chrono::steady_clock::now();
  const auto seconds = [&] {
    return std::to_string(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()) + " s";
  };
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) workers.emplace_back(worker);
  for (auto& w : workers) w.join();

  std::cout << "kills and the engine's checks: " << seconds() << "\n";
  std::vector<std::string> folders, rawFolders;
  std::map<std::string, const Kill*> killIn;
  for (const Kill& kill : done) {
    seeds << kill.seed << (kill.journalled ? " killed midway through a write\n" : " killed between writes\n");
    if (!kill.problem.empty()) {
      ADD_FAILURE() << "seed " << kill.seed << ": " << kill.problem;
      if (fs::exists(kill.dir + "/as_left")) CopyTables(kill.dir + "/as_left", "kill_failures/" + std::to_string(kill.seed));
    }
    folders.push_back(kill.dir);
    // Before the engine mends it, a row cut midway must still be readable
    // by others (no page past the end, no torn page): checked every other kill.
    if (kill.journalled && kill.seed % 2 == 0) rawFolders.push_back(kill.dir + "/as_left");
    killIn[kill.dir] = &kill;
  }

  // The two independent readers, each over a quarter of the folders per run.
  const std::string here = quenlo::testing::SourceDir() + "/tests/platform/db/kill/";
  const std::string readers[] = {"/usr/bin/python3 " + here + "oracle_walk.py", "perl " + here + "oracle_walk.pl"};
  std::map<std::string, std::vector<std::string>> python, perl;
  std::mutex merge;
  std::vector<std::thread> runs;
  for (int reader = 0; reader < 2; ++reader)
    for (std::size_t part = 0; part < 4; ++part)
      runs.emplace_back([&, reader, part] {
        std::string args;
        for (std::size_t i = part; i < folders.size(); i += 4) args += " '" + folders[i] + "'";
        for (std::size_t i = part; i < rawFolders.size(); i += 4) args += " '" + rawFolders[i] + "'";
        std::string output;
        try {
          output = quenlo::testing::CommandOutput(readers[reader] + args);
        } catch (const std::exception& e) {
          ADD_FAILURE() << readers[reader] << ": " << e.what();
        }
        auto lines = ByFolder(output);
        std::lock_guard<std::mutex> lock(merge);
        (reader == 0 ? python : perl).merge(lines);
      });
  for (auto& run : runs) run.join();
  std::cout << "with python3-dbf and Perl XBase: " << seconds() << "\n";
  for (const auto& dir : rawFolders)
    for (const auto* reader : {&python, &perl}) {
      const auto lines = reader->find(dir);
      if (lines == reader->end()) {
        ADD_FAILURE() << dir << ": no output from " << (reader == &python ? "python3-dbf" : "Perl XBase");
        continue;
      }
      for (const auto& line : lines->second)
        if (line.rfind("ERROR|", 0) == 0) ADD_FAILURE() << dir << " as the killed writer left it: " << line;
    }
  unsigned agreeing = 0;
  const std::vector<std::string> none{"(no output)"};
  for (const auto& dir : folders) {
    const Kill& kill = *killIn[dir];
    const auto p = python.find(dir), x = perl.find(dir);
    const auto& byPython = p == python.end() ? none : p->second;
    const auto& byPerl = x == perl.end() ? none : x->second;
    if (byPython == byPerl && byPython == kill.lines) {
      ++agreeing;
      continue;
    }
    std::size_t at = 0;
    while (at < byPython.size() && at < byPerl.size() && at < kill.lines.size() && byPython[at] == byPerl[at] &&
           byPython[at] == kill.lines[at])
      ++at;
    const auto lineAt = [&](const std::vector<std::string>& lines) { return at < lines.size() ? lines[at] : "(end)"; };
    ADD_FAILURE() << "seed " << kill.seed << ": the readers disagree at line " << at << ": python3-dbf "
                  << lineAt(byPython) << ", Perl XBase " << lineAt(byPerl) << ", engine " << lineAt(kill.lines);
    CopyTables(dir + "/as_left", "kill_failures/" + std::to_string(kill.seed));
  }
  seeds << agreeing << " of " << folders.size() << " kills left tables every reader agrees on\n";
  EXPECT_EQ(agreeing, folders.size());
}

}  // namespace
}  // namespace quenlo::platform::db
