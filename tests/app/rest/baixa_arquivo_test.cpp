#include "app/rest/baixa_arquivo.h"

#include <gtest/gtest.h>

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

FakeServerOptions HttpSimples() {
  FakeServerOptions opcoes;
  opcoes.tls = false;
  return opcoes;
}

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
    EXPECT_TRUE(std::filesystem::exists(arquivo)) << caso.nome;
    EXPECT_EQ(ReadFileBytes(arquivo), caso.conteudo) << caso.nome;
    EXPECT_EQ(servidor.Received().front().method, "GET") << caso.nome;
    EXPECT_EQ(servidor.Received().front().Header("User-Agent"), AgenteDoPrograma()) << caso.nome;
  }
}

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
    FakeServer servidor(HttpSimples());
    semServidor = servidor.Url("/api/gtin/1");
  }
  TempDir pasta;
  EXPECT_FALSE(BaixaArquivo(semServidor, pasta / "a.png"));
  EXPECT_EQ(ReadFileBytes(pasta / "a.png"), "");

  FakeServer servidor(HttpSimples());
  servidor.Script("/b", ScriptedReply::With(200, "bytes"));
  EXPECT_FALSE(BaixaArquivo(servidor.Url("/b"), pasta / "pasta-que-nao-existe/b.png"));
}

TEST(BaixaArquivo, StopsFollowingARedirectionLoop) {
  FakeServer servidor(HttpSimples());
  servidor.Script("/loop", ScriptedReply::Redirect(302, "/loop"));
  TempDir pasta;
  // The last answer (the redirection's empty body) is what is written.
  EXPECT_FALSE(BaixaArquivo(servidor.Url("/loop"), pasta / "l.png"));
  EXPECT_EQ(servidor.ReceivedCount(), static_cast<std::size_t>(kMaximoRedirecionamentos + 1));
}

}  // namespace
}  // namespace quenlo
