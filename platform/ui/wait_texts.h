#pragma once
// Texts and rules of the wait window, shared by the Qt window and the
// recording stand-in so that both show the same thing.
#include <string>
#include <string_view>

namespace quenlo::platform {

inline constexpr char kWaitCaption[] = "Aguarde";
inline constexpr char kWaitInitialText[] = "Aguarde . . . ";
inline constexpr char kWaitEmptyText[] = "Aguarde...";
inline constexpr char kWaitCancelHint[] = "Pressione ESC para cancelar   ";
// A message that, in any letter case, also allows cancelling with Escape.
inline constexpr char kWaitCancelMagic[] = "OPERACAO NAO PERMITIDA";

// What the wait window shows for a message: the message itself, or
// "Aguarde..." when it is empty.
std::string WaitDisplayText(std::string_view message);
// True when setting this message also allows cancelling.
bool WaitMessageAllowsCancel(std::string_view message);

}  // namespace quenlo::platform
