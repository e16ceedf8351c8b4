/*
 * A number counts as valid exactly when the validator returns an empty message for it.
 */
#include "dfe/xml/documento_valido.h"

#include "dfe/xml/validador_rotinas.h"

namespace quenlo {

bool DocumentoCNPJValido(std::string_view cnpj) { return VerificarCNPJ(cnpj).empty(); }
bool DocumentoCPFValido(std::string_view cpf) { return VerificarCPF(cpf).empty(); }

}  // namespace quenlo
