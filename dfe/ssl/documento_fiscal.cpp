/*
 * Checks the check digits of CNPJ and CPF strings with modulus 11. Both checks expect digits only,
 * which SomenteDigitos can produce from formatted text.
 */
#include "dfe/ssl/documento_fiscal.h"

namespace quenlo::ssl_detail {

namespace {

bool AllDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool AllSame(std::string_view s) {
  for (char c : s)
    if (c != s.front()) return false;
  return true;
}

// Modulus-11 digit with weights 2..maxWeight from the right, restarting.
int Modulo11(std::string_view digits, int maxWeight) {
  // Weights run 2, 3, ... from the rightmost digit and restart at 2 after maxWeight; "12" gives
  // 2*2 + 1*3 = 7, remainder 7, digit 11 - 7 = 4; remainders 0 and 1 give 0.
  int sum = 0, weight = 2;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    sum += (*it - '0') * weight;
    weight = weight == maxWeight ? 2 : weight + 1;
  }
  const int rest = sum % 11;
  return rest < 2 ? 0 : 11 - rest;
}

}  // namespace

std::string SomenteDigitos(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

bool CNPJNumericoValido(std::string_view d) {
  // CNPJ weights cycle 2..9; the second digit is computed over the first 12 digits plus the
  // computed first digit.
  if (d.size() != 14 || !AllDigits(d) || d == "00000000000000") return false;
  const int d1 = Modulo11(d.substr(0, 12), 9);
  std::string first(d.substr(0, 12));
  first += static_cast<char>('0' + d1);
  const int d2 = Modulo11(first, 9);
  return d[12] - '0' == d1 && d[13] - '0' == d2;
}

bool CPFNumericoValido(std::string_view d) {
  // CPF weights never restart, because 9 or 10 digits stay within weight 11; repeated digits such
  // as "11111111111" are refused before any digit is computed.
  if (d.size() != 11 || !AllDigits(d) || AllSame(d)) return false;
  const int d1 = Modulo11(d.substr(0, 9), 11);
  std::string first(d.substr(0, 9));
  first += static_cast<char>('0' + d1);
  const int d2 = Modulo11(first, 11);
  return d[9] - '0' == d1 && d[10] - '0' == d2;
}

std::string MensagemCNPJ(std::string_view digits) {
  // Length is tested first so it gets its own message; 14 characters that include a non-digit get
  // "CNPJ inválido.".
  if (digits.size() != 14) return "CNPJ deve ter 14 dígitos. (Apenas números)";
  return CNPJNumericoValido(digits) ? std::string() : std::string("CNPJ inválido.");
}

}  // namespace quenlo::ssl_detail
