// The product-picture service: plain HTTP GET /api/gtin/<GTIN>, a PNG for the
// catalogue's GTINs with a picture, an HTML "not found" page otherwise.
#include <zlib.h>

#include <cstdint>
#include <string>

#include "tools/demo_services/demo_catalog.h"
#include "tools/demo_services/demo_services_paths.h"
#include "tools/demo_services/servicos.h"

namespace quenlo::demo {
namespace {

constexpr int kLado = 64;

void Inteiro32(std::string& saida, std::uint32_t valor) {
  for (int deslocamento = 24; deslocamento >= 0; deslocamento -= 8)
    saida += static_cast<char>((valor >> deslocamento) & 0xFF);
}

void Bloco(std::string& png, const char* tipo, const std::string& dados) {
  Inteiro32(png, static_cast<std::uint32_t>(dados.size()));
  const std::string corpo = std::string(tipo, 4) + dados;
  png += corpo;
  Inteiro32(png, static_cast<std::uint32_t>(
                     crc32(0, reinterpret_cast<const Bytef*>(corpo.data()), static_cast<uInt>(corpo.size()))));
}

// A square RGB picture whose colour comes from the GTIN, so each product's
// picture is its own and always the same.
std::string Png(std::string_view gtin) {
  std::uint32_t cor = 2166136261u;
  for (char c : gtin) cor = (cor ^ static_cast<unsigned char>(c)) * 16777619u;
  std::string linhas;
  for (int y = 0; y < kLado; ++y) {
    linhas += '\0';  // no filter
    for (int x = 0; x < kLado; ++x) {
      const bool borda = x < 4 || y < 4 || x >= kLado - 4 || y >= kLado - 4;
      linhas += static_cast<char>(borda ? 0x20 : (cor & 0xFF));
      linhas += static_cast<char>(borda ? 0x20 : ((cor >> 8) & 0xFF));
      linhas += static_cast<char>(borda ? 0x20 : ((cor >> 16) & 0xFF));
    }
  }
  uLongf tamanho = compressBound(static_cast<uLong>(linhas.size()));
  std::string comprimido(tamanho, '\0');
  compress(reinterpret_cast<Bytef*>(comprimido.data()), &tamanho,
           reinterpret_cast<const Bytef*>(linhas.data()), static_cast<uLong>(linhas.size()));
  comprimido.resize(tamanho);

  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string cabecalho;
  Inteiro32(cabecalho, kLado);
  Inteiro32(cabecalho, kLado);
  cabecalho += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  Bloco(png, "IHDR", cabecalho);
  Bloco(png, "IDAT", comprimido);
  Bloco(png, "IEND", {});
  return png;
}

void Imagem(const httplib::Request& pedido, httplib::Response& resposta) {
  const std::string gtin = pedido.matches[1];
  for (const auto& comFoto : kGtinsComFoto)
    if (comFoto == gtin) {
      resposta.set_content(Png(gtin), "image/png");
      return;
    }
  resposta.status = 404;
  resposta.set_content("<html><body><h1>404</h1><p>Imagem nao encontrada</p></body></html>",
                       "text/html");
}

}  // namespace

void RegistrarImagens(httplib::Server& servidor) {
  servidor.Get(std::string(kBaseImagensProdutos) + R"(/api/gtin/([^/]*))", Imagem);
}

}  // namespace quenlo::demo
