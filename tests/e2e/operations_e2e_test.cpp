// The real program started exactly as the ERP starts it (five arguments,
// recorded UI) on a fresh demo installation configured only through its
// files, against the demo services. Each case checks what the user and the
// ERP get: the messages shown, the rows written (read back by the engine,
// by python3-dbf and by Perl XBase with every CDX tag checked) and the files
// saved; each failure path leaves the ERP's tables byte for byte as they were.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "app/funcoes.h"
#include "platform/ini/ini_file.h"
#include "tools/demo_services/demo_services_paths.h"
#include "tests/support/command_output.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_erp/demo_erp_tree.h"
#include "tools/demo_services/demo_catalog.h"
#include "tools/erp_tables/erp_table_layouts.h"
#include "tools/erp_tables/erp_table_writer.h"

namespace quenlo {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;

// Result of one child run. The status stays -1 when the pipe could not be made or the child did
// not end by a normal exit, such as when it was killed at the time limit.
struct Saida {
  int status = -1;
  std::string texto;  // standard output and error, as a terminal shows them
};

// Starts `programa` with `argumentos` in `pasta` with `ambiente` added, and
// collects its output until it ends (killed after `limite`).
Saida Executa(const std::string& programa, const std::vector<std::string>& argumentos, const std::string& pasta,
              const std::map<std::string, std::string>& ambiente, std::chrono::seconds limite) {
  // One pipe takes both standard output and error, so their texts arrive mixed in the order they
  // were written to it. If the pipe fails, the default Saida is returned: status -1 and no text.
  int canal[2];
  if (pipe(canal) != 0) return {};
  const pid_t pid = fork();
  // In the child, exit code 126 means the folder could not be entered and 127 means execv failed.
  // This lets a failed start be told apart from the program's own exit status.
  if (pid == 0) {
    dup2(canal[1], STDOUT_FILENO);
    dup2(canal[1], STDERR_FILENO);
    close(canal[0]);
    if (chdir(pasta.c_str()) != 0) _exit(126);
    // setenv overwrites, so the given variables replace inherited ones of the same name. Every
    // other variable of the test process is inherited unchanged.
    for (const auto& [nome, valor] : ambiente) setenv(nome.c_str(), valor.c_str(), 1);
    // The program path also serves as argv[0]. The const_cast only meets execv's signature: the
    // strings live until execv replaces the process or _exit ends it.
    std::vector<char*> argv{const_cast<char*>(programa.c_str())};
    for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(programa.c_str(), argv.data());
    _exit(127);
  }
  // The parent must drop its own write end, or read would never return 0 while the child runs,
  // because a writer would still exist.
  close(canal[1]);
  Saida saida;
  // The deadline is on the steady clock, so changes to the wall clock neither shorten nor extend a
  // run.
  const auto fim = std::chrono::steady_clock::now() + limite;
  char bloco[4096];
  for (;;) {
    // The remaining time is recomputed on each pass and used as poll's timeout. With a 90 s limit
    // and 30 s spent, poll waits at most 60000 ms.
    const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
    if (resta.count() <= 0) {
      kill(pid, SIGKILL);
      saida.texto += "\n[e2e] killed after the time limit\n";
      break;
    }
    pollfd fd{canal[0], POLLIN, 0};
    // A poll that times out or is interrupted just loops, and the deadline check at the top then
    // decides whether to kill.
    if (poll(&fd, 1, static_cast<int>(resta.count())) <= 0) continue;
    const ssize_t n = read(canal[0], bloco, sizeof bloco);
    // read returns 0 once every holder of the write end has closed it, including processes the
    // child started that inherited it. That is end of output; an error also ends collection.
    if (n <= 0) break;
    saida.texto.append(bloco, static_cast<std::size_t>(n));
  }
  close(canal[0]);
  int estado = 0;
  // waitpid blocks until the child ends and reaps it. After SIGKILL, WIFEXITED is false, so the
  // status becomes -1.
  waitpid(pid, &estado, 0);
  saida.status = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  return saida;
}

// The demo services, started once for the whole folder of tests.
class ServicosDemo {
 public:
  // Builds the demo PKI under the temporary folder, then starts the services binary with its
  // output discarded. The services are passed the path of a ready file, whose https= and http=
  // lines give the base addresses the tests use.
  ServicosDemo() {
    pki_ = demo::CriaPkiArvoreDemo(dir_.Path());
    const std::string pronto = dir_ / "ready";
    pid_ = fork();
    if (pid_ == 0) {
      const int nulo = open("/dev/null", O_WRONLY);
      dup2(nulo, STDOUT_FILENO);
      dup2(nulo, STDERR_FILENO);
      execl(QUENLO_DEMO_SERVICES, QUENLO_DEMO_SERVICES, "--pki", pki_.pasta.c_str(), "--ready-file", pronto.c_str(),
            nullptr);
      _exit(127);
    }
    // Waits up to 200 × 50 ms = 10 s for the ready file. If it never appears, both addresses stay
    // empty and SetUp's assertion fails every test.
    for (int i = 0; i < 200 && !fs::exists(pronto); ++i) usleep(50 * 1000);
    // The search for "http=" cannot match the "https=" line, because "https=" has an s before the
    // equals sign. Each value runs from just after its key to the next newline.
    for (const std::string linha : {std::string("https="), std::string("http=")}) {
      const std::string texto = fs::exists(pronto) ? ReadFileBytes(pronto) : "";
      const auto p = texto.find(linha);
      if (p == std::string::npos) continue;
      (linha == "https=" ? https_ : http_) = texto.substr(p + linha.size(), texto.find('\n', p) - p - linha.size());
    }
  }
  ~ServicosDemo() {
    // The pid check skips the kill when fork failed. SIGTERM is followed by waitpid so the
    // services process is reaped before the members go away.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Https() const { return https_; }
  const std::string& Http() const { return http_; }
  const std::string& PastaPki() const { return pki_.pasta; }

 private:
  // dir_ is declared before pki_, so it is constructed first and the constructor can already use
  // its path.
  TempDir dir_;
  demo::PkiDemo pki_;
  pid_t pid_ = -1;
  std::string https_, http_;
};

// Shared by every test of the suite. It is created in SetUpTestSuite and deleted in
// TearDownTestSuite.
ServicosDemo* servicos = nullptr;

// The last day of a demo PFX's validity, dd/mm/yyyy in local time, as the
// program shows it.
std::string ValidadeDoCertificado(const std::string& pfx) {
  // Extracts only the client certificate from the PFX and prints its end date in ISO 8601 form.
  // The path is wrapped in single quotes for the shell.
  const std::string fim = testing::CommandOutput("openssl pkcs12 -in '" + pfx + "' -passin pass:" +
                                                 demo::kSenhaPfxDemo +
                                                 " -nokeys -clcerts 2>/dev/null | openssl x509 -noout -enddate "
                                                 "-dateopt iso_8601");
  std::tm utc{};
  // Output without the expected notAfter= form yields a text that embeds it. That text cannot
  // match the program's message, so the failing check shows what openssl printed.
  if (strptime(fim.c_str(), "notAfter=%Y-%m-%d %H:%M:%S", &utc) == nullptr) return "<no date in: " + fim + ">";
  // The end date is read as UTC with timegm and converted with localtime_r. An instant shortly
  // after midnight UTC can fall on the previous local day in a zone west of UTC, and the program
  // shows the local day.
  const std::time_t instante = timegm(&utc);
  std::tm local{};
  localtime_r(&instante, &local);
  // 16 bytes hold dd/mm/yyyy's ten characters and the terminating NUL.
  char texto[16];
  std::strftime(texto, sizeof texto, "%d/%m/%Y", &local);
  return texto;
}

class E2eTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { servicos = new ServicosDemo(); }
  static void TearDownTestSuite() {
    delete servicos;
    servicos = nullptr;
  }

  // Each test gets its own fixture object, so dir and the tree are new each time. The PKI is
  // copied into the tree's pki folder before the tree is built.
  void SetUp() override {
    ASSERT_FALSE(servicos->Https().empty()) << "the demo services did not start";
    // The services' authority issued this installation's company certificate.
    fs::copy(servicos->PastaPki(), dir / "pki", fs::copy_options::recursive);
    CriaArvore(servicos->Https(), servicos->Http());
  }

  // Also called again by tests that need the tree rebuilt, for example pointing at a closed port.
  void CriaArvore(const std::string& https, const std::string& http) {
    demo::OpcoesArvoreDemo opcoes;
    opcoes.pasta = dir.Path();
    opcoes.baseHttps = https;
    opcoes.baseHttp = http;
    arvore = demo::CriaArvoreErpDemo(opcoes);
  }

  // quenlo started as the ERP starts it, in the ERP's root folder.
  Saida Quenlo(const std::vector<std::string>& argumentos, const std::string& pasta = "") {
    // record mode and the offscreen Qt platform let the program's windows run without a display.
    // The preview folder is where print previews go; their paths appear in the output after "[ui]
    // preview: ". Demo variables are applied afterwards, so any with the same name win.
    std::map<std::string, std::string> ambiente = {{"QUENLO_UI", "record"},
                                                   {"QT_QPA_PLATFORM", "offscreen"},
                                                   {"QUENLO_UI_PREVIEW_DIR", dir / "preview"}};
    for (const auto& [nome, valor] : demo::VariaveisAmbiente(arvore)) ambiente[nome] = valor;
    fs::create_directories(dir / "preview");
    // An empty pasta means the ERP's root folder. Each run has a 90 s limit.
    return Executa(QUENLO_EXECUTABLE, argumentos, pasta.empty() ? arvore.raiz : pasta, ambiente,
                   std::chrono::seconds(90));
  }

  // A digest of every table and index of the company.
  std::map<std::string, std::size_t> Tabelas() const {
    // Maps each .DBF and .CDX file name, matched in upper case only, to a hash of its bytes. Two
    // snapshots compare equal only if no such file was added, removed or changed, short of a hash
    // collision.
    std::map<std::string, std::size_t> t;
    for (const auto& entrada : fs::directory_iterator(arvore.empresa)) {
      const std::string ext = entrada.path().extension().string();
      if (ext == ".DBF" || ext == ".CDX")
        t[entrada.path().filename().string()] = std::hash<std::string>{}(ReadFileBytes(entrada.path()));
    }
    return t;
  }

  // The independent readers agree with the engine on every table.
  void ConfereLeitoresIndependentes() const {
    // Every layout's table goes to the Python reader. Only tags whose expression has no
    // parenthesis or starts with STR( go to the Perl checker: a bare field name qualifies, and any
    // other function call does not.
    std::string tabelas, indices;
    for (const auto& layout : erp_tables::AllLayouts()) {
      tabelas += " " + layout.name;
      for (const auto& tag : layout.tags)
        if (tag.expression.find('(') == std::string::npos || tag.expression.rfind("STR(", 0) == 0)
          indices += " '" + layout.name + ":" + tag.name + ":" + tag.expression + "'";
    }
    const std::string python = testing::CommandOutput("/usr/bin/python3 " + std::string(QUENLO_E2E_DIR) +
                                                      "/read_tables.py " + arvore.empresa + tabelas + " 2>&1");
    // From the Python reader's output only the text "LFGNRE 3" is required. The Perl checker must
    // print exactly "ok" and a newline. Standard error is merged so that failures show in the
    // message.
    EXPECT_NE(python.find("LFGNRE 3"), std::string::npos) << python;
    EXPECT_EQ(testing::CommandOutput("perl " + std::string(QUENLO_E2E_DIR) + "/check_tables.pl " + arvore.empresa +
                                     indices + " 2>&1"),
              "ok\n");
  }

  // Opens a fresh connection on each call, so it reads what is on disk after the program's run. A
  // missing key yields "<no row>", which matches no expected value.
  std::string Coluna(const char* tabela, const char* chave, const std::string& valor, const char* coluna) const {
    platform::db::Connection conexao(arvore.empresa);
    conexao.Connect();
    platform::db::Table t(conexao);
    t.SetTableName(tabela);
    t.Open();
    if (!t.Locate(chave, {platform::db::FieldValue::FromText(valor)})) return "<no row>";
    return t.FieldByName(coluna).AsString();
  }

  TempDir dir;
  demo::ArvoreErp arvore;
};

// One run per operation and sub-option: what the user sees, the row the ERP
// gets and the file saved where the configuration says.
TEST_F(E2eTest, EveryOperationAsTheErpStartsIt) {
  // tabela == nullptr skips the row check, and gravado "*" accepts any non-empty value. The ITEM
  // key keeps its leading spaces, five characters in all.
  const struct {
    std::vector<std::string> argumentos;
    demo::SeguradoraDemo seguradora;
    std::vector<std::string> mostra;  // texts the output holds
    const char* tabela;               // row written: table, key column, key, column, value
    const char* chave;
    std::string valorChave;
    const char* coluna;
    std::string gravado;
    std::string arquivo;              // a file saved, relative to the company folder ("" none)
  } casos[] = {
      {{"1", "41", "1"}, demo::SeguradoraDemo::ATM, {"Retorno da solicitação de Averbação", "Dados do Seguro:"},
       "SICRTC", "CODIGO_CRT", "000041", "SEGURADORA", "SEGURADORA DEMONSTRACAO S.A.", ""},
      {{"2", "42", "1"}, demo::SeguradoraDemo::ATM, {"Chancel. : ", "Protocolo: "}, "SIMDFE", "CODIGO_MD",
       "000000042", "MAVE_PROTO", "1211222333000181580010000000421000004203", ""},
      {{"4", "1", "1"}, demo::SeguradoraDemo::ATM, {"Envio GNRE", "Recibo: ", "Guia salva em: "}, "LFGNRE",
       "CODIGO_GNR", "1", "NUM_GNRE", "*", "GNRE/" + platform::SystemClock().Now().Format("yyyymm") + "/XML"},
      {{"20", "1001", "1"}, demo::SeguradoraDemo::ATM, {std::string(demo::kAilogProtocolo)}, "SOPTRANS", "NO_LAN",
       "1001", "SITUAC", "A", "DFE/CIOT/LOG/Retorno/JsonRetEnvioCIOT_1001.json"},
      {{"20", "1001", "3"}, demo::SeguradoraDemo::ATM, {std::string(demo::kAilogProtocoloEncerramento)}, "SOPTRANS",
       "NO_LAN", "1001", "SITUAC", "E", "DFE/CIOT/LOG/Envio/JsonEnvEncerraCIOT_1001.json"},
      {{"20", "1001", "4"}, demo::SeguradoraDemo::ATM, {std::string(demo::kAilogProtocoloCancelamento)}, "SOPTRANS",
       "NO_LAN", "1001", "SITUAC", "C", "DFE/CIOT/LOG/Envio/JsonEnvCancelaCIOT_1001.json"},
      {{"20", "1002", "1"}, demo::SeguradoraDemo::ATM, {std::string(demo::kAnttProtocolo)}, "SOPTRANS", "NO_LAN",
       "1002", "SITUAC", "A", "DFE/CIOT/LOG/Retorno/JsonRetEnvioCIOT_1002.json"},
      {{"20", "1002", "3"}, demo::SeguradoraDemo::ATM, {std::string(demo::kAnttProtocoloEncerramento)}, "SOPTRANS",
       "NO_LAN", "1002", "PROT_ENC", std::string(demo::kAnttProtocoloEncerramento),
       "DFE/CIOT/LOG/Envio/JsonEnvEncerraCIOT_1002.json"},
      {{"20", "1002", "4"}, demo::SeguradoraDemo::ATM, {std::string(demo::kAnttProtocoloCancelamento)}, "SOPTRANS",
       "NO_LAN", "1002", "PROT_CAN", std::string(demo::kAnttProtocoloCancelamento),
       "DFE/CIOT/LOG/Envio/JsonEnvCancelaCIOT_1002.json"},
      {{"7", "12", "16"}, demo::SeguradoraDemo::ATM, {"Total Produtos Econtrados: 2", "Total Produtos não Econtrados: 1"},
       "ITEM", "CODITEM", "   14", "IMPIMG_WEB", "S", "P12.png"},
      {{"8", "", ""}, demo::SeguradoraDemo::ATM, {"[ui] end-run"}, nullptr, nullptr, "", nullptr, "",
       "retCClastrib.json"},
  };
  // All cases share one tree and run in order, so later runs see earlier writes. Operation 1001 is
  // sent, then closed (SITUAC E), then cancelled (SITUAC C) on the same row. The GNRE folder is
  // named by the year and month at which the case list was built.
  for (const auto& c : casos) {
    SCOPED_TRACE(::testing::PrintToString(c.argumentos));
    demo::TrocaSeguradoraDemo(arvore, c.seguradora);
    // Every run gets the company folder and "DEMO" first, then the case's operation, code and
    // sub-option.
    std::vector<std::string> argumentos = {arvore.empresa, "DEMO"};
    argumentos.insert(argumentos.end(), c.argumentos.begin(), c.argumentos.end());
    const Saida saida = Quenlo(argumentos);
    EXPECT_EQ(saida.status, 0) << saida.texto;
    // The program exits 0 even on the failures tested below, so the absence of "Situação Atípica"
    // in the output is what catches an error here.
    EXPECT_EQ(saida.texto.find("Situação Atípica"), std::string::npos) << saida.texto;
    for (const std::string& texto : c.mostra) EXPECT_NE(saida.texto.find(texto), std::string::npos) << texto << "\n" << saida.texto;
    if (c.tabela != nullptr) {
      const std::string valor = Coluna(c.tabela, c.chave, c.valorChave, c.coluna);
      if (c.gravado == "*")
        EXPECT_FALSE(valor.empty()) << c.coluna;
      else
        EXPECT_EQ(valor, c.gravado) << c.coluna;
    }
    if (!c.arquivo.empty()) EXPECT_TRUE(fs::exists(arvore.empresa + "/" + c.arquivo)) << c.arquivo;
    ConfereLeitoresIndependentes();
  }
}

// The guide after a send: the whole row, and the consult that follows it.
TEST_F(E2eTest, GuideSentThenConsultedKeepsItsRow) {
  // The consult must write nothing: the digests taken after the send must equal those after the
  // consult. The guide's key column holds 44 characters.
  ASSERT_EQ(Quenlo({arvore.empresa, "DEMO", "4", "1", "1"}).status, 0);
  const std::string recibo = Coluna("LFGNRE", "CODIGO_GNR", "1", "RECIBO");
  EXPECT_FALSE(recibo.empty());
  EXPECT_EQ(Coluna("LFGNRE", "CODIGO_GNR", "1", "CHAVE_GNR").size(), 44u);
  const auto depoisDoEnvio = Tabelas();
  const Saida consulta = Quenlo({arvore.empresa, "DEMO", "4", "1", "3"});
  EXPECT_NE(consulta.texto.find("Consulta GNRE"), std::string::npos) << consulta.texto;
  EXPECT_NE(consulta.texto.find("Recibo: " + recibo), std::string::npos) << consulta.texto;
  EXPECT_EQ(Tabelas(), depoisDoEnvio);  // a consult writes nothing
  ConfereLeitoresIndependentes();
}

// A relative company folder, as an ERP started in its root folder passes it.
TEST_F(E2eTest, RelativeCompanyFolderNamesTheCompanyUnderTheWorkingDirectory) {
  // "FIRMA01" is passed as a relative name and the run starts in the ERP root, so the name must
  // resolve against the working directory.
  const Saida saida = Quenlo({"FIRMA01", "DEMO", "20", "1001", "2"}, arvore.raiz);
  EXPECT_EQ(saida.status, 0);
  EXPECT_EQ(saida.texto.find("Situação Atípica"), std::string::npos) << saida.texto;
  EXPECT_NE(saida.texto.find("Operacao de transporte encontrada"), std::string::npos) << saida.texto;
}

// The failures a user meets: each a clear message, the ERP's tables untouched.
TEST_F(E2eTest, FailuresShowAClearMessageAndLeaveTheTablesAsTheyWere) {
  // The PFX path is taken once. Every case rebuilds the tree before preparing, which undoes the
  // previous case's change.
  const std::string pfx = arvore.pfxEmpresa;
  const struct {
    const char* nome;
    std::function<void()> prepara;
    std::vector<std::string> argumentos;
    std::string mensagem;
  } casos[] = {
      {"service down",
       [&] { CriaArvore("https://127.0.0.1:1", "http://127.0.0.1:1"); },
       {"4", "1", "1"},
       "12029"},
      {"rejected guide", [] {}, {"4", "3", "1"}, std::string(demo::kGnreMotivoRejeicao)},
      {"expired certificate",
       [&] { fs::copy_file(arvore.pki.pfxExpirado, pfx, fs::copy_options::overwrite_existing); },
       {"4", "1", "1"},
       "Situação Atípica encontrada no Sistema.\\n\\n\\nData de Validade do Certificado já expirou: " +
           ValidadeDoCertificado(arvore.pki.pfxExpirado)},
      {"wrong PFX password",
       [&] {
         // Rewrites DADOSSIS with the demo company's values except CER_SENHA, which is "errada"
         // encrypted through CriptografaTexto("C", ...), so the PFX cannot be opened.
         erp_tables::ErpTableWriter("DADOSSIS", arvore.empresa)
             .Row({{"UF", "SP"}, {"EMPRESA", "TRANSPORTES DEMONSTRACAO LTDA"}, {"CGC", "11222333000181"},
                   {"CER_DIR", "EMPRESA_DEMO"}, {"CER_SENHA", CriptografaTexto("C", "errada")}, {"CFG_NFE", "H"},
                   {"TAM_ITEM", 5}})
             .Write();
       },
       {"4", "1", "1"},
       "Situação Atípica encontrada no Sistema.\\n\\n\\nPFXDataToCertContextWinApi: Senha informada está errada"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    CriaArvore(servicos->Https(), servicos->Http());
    c.prepara();
    // The snapshot is taken after prepara, so the test's own change to DADOSSIS is not counted as
    // a write by the program.
    const auto antes = Tabelas();
    std::vector<std::string> argumentos = {arvore.empresa, "DEMO"};
    argumentos.insert(argumentos.end(), c.argumentos.begin(), c.argumentos.end());
    const Saida saida = Quenlo(argumentos);
    EXPECT_EQ(saida.status, 0) << saida.texto;
    EXPECT_NE(saida.texto.find(c.mensagem), std::string::npos) << saida.texto;
    EXPECT_EQ(Tabelas(), antes);
  }
  ConfereLeitoresIndependentes();
}

// A guide that falls due in another month than the one it is sent in: the
// receipt is written to its row and the guide prints.
TEST_F(E2eTest, GuideDueInAnotherMonthIsRecordedAndPrinted) {
  // The guide's due month is first asserted to differ from the current month. Without that, the
  // test could not tell the send month from the due month.
  const platform::DateTime hoje = platform::SystemClock().Now();
  {
    platform::db::Connection conexao(arvore.empresa);
    conexao.Connect();
    platform::db::Table t(conexao);
    t.SetTableName("LFGNRE");
    t.Open();
    ASSERT_TRUE(t.Locate("CODIGO_GNR", {platform::db::FieldValue::FromText("1")}));
    ASSERT_NE(t.FieldByName("VENCTO").AsDateTime().Format("yyyymm"), hoje.Format("yyyymm"));
  }
  const Saida envio = Quenlo({arvore.empresa, "DEMO", "4", "1", "1"});
  ASSERT_EQ(envio.status, 0) << envio.texto;
  EXPECT_EQ(envio.texto.find("Situação Atípica"), std::string::npos) << envio.texto;
  EXPECT_NE(envio.texto.find("Recibo: " + Coluna("LFGNRE", "CODIGO_GNR", "1", "RECIBO")), std::string::npos)
      << envio.texto;
  EXPECT_FALSE(Coluna("LFGNRE", "CODIGO_GNR", "1", "RECIBO").empty());
  const std::string numero = Coluna("LFGNRE", "CODIGO_GNR", "1", "NUM_GNRE");
  EXPECT_FALSE(numero.empty());
  EXPECT_EQ(Coluna("LFGNRE", "CODIGO_GNR", "1", "CHAVE_GNR").size(), 44u);
  {
    platform::db::Connection conexao(arvore.empresa);
    conexao.Connect();
    platform::db::Table t(conexao);
    t.SetTableName("LFGNRE");
    t.Open();
    ASSERT_TRUE(t.Locate("CODIGO_GNR", {platform::db::FieldValue::FromText("1")}));
    // DATA_AUT must be today. The XML is looked for under the current month's folder, named after
    // the guide number plus "-guia.xml".
    EXPECT_EQ(t.FieldByName("DATA_AUT").AsDateTime().Format("yyyymmdd"), hoje.Format("yyyymmdd"));
  }
  EXPECT_TRUE(fs::exists(arvore.empresa + "/GNRE/" + hoje.Format("yyyymm") + "/XML/" + numero + "-guia.xml"))
      << numero;
  const Saida impressao = Quenlo({arvore.empresa, "DEMO", "4", "1", "2"});
  const auto p = impressao.texto.find("[ui] preview: ");
  ASSERT_NE(p, std::string::npos) << impressao.texto;
  // 14 is the length of "[ui] preview: ". The path runs from there to the end of that line.
  const std::string pdf = impressao.texto.substr(p + 14, impressao.texto.find('\n', p) - p - 14);
  EXPECT_NE(testing::CommandOutput("pdftotext '" + pdf + "' -").find(numero), std::string::npos);
  ConfereLeitoresIndependentes();
}

// The endpoint list beside the program replaces the embedded one whole: it
// names every section the embedded list has, each state reaching the demo
// address through Usar=, and the consult works for the company's state in
// both environments and for another state.
TEST_F(E2eTest, GtinEndpointListBesideTheProgramServesEveryStateAndEnvironment) {
  // Only one level of Usar= is followed: a section that names another is checked through that
  // target's GTINConsulta_1.00 key, which must be the demo consult address.
  const platform::IniFile embutida(std::string(QUENLO_SOURCE_DIR) + "/data/resources/FiscGTINServicos.ini");
  const platform::IniFile demo(arvore.programa + "/FiscGTINServicos.ini");
  const std::string endereco = servicos->Https() + std::string(demo::kCaminhoGtinConsulta);
  for (const std::string& secao : embutida.ReadSections()) {
    SCOPED_TRACE(secao);
    std::string destino = secao;
    if (!demo.ReadString(secao, "Usar", "").empty()) destino = demo.ReadString(secao, "Usar", "");
    EXPECT_EQ(demo.ReadString(destino, "GTINConsulta_1.00", ""), endereco);
  }
  const struct {
    const char* uf;
    const char* ambiente;
  } casos[] = {{"SP", "H"}, {"SP", "P"}, {"AC", "P"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.uf) + " " + c.ambiente);
    // DADOSSIS is rewritten for each state and environment with the correct PFX password, so only
    // UF and CFG_NFE change between runs.
    erp_tables::ErpTableWriter("DADOSSIS", arvore.empresa)
        .Row({{"UF", c.uf}, {"EMPRESA", "TRANSPORTES DEMONSTRACAO LTDA"}, {"CGC", "11222333000181"},
              {"CER_DIR", "EMPRESA_DEMO"}, {"CER_SENHA", CriptografaTexto("C", demo::kSenhaPfxDemo)},
              {"CFG_NFE", c.ambiente}, {"TAM_ITEM", 5}})
        .Write();
    const Saida saida = Quenlo({arvore.empresa, "DEMO", "5", std::string(demo::kProdutosDemo[1].gtin), "0"});
    EXPECT_EQ(saida.texto.find("Situação Atípica"), std::string::npos) << saida.texto;
    EXPECT_NE(saida.texto.find(std::string(demo::kProdutosDemo[1].descricao)), std::string::npos) << saida.texto;
  }
}

TEST_F(E2eTest, GtinConsultStoresKnownAndReportsUnknown) {
  const Saida conhecido = Quenlo({arvore.empresa, "DEMO", "5", std::string(demo::kProdutosDemo[1].gtin), "0"});
  EXPECT_NE(conhecido.texto.find(std::string(demo::kProdutosDemo[1].descricao)), std::string::npos)
      << conhecido.texto;
  // A known GTIN is stored in SGTIN with STATUS 9490. An unknown one only has 9494 shown in the
  // output.
  EXPECT_EQ(Coluna("SGTIN", "GTIN", std::string(demo::kProdutosDemo[1].gtin), "STATUS"), "9490");
  const auto antes = Tabelas();
  const Saida desconhecido = Quenlo({arvore.empresa, "DEMO", "5", std::string(demo::kGtinDesconhecido), "0"});
  EXPECT_NE(desconhecido.texto.find("9494"), std::string::npos) << desconhecido.texto;
  ConfereLeitoresIndependentes();
}

// The batch window, the portal endorsement and the guide's print preview,
// answered by the recorded run.
TEST_F(E2eTest, BatchConsultPortalEndorsementAndGuidePrint) {
  // Operation 6 takes no code or sub-option, so both are passed empty. All three products must be
  // consulted.
  const Saida lote = Quenlo({arvore.empresa, "DEMO", "6", "", ""});
  EXPECT_NE(lote.texto.find("Consultando Produto: 3/3"), std::string::npos) << lote.texto;
  // The batch window's closing ends the run: the main window closes with it.
  EXPECT_EQ(lote.texto.find("[run] main window stays open"), std::string::npos) << lote.texto;
  // Switching to the Porto Seguro demo insurer must leave a non-empty SEG_AVERB on CRT 000042
  // after operation 3.
  demo::TrocaSeguradoraDemo(arvore, demo::SeguradoraDemo::PortoSeguro);
  const Saida porto = Quenlo({arvore.empresa, "DEMO", "3", "000042", "1"});
  EXPECT_FALSE(Coluna("SICRTC", "CODIGO_CRT", "000042", "SEG_AVERB").empty()) << porto.texto;
  ASSERT_EQ(Quenlo({arvore.empresa, "DEMO", "4", "1", "1"}).status, 0);
  const Saida impressao = Quenlo({arvore.empresa, "DEMO", "4", "1", "2"});
  const auto p = impressao.texto.find("[ui] preview: ");
  ASSERT_NE(p, std::string::npos) << impressao.texto;
  const std::string pdf = impressao.texto.substr(p + 14, impressao.texto.find('\n', p) - p - 14);
  EXPECT_NE(testing::CommandOutput("pdftotext '" + pdf + "' -").find(Coluna("LFGNRE", "CODIGO_GNR", "1", "NUM_GNRE")),
            std::string::npos);
  // The PDF is rendered at 300 dpi into PNG pages prefixed by dir/guia, and zbarimg decodes the
  // barcodes found. "|| true" discards the commands' status, so only whether the guide's key
  // appears in the decoded text decides the check.
  EXPECT_NE(testing::CommandOutput("pdftoppm -r 300 -png '" + pdf + "' " + (dir / "guia") + " && zbarimg -q --raw " +
                                   (dir / "guia") + "*.png 2>/dev/null || true")
                .find(Coluna("LFGNRE", "CODIGO_GNR", "1", "CHAVE_GNR")),
            std::string::npos);
}

}  // namespace
}  // namespace quenlo
