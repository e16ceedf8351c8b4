/*
 * Static wait-window operations, each forwarding one call to the current Ui service, so whether
 * the window is open and what it shows are held by that service and not by this class.
 */
#include "app/aguardar.h"

#include "platform/ui/ui.h"

namespace quenlo {

void TfrmeAguarde::ShowAguardar(const std::string& AMensagem) {
  platform::CurrentUi().ShowWait(AMensagem);
}

void TfrmeAguarde::FecharAguardar() { platform::CurrentUi().CloseWait(); }

void TfrmeAguarde::SetMensagem(const std::string& AMensagem) {
  platform::CurrentUi().SetWaitMessage(AMensagem);
}

void TfrmeAguarde::SetPermiteCancelar(bool APermiteCancelar) {
  platform::CurrentUi().SetWaitCancelAllowed(APermiteCancelar);
}

bool TfrmeAguarde::Aberto() { return platform::CurrentUi().WaitShown(); }

}  // namespace quenlo
