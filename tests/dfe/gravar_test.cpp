/*
 * Tests Gravar, which writes text into a folder taken from its argument or else from PathSalvar.
 * The written file is UTF-8 with exactly one XML declaration, and characters in the name that
 * could pick a folder become '_'. Failures go to OnGerarLog as "ERRO: " lines and are raised
 * unless the handler sets tratado. The fixture installs a recording handler in SetUp before each
 * test. GerarException's message composition and EnviarEmail's error without a mail component are
 * checked too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "dfe/exceptions.h"
#include "tests/dfe/componente_teste.h"
#include "tests/support/temp_dir.h"

namespace quenlo::testing {
namespace {

constexpr const char* kDecl = R"(<?xml version="1.0" encoding="UTF-8"?>)";

class Gravar : public ::testing::Test {
 protected:
  void SetUp() override {
    dfe->Configuracoes().Arquivos().SetPathSalvar(pasta / "salvar");
    // The handler records each line, and the tratar flag decides whether the failure counts as
    // handled.
    dfe->OnGerarLog = [this](const std::string& linha, bool& tratado) {
      log.push_back(linha);
      tratado = tratar;
    };
  }
  TempDir pasta;
  // pasta is declared before dfe, so the folder exists before the component is built and outlives
  // it on destruction.
  std::unique_ptr<TComponenteTeste> dfe = Criar<TComponenteTeste>();
  std::vector<std::string> log;
  bool tratar = false;
};

TEST_F(Gravar, WritesUtf8XmlWithExactlyOneDeclaration) {
  struct Case {
    const char* nome;
    std::string conteudo;
    bool ehUtf8;
    std::string bytes;
  } cases[] = {
      {"iso.xml", R"(<?xml version="1.0" encoding="ISO-8859-1"?><a>ção</a>)", false,
       std::string(kDecl) + "<a>ção</a>"},
      {"declara.xml", R"(<?xml version="1.0" encoding="utf-8"?><a>é</a>)", true,
       R"(<?xml version="1.0" encoding="utf-8"?><a>é</a>)"},
      {"nativo-utf8.xml", "<?xml version='1.0' encoding='UTF-8'?><a/>", false,
       "<?xml version='1.0' encoding='UTF-8'?><a/>"},
      {"sem.xml", "<a>é</a>", true, std::string(kDecl) + "<a>é</a>"},
      // Flagged as UTF-8 but declaring another encoding: the old declaration
      // goes, never two declarations in one file.
      {"duas.xml", R"(<?xml version="1.0" encoding="ISO-8859-1"?><a/>)", true,
       std::string(kDecl) + "<a/>"},
      {"marca.xml", "<a><-><->x<-><-></a>", false, std::string(kDecl) + "<a>x</a>"},
      {"vazio.xml", "", true, kDecl},
      // Only a leading declaration goes; an instruction inside the text stays.
      {"pi.xml", "<a><?pi x?></a>", false, std::string(kDecl) + "<a><?pi x?></a>"},
  };
  for (const Case& c : cases) {
    // An empty folder argument falls back to PathSalvar. A successful write returns true.
    EXPECT_TRUE(dfe->Gravar(c.nome, c.conteudo, "", c.ehUtf8));
    EXPECT_EQ(ReadFileBytes(pasta / (std::string("salvar/") + c.nome)), c.bytes) << c.nome;
  }
}

TEST_F(Gravar, TheFolderComesFromTheArgumentThenPathSalvar) {
  EXPECT_TRUE(dfe->Gravar("b.xml", "<b/>", pasta / "arg", false));
  EXPECT_TRUE(dfe->Gravar("c.xml", "<c/>", "", false));
  EXPECT_EQ(ReadFileBytes(pasta / "arg/b.xml"), std::string(kDecl) + "<b/>");
  EXPECT_EQ(ReadFileBytes(pasta / "salvar/c.xml"), std::string(kDecl) + "<c/>");
  // An existing file is replaced.
  EXPECT_TRUE(dfe->Gravar("c.xml", "<novo/>", "", false));
  EXPECT_EQ(ReadFileBytes(pasta / "salvar/c.xml"), std::string(kDecl) + "<novo/>");
}

// Names are built from reply and table texts (a receipt number, a guide's
// control number): whatever they hold, the file lands in the save folder.
TEST_F(Gravar, TheNameNeverChoosesTheFolder) {
  struct Case {
    std::string nome;
    const char* salvo;
  } cases[] = {
      {"../../fora-ped-rec.xml", ".._.._fora-ped-rec.xml"},
      {"..\\..\\fora-rec.xml", ".._.._fora-rec.xml"},
      {pasta / "proprio/a.xml", nullptr},  // an absolute path is a name too
      {"C:\\SIS\\b.xml", "C__SIS_b.xml"},
      {"..", "_"},
      {"linha\nquebrada.xml", "linha_quebrada.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nome);
    EXPECT_TRUE(dfe->Gravar(c.nome, "<a/>", pasta / "arg", false));
    // For the absolute path, the expected name is the path with each '/' turned into '_', so its
    // leading '/' gives a leading '_'.
    std::string esperado = c.salvo ? c.salvo : c.nome;
    if (!c.salvo)
      for (char& ch : esperado)
        if (ch == '/') ch = '_';
    EXPECT_EQ(ReadFileBytes(pasta / ("arg/" + esperado)), std::string(kDecl) + "<a/>");
  }
  // Nothing was written outside the save folder.
  EXPECT_FALSE(std::filesystem::exists(pasta / "fora-ped-rec.xml"));
  EXPECT_FALSE(std::filesystem::exists(pasta / "proprio"));
  std::vector<std::string> fora;
  // Only "arg" exists in the temporary folder. The fixture's "salvar" folder was never written to,
  // so it was never created.
  for (const auto& e : std::filesystem::directory_iterator(pasta.Path()))
    fora.push_back(e.path().filename().string());
  std::sort(fora.begin(), fora.end());
  EXPECT_EQ(fora, std::vector<std::string>{"arg"});
}

TEST_F(Gravar, FailuresAreLoggedAndRaisedUnlessHandled) {
  try {
    // A name of only a space counts as no name, and the failure produces one log line with the
    // "ERRO: " prefix.
    dfe->Gravar(" ", "<a/>");
    ADD_FAILURE() << "no exception";
  } catch (const EFiscDFeException& e) {
    EXPECT_STREQ(e.what(), "Nome de arquivo não informado");
  }
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "ERRO: Nome de arquivo não informado");

  // A folder that is a file: the write fails outside the framework.
  WriteFileBytes(pasta / "arquivo", "x");
  try {
    dfe->Gravar("a.xml", "<a/>", pasta / "arquivo");
    ADD_FAILURE() << "no exception";
  } catch (const EFiscDFeException& e) {
    // Only the prefix is compared, because the text after "\r\n" comes from the system's own
    // error.
    EXPECT_EQ(std::string(e.what()).rfind("Erro ao salvar.\r\n", 0), 0u) << e.what();
  }

  tratar = true;
  log.clear();
  // With the failure handled, nothing is raised and Gravar returns false. Both failures are
  // logged.
  EXPECT_FALSE(dfe->Gravar("", "<a/>"));
  EXPECT_FALSE(dfe->Gravar("a.xml", "<a/>", pasta / "arquivo"));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].rfind("ERRO: Erro ao salvar.\r\n", 0), 0u);
}

TEST(GerarException, ComposesTheMessageLogsItAndRaisesUnlessHandled) {
  auto dfe = Criar<TComponenteTeste>();
  std::string ultimo;
  bool tratar = false;
  dfe->OnGerarLog = [&](const std::string& linha, bool& tratado) {
    ultimo = linha;
    tratado = tratar;
  };
  const std::runtime_error interna("interna");
  struct Case {
    const char* msg;
    const std::exception* e;
    const char* texto;
  } cases[] = {{"", &interna, "interna"},
               {"externa", &interna, "externa\r\ninterna"},
               {"só\nesta", nullptr, "só\nesta"}};
  for (const Case& c : cases) {
    try {
      dfe->GerarException(c.msg, c.e);
      ADD_FAILURE() << "no exception";
    } catch (const EFiscDFeException& e) {
      EXPECT_STREQ(e.what(), c.texto);
    }
    EXPECT_EQ(ultimo, std::string("ERRO: ") + c.texto);
  }
  tratar = true;
  EXPECT_NO_THROW(dfe->GerarException("tratada"));
  EXPECT_EQ(ultimo, "ERRO: tratada");

  // tratado starts as true, so the false after FazerLog proves that with no handler the call
  // resets it.
  bool tratado = true;
  dfe->OnGerarLog = nullptr;
  dfe->FazerLog("sem handler", tratado);
  EXPECT_FALSE(tratado);
}

TEST(EnviarEmail, NoMailComponentIsLinked) {
  auto dfe = Criar<TComponenteTeste>();
  try {
    dfe->EnviarEmail("a@b.invalid", "assunto");
    ADD_FAILURE() << "no exception";
  } catch (const EFiscDFeException& e) {
    EXPECT_STREQ(e.what(), "Componente FiscMail não associado");
  }
}

}  // namespace
}  // namespace quenlo::testing
