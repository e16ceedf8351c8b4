#include "dfe/xml/documento_valido.h"

#include <string>

namespace quenlo {

// Interim check digits until the document validators join the build: digits
// only, the right length, not all one digit, modulo-11 check digits.
namespace {
bool CheckDigitsOk(std::string_view digits, std::size_t length, int firstWeightCap) {
  if (digits.size() != length) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  if (digits.find_first_not_of(digits[0]) == std::string_view::npos) return false;
  for (std::size_t checkPos = length - 2; checkPos < length; ++checkPos) {
    int sum = 0, weight = 2;
    for (std::size_t i = checkPos; i-- > 0;) {
      sum += (digits[i] - '0') * weight;
      weight = weight == firstWeightCap ? 2 : weight + 1;
    }
    const int rest = sum % 11;
    const int digit = rest < 2 ? 0 : 11 - rest;
    if (digits[checkPos] - '0' != digit) return false;
  }
  return true;
}
}  // namespace

bool DocumentoCNPJValido(std::string_view cnpj) { return CheckDigitsOk(cnpj, 14, 9); }
bool DocumentoCPFValido(std::string_view cpf) { return CheckDigitsOk(cpf, 11, 100); }

}  // namespace quenlo
