#pragma once
// How the shell reports a failure it caught: a fixed text, three carriage
// returns, then the failure's own message.
#include <string>
#include <string_view>

namespace quenlo {

inline std::string TextoSituacaoAtipica(std::string_view mensagem) {
  return "Situação Atípica encontrada no Sistema.\r\r\r" + std::string(mensagem);
}

// Shows that text in a message box.
void MostraSituacaoAtipica(std::string_view mensagem);

}  // namespace quenlo
