#pragma once
// The two tables a killed writer works on, shared by the writer and the
// harness that kills it:
// - COTACAO: a copy of the real sample pair (another engine's DBF and
//   structural CDX, tag COTACAO1) plus COTEXTRA.CDX, listed by the table,
//   with two tags of our own: 3 tags in 2 index files.
// - NOTAS: our own table with a memo field and 3 tags in its structural CDX.
#include <string>
#include <vector>

namespace quenlo::testing::kill {

inline const std::vector<std::string> kCotacaoIndexFiles = {"COTEXTRA.CDX"};

// Creates both tables in `dir`.
void CreateTables(const std::string& dir);

// Every file of the two tables, for copies.
std::vector<std::string> TableFiles();

// Runs random appends, key moves and memo growth on the tables in `dir`,
// from `seed`, until the process is killed. Writes "ready\n" to `readyFd`
// once the tables are open.
[[noreturn]] void RunWriter(const std::string& dir, unsigned seed, int readyFd);

}  // namespace quenlo::testing::kill
