#pragma once
// The demo services program started as a child process, as a user starts it,
// and a fixture that points the program folder's configuration files
// (endpoint lists, QuenloREST.ini, trusted authority) at it, exactly as the
// comments of demo_services_paths.h tell a demo tree to do.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace quenlo::testing {

class ProgramaDemo {
 public:
  // Copies the test PKI into `pasta`/pki and starts the program with
  // `--pki` and `--ready-file` `pasta`/ready plus `extras`; returns when the
  // ready file is there. Throws std::runtime_error when it never gets ready.
  explicit ProgramaDemo(const std::string& pasta, const std::vector<std::string>& extras = {});
  ~ProgramaDemo();
  ProgramaDemo(const ProgramaDemo&) = delete;
  ProgramaDemo& operator=(const ProgramaDemo&) = delete;

  // SIGTERM; the exit status, or -1 when it did not end within a second.
  int Parar();

  const std::string& Https() const { return https_; }  // "https://127.0.0.1:<port>"
  const std::string& Http() const { return http_; }    // "http://127.0.0.1:<port>"
  const std::string& ArquivoPronto() const { return pronto_; }

 private:
  std::string pronto_;
  pid_t pid_ = 0;
  std::string https_, http_;
};

// One running program per test suite; every test gets a fresh program folder
// (QUENLO_PROGRAM_DIR) that trusts the demo authority and whose
// FiscGNREServicos.ini, FiscGTINServicos.ini, FiscANeServicos.ini and
// QuenloREST.ini send every client to the program.
class DemoServicesFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  static ProgramaDemo& Demo() { return *demo_; }

  TempDir programa;
  TempDir pasta;

 private:
  static inline TempDir* pastaDemo_ = nullptr;
  static inline ProgramaDemo* demo_ = nullptr;
};

}  // namespace quenlo::testing
