#include "app/situacao_atipica.h"

#include "platform/ui/ui.h"

namespace quenlo {

// Shows the failure text through the platform UI as an error message.
void MostraSituacaoAtipica(std::string_view mensagem) {
  platform::CurrentUi().Message(TextoSituacaoAtipica(mensagem), platform::MessageKind::Error);
}

}  // namespace quenlo
