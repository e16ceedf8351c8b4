/*
 * Starts the demo services binary as a forked child, waits for the ready file it writes, reads its
 * https and http addresses from that file, and stops it with SIGTERM, falling back to SIGKILL.
 * DemoServicesFixture keeps one such program per test suite in static members. Before each test it
 * writes the test CA and four INI files into a fresh program folder, pointing every client
 * endpoint at the program's addresses, and exports that folder as QUENLO_PROGRAM_DIR.
 * SetUpTestSuite has to run before SetUp, because SetUp reads demo_'s addresses.
 */
#include "tests/tools/demo_services/programa_demo.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "tests/fakes/pki/test_pki.h"
#include "tools/demo_services/demo_services_paths.h"

namespace quenlo::testing {
namespace {

std::string Valor(const std::string& texto, const std::string& chave) {
  const std::string marca = chave + "=";
  const auto inicio = texto.rfind(marca, 0) == 0 ? 0 : texto.find("\n" + marca);
  if (inicio == std::string::npos) return {};
  const auto valor = inicio + (inicio == 0 ? marca.size() : marca.size() + 1);
  return texto.substr(valor, texto.find('\n', valor) - valor);
}

}  // namespace

// The PKI files are copied into pasta/pki for the program, and the ready file's path is set in
// pronto_ before anything starts.
ProgramaDemo::ProgramaDemo(const std::string& pasta, const std::vector<std::string>& extras)
    : pronto_(pasta + "/ready") {
  const std::string pki = pasta + "/pki";
  std::filesystem::create_directories(pki);
  std::filesystem::copy_file(Pki().caCertPem, pki + "/ca.pem");
  std::filesystem::copy_file(Pki().serverCertPem, pki + "/server.pem");
  std::filesystem::copy_file(Pki().serverKeyPem, pki + "/server-key.pem");
  std::vector<std::string> argumentos{QUENLO_DEMO_SERVICES_BIN, "--pki", pki, "--ready-file", pronto_};
  argumentos.insert(argumentos.end(), extras.begin(), extras.end());
  // argv points into the strings of argumentos, which stay alive until execv replaces the child or
  // the constructor returns.
  std::vector<char*> argv;
  for (auto& a : argumentos) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    execv(QUENLO_DEMO_SERVICES_BIN, argv.data());
    // If execv fails the child leaves through _exit, so it never runs the test process's exit
    // handlers or returns into its code.
    _exit(127);
  }
  // Polls every 10 ms, for at most 20 seconds, until the ready file exists.
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!std::filesystem::exists(pronto_) && std::chrono::steady_clock::now() < limite)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const std::string texto = ReadFileBytes(pronto_);
  https_ = Valor(texto, "https");
  http_ = Valor(texto, "http");
  // A ready file that lacks either address counts as not ready; the child is stopped before the
  // throw, so no process outlives the failed constructor.
  if (https_.empty() || http_.empty()) {
    Parar();
    throw std::runtime_error("demo services not ready: " + texto);
  }
}

// Parar sets pid_ to 0, so a program that was already stopped explicitly is not stopped a second
// time.
ProgramaDemo::~ProgramaDemo() {
  if (pid_ > 0) Parar();
}

// Sends SIGTERM, then polls waitpid without blocking every 5 ms for one second. A normal exit
// returns its status; a death by signal returns 128 plus the signal number, e.g. 143 for SIGTERM.
// If the child is still running after that, it gets SIGKILL, is reaped and -1 is returned.
int ProgramaDemo::Parar() {
  kill(pid_, SIGTERM);
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  int estado = 0;
  while (std::chrono::steady_clock::now() < limite) {
    if (waitpid(pid_, &estado, WNOHANG) == pid_) {
      pid_ = 0;
      return WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, &estado, 0);
  pid_ = 0;
  return -1;
}

void DemoServicesFixture::SetUpTestSuite() {
  // The folder and the program live on the heap behind static members and are created once per
  // suite.
  pastaDemo_ = new TempDir;
  demo_ = new ProgramaDemo(pastaDemo_->Path());
}

void DemoServicesFixture::TearDownTestSuite() {
  // The program is stopped before its folder is deleted.
  delete demo_;
  demo_ = nullptr;
  delete pastaDemo_;
  pastaDemo_ = nullptr;
}

void DemoServicesFixture::SetUp() {
  using namespace quenlo::demo;
  const std::string https = demo_->Https();
  const std::string http = demo_->Http();
  // The program folder gets the test CA so that the clients accept the demo's server certificate.
  WriteFileBytes(programa / "ca/ca.pem", ReadFileBytes(Pki().caCertPem));

  // Every GNRE section lists all three services under both versions, e.g. "GnreRecepcao_1.00="
  // followed by the https address and kCaminhoGnreRecepcao.
  std::string gnre;
  for (const char* secao : {"GNRE_PE_P", "GNRE_PE_H"}) {
    gnre += std::string("[") + secao + "]\n";
    for (const char* versao : {"1.00", "2.00"}) {
      gnre += std::string("GnreRecepcao_") + versao + "=" + https + std::string(kCaminhoGnreRecepcao) + "\n";
      gnre += std::string("GnreRetRecepcao_") + versao + "=" + https + std::string(kCaminhoGnreResultado) + "\n";
      gnre += std::string("GnreConsultaConfigUF_") + versao + "=" + https + std::string(kCaminhoGnreConfigUF) + "\n";
    }
  }
  WriteFileBytes(programa / "FiscGNREServicos.ini", gnre);

  std::string gtin;
  for (const char* secao : {"GTIN_SVRS_P", "GTIN_SVRS_H", "GTIN_RS_P", "GTIN_RS_H"})
    gtin += std::string("[") + secao + "]\nGTINConsulta_1.00=" + https + std::string(kCaminhoGtinConsulta) + "\n";
  WriteFileBytes(programa / "FiscGTINServicos.ini", gtin);

  // Each ANe section gets the same address for both ProEnviar and HomEnviar.
  std::string ane;
  for (const auto& [secao, caminho] : {std::pair{"ATM", kCaminhoAtm}, std::pair{"ELT", kCaminhoElt},
                                       std::pair{"PortoSeguro", kCaminhoPortoSeguro}})
    ane += std::string("[") + secao + "]\nProEnviar=" + https + std::string(caminho) + "\nHomEnviar=" + https +
           std::string(caminho) + "\n\n";
  WriteFileBytes(programa / "FiscANeServicos.ini", ane);

  // Every REST base uses the https address except ImagensProdutos, which uses the plain http one.
  WriteFileBytes(programa / "QuenloREST.ini",
                 "[REST]\nAilogProducao=" + https + std::string(kBaseAilog) + "\nAilogHomologacao=" + https +
                     std::string(kBaseAilog) + "\nAnttProducao=" + https + std::string(kBaseAntt) +
                     "\nAnttHomologacao=" + https + std::string(kBaseAntt) + "\nClassTrib=" + https +
                     std::string(kBaseClassTrib) + "\nPortoSeguroPortal=" + https +
                     std::string(kBasePortoSeguroPortal) + "\nImagensProdutos=" + http +
                     std::string(kBaseImagensProdutos) + "\n");
  ::setenv("QUENLO_PROGRAM_DIR", programa.Path().c_str(), 1);
}

// Only the environment variable is undone here; both folders are TempDir members.
void DemoServicesFixture::TearDown() { ::unsetenv("QUENLO_PROGRAM_DIR"); }

}  // namespace quenlo::testing
