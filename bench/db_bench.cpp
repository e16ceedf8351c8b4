// The ERP database engine on an ITEM-like table of 1,000,000 rows (~300-byte
// records, a structural CDX with 3 tags), generated once into /tmp.
//
// Targets: a full SQL scan in under 1 s and within 4x of reading the file's
// bytes once; an indexed equality (SQL and Locate) 1,000x faster than the
// scan (under 100 us); an append that keeps 3 tags under 1 ms; a scan's peak
// memory under 64 MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/db/connection.h"
#include "platform/db/dbf_file.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/db/table_builder.h"

namespace {

using namespace quenlo::platform;
using namespace quenlo::platform::db;

// The brand column cycles through i % 500. The scan's expected count, kRows / 500 (2,000 rows per
// brand), therefore needs kRows to be a multiple of 500.
constexpr int kRows = 1'000'000;
const std::string kDir = "/tmp/quenlo_db_bench";
const std::string kAppendDir = "/tmp/quenlo_db_bench_append";

// Pads to the 10-character CODITEM width, e.g. Code(42) is eight spaces then "42". Lookups build
// keys with this same function, so they match the stored values byte for byte.
std::string Code(int i) {
  std::string digits = std::to_string(i);
  return std::string(10 - digits.size(), ' ') + digits;  // right aligned, as the ERP keeps codes
}

// Reuses earlier files only when both the DBF and the CDX exist and the DBF holds exactly kRows
// records. Anything else, such as a partial run, is rebuilt from scratch.
void Generate(const std::string& dir) {
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/ITEM.DBF";
  if (std::filesystem::exists(path) && std::filesystem::exists(dir + "/ITEM.CDX")) {
    DbfFile::Options options;
    options.openIndexes = false;
    if (DbfFile::Open(path, options)->RecordCount() == kRows) return;
  }
  TableBuilder builder(path);
  builder.Column("CODITEM", 'C', 10).Column("DESCRICAO", 'C', 60).Column("COD_BARRA", 'C', 14)
      .Column("TP_PRODUTO", 'C', 1).Column("STATUS_ITM", 'C', 1).Column("UNIDADE", 'C', 3)
      .Column("MARCA", 'C', 30).Column("GRUPO", 'C', 6).Column("PRECO", 'N', 14, 4)
      .Column("CUSTO", 'N', 14, 4).Column("ESTOQUE", 'N', 12, 3).Column("DTCAD", 'D')
      .Column("OBSERVACAO", 'C', 100).Column("IMPIMG_WEB", 'C', 1).Column("NCM", 'C', 10)
      .Column("CEST", 'C', 7)
      .Tag("CODITEM", "CODITEM").Tag("DESCR", "UPPER(DESCRICAO)").Tag("BARRA", "COD_BARRA");
  // The fixed seed 42 makes every generation produce the same rows. CODITEM Code(i) and barcode
  // 7890000000000 + i are unique, while brand i % 500, group i % 97 and a date cycling over 5000
  // values repeat.
  auto bulk = builder.StartBulk();
  std::mt19937 random(42);
  const DateTime base = DateTime::Encode(2010, 1, 1);
  for (int i = 1; i <= kRows; ++i) {
    bulk->AddRow({Code(i), "PRODUTO " + std::to_string(random() % 100000) + " DESCRICAO",
                  std::to_string(7890000000000LL + i), "1", "A", "UN", "MARCA " + std::to_string(i % 500),
                  std::to_string(i % 97), (random() % 100000) / 100.0, (random() % 100000) / 100.0,
                  static_cast<double>(random() % 1000), DateTime(base.value + i % 5000), "observacao", "N",
                  "12345678", "1234567"});
  }
  bulk->Finish();
}

const std::string& Dir() {
  // The function-local static runs Generate once per process. Every benchmark calls Dir before
  // timing, so generation never falls inside a measured loop.
  static const bool done = (Generate(kDir), true);
  (void)done;
  return kDir;
}

// VmHWM is the peak resident set in kB. substr(6) drops the "VmHWM:" label, and stol skips the
// spaces and stops at " kB". Returns 0 when the line is absent.
long PeakRssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// Writing 5 to clear_refs resets VmHWM to the current resident size on Linux, so a later reading
// reflects only what came after.
void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// This is the baseline the scan is compared with: the whole DBF read in 1 MiB chunks, with the
// bytes summed so the reads produce a result.
void BM_ReadFileBytesOnce(benchmark::State& state) {
  const std::string path = Dir() + "/ITEM.DBF";
  std::string buffer(1 << 20, '\0');
  auto readAll = [&] {
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::size_t total = 0;
    ssize_t n;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) total += static_cast<std::size_t>(n);
    ::close(fd);
    return total;
  };
  readAll();  // warm, as the scan below is: both then read from the page cache
  for (auto _ : state) benchmark::DoNotOptimize(readAll());
}
BENCHMARK(BM_ReadFileBytesOnce)->Unit(benchmark::kMillisecond)->Iterations(3);

// MARCA has no tag (only CODITEM, UPPER(DESCRICAO) and COD_BARRA do), so the filter has to visit
// every record.
void BM_SqlFullScanCount(benchmark::State& state) {
  Connection connection(Dir());
  connection.Connect();
  Query q(connection);
  q.SetSql("SELECT COUNT(*) AS N FROM ITEM WHERE MARCA = :m");
  q.ParamByName("m").SetAsString("MARCA 7");
  q.Open();  // warm: virtual table made, file in the page cache
  ResetPeakRss();
  const long before = PeakRssKb();
  for (auto _ : state) {
    q.Open();
    if (q.FieldByName("N").AsInteger() != kRows / 500) state.SkipWithError("wrong count");
  }
  state.counters["peak_rss_growth_MB"] = static_cast<double>(PeakRssKb() - before) / 1024.0;
  state.counters["peak_rss_MB"] = static_cast<double>(PeakRssKb()) / 1024.0;
}
BENCHMARK(BM_SqlFullScanCount)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqlIndexedEquality(benchmark::State& state) {
  Connection connection(Dir());
  connection.Connect();
  Query q(connection);
  q.SetSql("SELECT * FROM ITEM WHERE CODITEM = :c");
  std::mt19937 random(7);
  for (auto _ : state) {
    // random() % kRows gives 0..999,999, so the codes span exactly the generated 1..1,000,000 and
    // each must match one row.
    q.ParamByName("c").SetAsString(Code(1 + static_cast<int>(random() % kRows)));
    q.Open();
    if (q.RecordCount() != 1) state.SkipWithError("not found");
  }
}
BENCHMARK(BM_SqlIndexedEquality)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LocateIndexed(benchmark::State& state) {
  Connection connection(Dir());
  connection.Connect();
  Table table(connection);
  table.SetTableName("ITEM");
  table.Open();
  std::mt19937 random(9);
  for (auto _ : state) {
    if (!table.Locate("CODITEM", {FieldValue::FromText(Code(1 + static_cast<int>(random() % kRows)))}))
      state.SkipWithError("not found");
  }
}
BENCHMARK(BM_LocateIndexed)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Appends go to a copy because Generate rebuilds the shared table whenever its record count
// differs from kRows. overwrite_existing gives every repetition a fresh copy.
void BM_AppendWith3Tags(benchmark::State& state) {
  Dir();
  std::filesystem::create_directories(kAppendDir);
  for (const char* name : {"ITEM.DBF", "ITEM.CDX"})
    std::filesystem::copy_file(kDir + "/" + name, kAppendDir + "/" + name,
                               std::filesystem::copy_options::overwrite_existing);
  Connection connection(kAppendDir);
  connection.Connect();
  Table table(connection);
  table.SetTableName("ITEM");
  table.Open();
  std::mt19937 random(11);
  // New codes start at kRows + 1 and barcodes use a 799 prefix instead of 789, so no appended key
  // equals a generated one.
  int next = kRows;
  for (auto _ : state) {
    ++next;
    table.Append();
    table.FieldByName("CODITEM").SetAsString(Code(next));
    table.FieldByName("DESCRICAO").SetAsString("NOVO " + std::to_string(random()));
    table.FieldByName("COD_BARRA").SetAsString(std::to_string(7990000000000LL + next));
    table.FieldByName("PRECO").SetAsFloat(12.5);
    table.Post();
  }
}
// Each of the three repetitions reruns the function on a freshly copied table and does 2000
// appends.
BENCHMARK(BM_AppendWith3Tags)->Unit(benchmark::kMicrosecond)->Iterations(2000)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
