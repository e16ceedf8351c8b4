/*
 * Turns command-line text into integers through Inteiro. Inteiro trims the text, takes a sign only
 * when allowed, requires decimal digits only and range-checks the result in 64 bits.
 * CodigoOperacao throws on a refusal, NumeroDocumento returns empty, and
 * MensagemNumeroDocumentoInvalido words the latter's refusal.
 */
#include "app/numeros_linha_comando.h"

#include <charconv>

#include "app/funcoes.h"
#include "platform/error.h"

namespace quenlo {
namespace {

std::optional<int> Inteiro(std::string_view texto, bool aceitaSinal) {
  std::string limpo = TrimTexto(texto);
  std::string_view digitos = limpo;
  bool negativo = false;
  if (aceitaSinal && !digitos.empty() && (digitos.front() == '-' || digitos.front() == '+')) {
    negativo = digitos.front() == '-';
    digitos.remove_prefix(1);
  }
  // Texts such as "1.5", "1e3", "+" or "1 2" are refused here, before parsing.
  if (digitos.empty() || digitos.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  long long valor = 0;
  // A long long holds every value up to 18 digits; longer text overflows, from_chars reports an
  // error and the text is refused.
  const auto [fim, erro] = std::from_chars(digitos.data(), digitos.data() + digitos.size(), valor);
  if (erro != std::errc() || fim != digitos.data() + digitos.size()) return std::nullopt;
  if (negativo) valor = -valor;
  // For example, "-2147483648" passes and "2147483648" is refused.
  if (valor < INT32_MIN || valor > INT32_MAX) return std::nullopt;
  return static_cast<int>(valor);
}

}  // namespace

int CodigoOperacao(std::string_view texto) {
  const std::optional<int> valor = Inteiro(texto, true);
  if (!valor) throw platform::Exception("'" + std::string(texto) + "' não é um valor inteiro válido");
  return *valor;
}

std::optional<int> NumeroDocumento(std::string_view texto) { return Inteiro(texto, false); }

std::string MensagemNumeroDocumentoInvalido(std::string_view documento, std::string_view texto) {
  return "Número do " + std::string(documento) + " inválido: \"" + std::string(texto) +
         "\"\rInforme um número inteiro, sem sinal e sem casas decimais.";
}

}  // namespace quenlo
