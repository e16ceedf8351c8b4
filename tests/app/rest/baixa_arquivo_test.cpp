/*
 * Exercises BaixaArquivo, which fetches a URL with GET and writes the body to a file, against a
 * plain-HTTP fake server. Any non-empty answer is saved whatever its status, and redirects are
 * followed. An empty body, a dropped or refused connection, an unwritable path, a redirect loop or
 * an answer past the LimitesDownload bounds all return false and leave no file, even removing one
 * that was already there. Each first request is checked to carry the program's User-Agent.
 */
#include "app/rest/baixa_arquivo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/rest/http_get.h"
#include "tests/app/rest/png_de_teste.h"
#include "tests/fakes/fake_server.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using testing::FakeServer;
using testing::FakeServerOptions;
using testing::ReadFileBytes;
using testing::ScriptedReply;
using testing::TempDir;

// Plain HTTP, so these tests need no trusted test authority.
FakeServerOptions HttpSimples() {
  FakeServerOptions opcoes;
  opcoes.tls = false;
  return opcoes;
}

// Each case gets a fresh server and folder, so files and received requests never carry over
// between cases.
TEST(BaixaArquivo, WritesWhateverTheServerAnswers) {
  const std::string png = testing::PngDeTeste();
  const struct {
    const char* nome;
    std::vector<std::pair<std::string, ScriptedReply>> roteiro;
    bool baixou;
    std::string conteudo;
  } casos[] = {
      {"imagem", {{"/api/gtin/1", ScriptedReply::With(200, png)}}, true, png},
      // An error page is a download too: the picture check rejects it later.
      {"pagina de erro", {{"/api/gtin/1", ScriptedReply::With(404, "<html>nao achei</html>")}}, true,
       "<html>nao achei</html>"},
      {"resposta vazia", {{"/api/gtin/1", ScriptedReply::With(200, "")}}, false, ""},
      {"conexao derrubada", {{"/api/gtin/1", ScriptedReply::Drop()}}, false, ""},
      {"redirecionada",
       {{"/api/gtin/1", ScriptedReply::Redirect(302, "/fotos/1.png")},
        {"/fotos/1.png", ScriptedReply::With(200, png)}},
       true, png},
  };
  for (const auto& caso : casos) {
    FakeServer servidor(HttpSimples());
    for (const auto& [caminho, resposta] : caso.roteiro) servidor.Script(caminho, resposta);
    TempDir pasta;
    const std::string arquivo = pasta / "PTemp1.png";
    EXPECT_EQ(BaixaArquivo(servidor.Url("/api/gtin/1"), arquivo), caso.baixou) << caso.nome;
    // A failed download leaves no file behind.
    EXPECT_EQ(std::filesystem::exists(arquivo), caso.baixou) << caso.nome;
    if (caso.baixou) EXPECT_EQ(ReadFileBytes(arquivo), caso.conteudo) << caso.nome;
    // Only the first request is checked; in the redirected case that is the GET for the original
    // path.
    EXPECT_EQ(servidor.Received().front().method, "GET") << caso.nome;
    EXPECT_EQ(servidor.Received().front().Header("User-Agent"), AgenteDoPrograma()) << caso.nome;
  }
}

// A shorter new body must replace the whole old file, not just overwrite its start.
TEST(BaixaArquivo, ReplacesAnEarlierFile) {
  FakeServer servidor(HttpSimples());
  servidor.Script("/a", ScriptedReply::With(200, "novo"));
  TempDir pasta;
  testing::WriteFileBytes(pasta / "x.png", "um conteudo antigo e mais longo");
  EXPECT_TRUE(BaixaArquivo(servidor.Url("/a"), pasta / "x.png"));
  EXPECT_EQ(ReadFileBytes(pasta / "x.png"), "novo");
}

TEST(BaixaArquivo, FailsWithoutAServerOrAWritableFile) {
  std::string semServidor;
  {
    // The server is destroyed at the end of this block, leaving a URL that nothing answers.
    FakeServer servidor(HttpSimples());
    semServidor = servidor.Url("/api/gtin/1");
  }
  TempDir pasta;
  EXPECT_FALSE(BaixaArquivo(semServidor, pasta / "a.png"));
  EXPECT_FALSE(std::filesystem::exists(pasta / "a.png"));

  FakeServer servidor(HttpSimples());
  servidor.Script("/b", ScriptedReply::With(200, "bytes"));
  // The server answers, but the target's folder does not exist, so the file cannot be created.
  EXPECT_FALSE(BaixaArquivo(servidor.Url("/b"), pasta / "pasta-que-nao-existe/b.png"));
}

// A huge or a slow answer is cut off at the download's limits: it counts as
// not found and no partial file stays, and an old file of that name goes too.
TEST(BaixaArquivo, AnswerBeyondItsLimitsIsCutOffWithoutAPartialFile) {
  // The first bound is the largest body accepted: 1001 bytes fail while exactly 1000 pass. The
  // 2000 ms delay exceeds the second bound.
  const LimitesDownload limites{1000, 700};
  ScriptedReply lenta = ScriptedReply::With(200, "PNG...");
  lenta.delayMs = 2000;
  const struct {
    const char* nome;
    ScriptedReply resposta;
  } casos[] = {
      {"too large", ScriptedReply::With(200, std::string(5000, 'x'))},
      {"just over", ScriptedReply::With(200, std::string(1001, 'x'))},
      {"too slow", lenta},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    FakeServer servidor(HttpSimples());
    servidor.Script("/a", caso.resposta);
    TempDir pasta;
    // An old file is written first to show that a failure removes it.
    testing::WriteFileBytes(pasta / "x.png", "antigo");
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_FALSE(BaixaArquivo(servidor.Url("/a"), pasta / "x.png", limites));
    // The download must give up well before the delayed answer would arrive.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(1800));
    EXPECT_FALSE(std::filesystem::exists(pasta / "x.png"));
  }
  FakeServer servidor(HttpSimples());
  servidor.Script("/a", ScriptedReply::With(200, std::string(1000, 'x')));
  TempDir pasta;
  EXPECT_TRUE(BaixaArquivo(servidor.Url("/a"), pasta / "x.png", limites));
  EXPECT_EQ(ReadFileBytes(pasta / "x.png").size(), 1000u);
}

TEST(BaixaArquivo, StopsFollowingARedirectionLoop) {
  FakeServer servidor(HttpSimples());
  servidor.Script("/loop", ScriptedReply::Redirect(302, "/loop"));
  TempDir pasta;
  // The last answer (the redirection's empty body) is what is written.
  EXPECT_FALSE(BaixaArquivo(servidor.Url("/loop"), pasta / "l.png"));
  // One request for the original URL plus kMaximoRedirecionamentos follow-ups before giving up.
  EXPECT_EQ(servidor.ReceivedCount(), static_cast<std::size_t>(kMaximoRedirecionamentos + 1));
}

}  // namespace
}  // namespace quenlo
