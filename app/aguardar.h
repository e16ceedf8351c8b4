#pragma once
// The wait window as the program's routines drive it: operations on the one
// window of the process, which lives behind the Ui service (the Qt window
// for people, its recorded state in headless runs).
#include <string>

namespace quenlo {

class TfrmeAguarde {
 public:
  TfrmeAguarde() = delete;

  // Creates the window when there is none (cancelling forbidden) and shows
  // the message ("Aguarde..." when empty); then lets pending events run.
  static void ShowAguardar(const std::string& AMensagem);
  // Lets pending events run, then releases the window when there is one.
  static void FecharAguardar();
  // New message for the window when there is one. The message
  // "OPERACAO NAO PERMITIDA" (any case) also allows cancelling.
  static void SetMensagem(const std::string& AMensagem);
  // Allows or forbids Escape; lets pending events run in every case.
  static void SetPermiteCancelar(bool APermiteCancelar);
  // True while the window exists (Escape with cancelling allowed closes it).
  static bool Aberto();
};

}  // namespace quenlo
