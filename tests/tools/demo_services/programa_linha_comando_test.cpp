// The demo services program as a user meets it: its --help, its arguments
// and the ready file a script waits for.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/command_output.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/demo_services/programa_demo.h"
#include "tools/demo_services/demo_services_paths.h"

namespace quenlo::testing {
namespace {

// All the tests here run the same built binary, whose path the build supplies.
const std::string kPrograma = QUENLO_DEMO_SERVICES_BIN;

// Output and exit status of the program run with `argumentos`.
std::string Executa(const std::string& argumentos) {
  // The program path is single-quoted, but the arguments reach the shell as they are, so a case
  // can quote its own. Error output is merged into the result, and "[exit N]" is appended with the
  // exit status for the tests to search.
  return CommandOutput("'" + kPrograma + "' " + argumentos + " 2>&1; echo \"[exit $?]\"");
}

// Splits on '\n' and drops any text after the last newline: "a\nb" gives {"a"}.
std::vector<std::string> Linhas(const std::string& texto) {
  std::vector<std::string> linhas;
  std::size_t inicio = 0;
  for (std::size_t fim; (fim = texto.find('\n', inicio)) != std::string::npos; inicio = fim + 1)
    linhas.push_back(texto.substr(inicio, fim - inicio));
  return linhas;
}

// Each served path must end some line of the help as a space, its scheme, a space and the path.
TEST(DemoServicesProgram, HelpDescribesEveryServedPathWithItsScheme) {
  using namespace quenlo::demo;
  // https here holds kBaseAilog and antt holds kBaseAntt; each is the prefix of the CIOT paths
  // below it.
  const std::string https(kBaseAilog), antt(kBaseAntt);
  struct Caminho {
    std::string esquema;  // "https" or "http"
    std::string caminho;  // the whole path a client requests
  };
  const std::vector<Caminho> caminhos = {
      {"https", std::string(kCaminhoGnreRecepcao)},
      {"https", std::string(kCaminhoGnreResultado)},
      {"https", std::string(kCaminhoGnreConfigUF)},
      {"https", std::string(kCaminhoGtinConsulta)},
      {"https", std::string(kCaminhoAtm)},
      {"https", std::string(kCaminhoElt)},
      {"https", std::string(kCaminhoPortoSeguro)},
      {"https", std::string(kBasePortoSeguroPortal) + "/php/conn.php"},
      {"https", https + "/api/ciot/v3/emitir"},
      {"https", https + "/api/ciot/v3/retificar"},
      {"https", https + "/api/ciot/v3/encerrar"},
      {"https", https + "/api/ciot/v3/cancelar"},
      {"https", https + "/api/ciot/v3/consultar"},
      {"https", https + "/api/ciot/v3/transportador/consultar"},
      {"https", https + "/api/ciot/v3/transportador/frota/consultar"},
      {"https", antt + "/DeclaracaoOperacaoTransporte"},
      {"https", antt + "/ConsultarCIOTGerado"},
      {"https", antt + "/CancelamentoOperacaoTransporte"},
      {"https", antt + "/EncerramentoOperacaoTransporte"},
      {"https", antt + "/ConsultarSituacaoTransportador"},
      {"https", antt + "/ConsultarFrotaTransportador"},
      {"https", std::string(kBaseClassTrib) + "/api/v1/consultas/classTrib"},
      {"http", std::string(kBaseImagensProdutos) + "/api/gtin/<GTIN>"},
  };
  const std::string ajuda = Executa("--help");
  ASSERT_NE(ajuda.find("[exit 0]"), std::string::npos) << ajuda;
  const auto linhas = Linhas(ajuda);
  for (const Caminho& c : caminhos) {
    SCOPED_TRACE(c.caminho);
    bool achou = false;
    for (const std::string& linha : linhas) {
      const std::string fim = " " + c.esquema + " " + c.caminho;
      // Suffix comparison: the line has to be at least as long as the expected ending, and its
      // last fim.size() characters must equal it.
      if (linha.size() >= fim.size() && linha.compare(linha.size() - fim.size(), fim.size(), fim) == 0)
        achou = true;
    }
    EXPECT_TRUE(achou) << ajuda;
  }
}

// "-h" must print help that names every option, both ready-file lines, the signal, and each INI
// file and REST key a user has to set.
TEST(DemoServicesProgram, HelpDescribesEveryOptionAndHowToPointTheProgramAtIt) {
  const std::string ajuda = Executa("-h");
  for (const char* texto :
       {"--pki DIR", "ca.pem", "server.pem", "server-key.pem", "--https-port N", "--http-port M",
        "--ready-file FILE", "--help", "https=https://127.0.0.1:", "http=http://127.0.0.1:", "SIGTERM",
        // where each client's address is configured
        "FiscGNREServicos.ini", "FiscGTINServicos.ini", "FiscANeServicos.ini", "QuenloREST.ini",
        "AilogProducao", "AilogHomologacao", "AnttProducao", "AnttHomologacao", "ClassTrib",
        "PortoSeguroPortal", "ImagensProdutos"}) {
    EXPECT_NE(ajuda.find(texto), std::string::npos) << texto << "\n" << ajuda;
  }
}

// Usage errors exit 2. The last case passes a real empty folder, so the arguments are accepted and
// the missing ca.pem exits 1.
TEST(DemoServicesProgram, BadArgumentsAreRefusedWithAClearMessage) {
  TempDir pasta;
  const struct {
    std::string argumentos;
    std::string mensagem;
    std::string saida;
  } casos[] = {
      {"", "--pki DIR e obrigatorio", "[exit 2]"},
      {"--pki", "falta o valor de --pki", "[exit 2]"},
      {"--pki x --porta 1", "opcao desconhecida: --porta", "[exit 2]"},
      {"--pki x --https-port 80a", "porta invalida: 80a", "[exit 2]"},
      {"--pki x --http-port 70000", "porta invalida: 70000", "[exit 2]"},
      {"--pki '" + pasta.Path() + "'", "arquivo nao encontrado: " + pasta.Path() + "/ca.pem", "[exit 1]"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.argumentos);
    const std::string saida = Executa(caso.argumentos);
    EXPECT_NE(saida.find(caso.mensagem), std::string::npos) << saida;
    EXPECT_NE(saida.find(caso.saida), std::string::npos) << saida;
  }
}

// A port free right now on 127.0.0.1.
int PortaLivre() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
  socklen_t tamanho = sizeof endereco;
  getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
  close(s);
  return ntohs(endereco.sin_port);
}

// The ready file must hold exactly the two addresses for the requested ports, and it must arrive
// by rename.
TEST(DemoServicesProgram, ReadyFileAppearsWholeWithBothAddresses) {
  TempDir pasta;
  // Watch the folder before the program starts: the ready name must only
  // ever arrive by a rename, never be created and then written.
  const int aviso = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(aviso, 0);
  ASSERT_GE(inotify_add_watch(aviso, pasta.Path().c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO),
            0);
  const int https = PortaLivre();
  const int http = PortaLivre();

  // The constructor also creates pasta/pki, and the events for that name are ignored below.
  ProgramaDemo demo(pasta.Path(), {"--https-port", std::to_string(https), "--http-port", std::to_string(http)});

  EXPECT_EQ(ReadFileBytes(demo.ArquivoPronto()), "https=https://127.0.0.1:" + std::to_string(https) +
                                                     "\nhttp=http://127.0.0.1:" + std::to_string(http) + "\n");
  EXPECT_EQ(demo.Https(), "https://127.0.0.1:" + std::to_string(https));
  EXPECT_EQ(demo.Http(), "http://127.0.0.1:" + std::to_string(http));

  std::map<std::string, std::vector<std::uint32_t>> eventos;
  alignas(inotify_event) char buffer[8192];
  // Events vary in length: each is an inotify_event header followed by len bytes of name, so the
  // cursor advances by both.
  for (ssize_t n; (n = read(aviso, buffer, sizeof buffer)) > 0;)
    for (char* p = buffer; p < buffer + n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(p);
      // Only events that carry a name inside the watched folder are kept, each masked down to the
      // four kinds being watched.
      if (e->len > 0) eventos[e->name].push_back(e->mask & (IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO));
      p += sizeof(inotify_event) + e->len;
    }
  close(aviso);
  // The ready name must receive exactly one event, a move into the folder.
  EXPECT_EQ(eventos["ready"], std::vector<std::uint32_t>{IN_MOVED_TO});
  // It was written under another name in the same folder first.
  bool escritoAoLado = false;
  // Some other name besides pki must have been closed after writing, which shows the content was
  // written elsewhere before the rename.
  for (const auto& [nome, mascaras] : eventos)
    if (nome != "ready" && nome != "pki")
      for (std::uint32_t m : mascaras) escritoAoLado = escritoAoLado || m == IN_CLOSE_WRITE;
  EXPECT_TRUE(escritoAoLado);
  // The program started by this test must also exit with status 0 on SIGTERM within a second.
  EXPECT_EQ(demo.Parar(), 0);
}

}  // namespace
}  // namespace quenlo::testing
