#pragma once
// Ending the run: the Ui is told (message boxes from now on close at once)
// and the event loop stops as soon as control returns to it. Routines that
// end the run return normally afterwards.
namespace quenlo {

void EncerrarExecucao();

}  // namespace quenlo
