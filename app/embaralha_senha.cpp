/*
 * Scrambles text by shifting each printable ASCII character by the same count, wrapping within
 * '!'..'~'.
 */
#include "app/embaralha_senha.h"

namespace quenlo {
namespace {

constexpr int kPrimeiro = '!';
constexpr int kQuantos = '~' - '!' + 1;  // 94
constexpr int kDeslocamento = 17;

std::string Desloca(std::string_view texto, int deslocamento) {
  std::string resultado(texto);
  for (char& c : resultado) {
    const int codigo = static_cast<unsigned char>(c);
    if (codigo < kPrimeiro || codigo >= kPrimeiro + kQuantos) continue;
    // Adding kQuantos keeps the sum non-negative on the backward shift. 'z' (122) forward:
    // (89+17+94)%94 = 12, giving '-' (45); back: (12-17+94)%94 = 89, giving 'z' again.
    c = static_cast<char>(kPrimeiro + (codigo - kPrimeiro + deslocamento + kQuantos) % kQuantos);
  }
  return resultado;
}

}  // namespace

std::string EmbaralhaSenha(std::string_view senha) { return Desloca(senha, kDeslocamento); }
std::string DesembaralhaSenha(std::string_view senha) { return Desloca(senha, -kDeslocamento); }

}  // namespace quenlo
