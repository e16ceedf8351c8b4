#pragma once
// Operation codes the dispatcher knows whose own work this version of the
// program does not carry yet: it says so plainly instead of pretending.
#include <string>

namespace quenlo {

// The operation's name as the message shows it ("GNRE", "CIOT"...).
std::string NomeOperacao(int codigo);

// Shows "Operação <code> (<name>) ainda não está disponível nesta versão
// do programa."
void OperacaoNaoConstruida(int codigo);

}  // namespace quenlo
