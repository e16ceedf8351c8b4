#pragma once
// CNPJ and CPF validity as the writer and the DF-e utilities judge it: the
// document validator returns no message for the number.
#include <string_view>

namespace quenlo {

bool DocumentoCNPJValido(std::string_view cnpj);
bool DocumentoCPFValido(std::string_view cpf);

}  // namespace quenlo
