/*
 * Decides what the wait window shows for a message, and whether that message also turns on
 * cancelling with Escape.
 */
#include "platform/ui/wait_texts.h"

#include "platform/text/ascii.h"

namespace quenlo::platform {

std::string WaitDisplayText(std::string_view message) {
  return message.empty() ? std::string(kWaitEmptyText) : std::string(message);
}

bool WaitMessageAllowsCancel(std::string_view message) {
  // The message is upper-cased before the comparison, so the cancel text matches in any letter
  // case.
  return UpperAscii(message) == kWaitCancelMagic;
}

}  // namespace quenlo::platform
