/*
 * Cuts fields out of one layout-1 result line by their 1-based position and width. The line is
 * held in Windows-1252 bytes so that one character takes one byte, and each field is converted
 * back to UTF-8. The header reader and the guide reader use these cuts to fill their records; a
 * numeric field that cannot be parsed raises.
 */
#include "services/gnre/layout1_gnre.h"

#include <charconv>

#include "platform/error.h"
#include "platform/text/ascii.h"
#include "platform/text/cp1252.h"

namespace quenlo {

TLinhaLayout1::TLinhaLayout1(std::string_view linhaUtf8) : FBytes(platform::Utf8ToCp1252(linhaUtf8)) {}

std::string TLinhaLayout1::Manter(int posicao, int largura) const {
  const std::size_t inicio = static_cast<std::size_t>(posicao - 1);
  // Anything starting past the end gives "", and substr clips the rest: on a 10-byte line,
  // Manter(8,5) returns bytes 8–10.
  if (posicao < 1 || largura <= 0 || inicio >= FBytes.size()) return {};
  return platform::Cp1252ToUtf8(std::string_view(FBytes).substr(inicio, static_cast<std::size_t>(largura)));
}

std::string TLinhaLayout1::Aparar(int posicao, int largura) const {
  return platform::Trim(Manter(posicao, largura));
}

namespace {

std::int64_t Numero(const std::string& texto) {
  std::string t = platform::Trim(texto);
  std::int64_t valor = 0;
  const char* fim = t.data() + t.size();
  const char* inicio = t.data();
  if (!t.empty() && t.front() == '+') ++inicio;
  const auto [ptr, ec] = std::from_chars(inicio, fim, valor);
  // The number must fill the whole trimmed field once an optional '+' is skipped: " 12 " gives 12,
  // while "12a" or a blank field raise.
  if (t.empty() || ec != std::errc() || ptr != fim)
    throw platform::Exception("'" + texto + "' is not a valid integer value");
  return valor;
}

}  // namespace

int TLinhaLayout1::Inteiro(int posicao, int largura) const {
  const std::string texto = Manter(posicao, largura);
  const std::int64_t valor = Numero(texto);
  // Values that fit in 64 bits but not in an int, e.g. 3000000000, also raise.
  if (valor > INT32_MAX || valor < INT32_MIN)
    throw platform::Exception("'" + texto + "' is not a valid integer value");
  return static_cast<int>(valor);
}

platform::Money TLinhaLayout1::Valor(int posicao, int largura) const {
  // Fifteen digits of centavos: read in 64 bits so that no amount the field
  // can carry is refused.
  return platform::Money::FromUnits(Numero(Manter(posicao, largura)) * 100);
}

void LerCabecalhoLayout1(const TLinhaLayout1& l, TInfoCabec& cabec) {
  cabec.TipoIdentificadoSolicitante = l.Inteiro(2, 1);
  cabec.IdentificadorSolicitante = l.Aparar(3, 14);
  cabec.NumeroProtocoloLote = l.Aparar(17, 10);
  cabec.Ambiente = l.Inteiro(27, 1);
}

}  // namespace quenlo
