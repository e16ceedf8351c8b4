// The writer child of the kill harness: db_kill_writer <folder> <seed>.
// Writes until killed; "ready" on standard output once the tables are open.
#include <cstdlib>
#include <exception>
#include <iostream>

#include "tests/platform/db/kill/kill_tables.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: db_kill_writer <folder> <seed>\n";
    return 2;
  }
  try {
    quenlo::testing::kill::RunWriter(argv[1], static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)), 1);
  } catch (const std::exception& e) {
    std::cerr << "db_kill_writer: " << e.what() << "\n";
    return 1;
  }
}
