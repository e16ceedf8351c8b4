#pragma once
// The check-digit tests of CNPJ and CPF numbers that the certificate
// gateway needs (digits only). Messages follow the document validators.
#include <string>
#include <string_view>

namespace quenlo::ssl_detail {

bool CNPJNumericoValido(std::string_view digits);
bool CPFNumericoValido(std::string_view digits);
// Empty when the 14 digits form a valid CNPJ, else the validator's message.
std::string MensagemCNPJ(std::string_view digits);
std::string SomenteDigitos(std::string_view text);

}  // namespace quenlo::ssl_detail
