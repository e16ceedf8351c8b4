/*
 * Checks that ImagemPNGValida accepts a file only when it holds a whole PNG. It must reject an
 * HTML error page, JPEG bytes, a truncated PNG, the bare signature, an empty file and a missing
 * file.
 */
#include "app/rest/imagem_png_valida.h"

#include <gtest/gtest.h>

#include "tests/app/rest/png_de_teste.h"
#include "tests/support/temp_dir.h"

namespace quenlo {
namespace {

using testing::TempDir;
using testing::WriteFileBytes;

TEST(ImagemPNGValida, AcceptsOnlyAWholePng) {
  const std::string png = testing::PngDeTeste();
  const struct {
    const char* nome;
    std::string conteudo;
    bool valida;
  } casos[] = {
      {"png", png, true},
      {"pagina de erro", "<html><body>GTIN nao encontrado</body></html>", false},
      {"jpeg com nome png", testing::JpegDeTeste(), false},
      {"png cortado", png.substr(0, png.size() / 2), false},
      {"so a assinatura", png.substr(0, 8), false},
      {"vazio", "", false},
  };
  TempDir pasta;
  for (const auto& caso : casos) {
    const std::string arquivo = pasta / "P12.png";
    WriteFileBytes(arquivo, caso.conteudo);
    EXPECT_EQ(ImagemPNGValida(arquivo), caso.valida) << caso.nome;
  }
  // A missing file gives false rather than an exception.
  EXPECT_FALSE(ImagemPNGValida(pasta / "nao-existe.png"));
}

}  // namespace
}  // namespace quenlo
