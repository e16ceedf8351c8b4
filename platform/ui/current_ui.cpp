/*
 * Gives the process one Ui: the one installed through SetCurrentUi when it is non-null, otherwise
 * a default picked once from QUENLO_UI.
 */
#include <cstdlib>
#include <string_view>

#include "platform/ui/qt_ui.h"
#include "platform/ui/recording_ui.h"
#include "platform/ui/ui.h"

namespace quenlo::platform {
namespace {

// This pointer is not owned.
Ui* installed = nullptr;

Ui& DefaultUi() {
  // The choice is made on the first call and kept, and only the chosen implementation is ever
  // constructed.
  static Ui* const chosen = []() -> Ui* {
    const char* mode = std::getenv("QUENLO_UI");
    if (mode != nullptr && std::string_view(mode) == "record") {
      static RecordingUi recording;
      return &recording;
    }
    static QtUi qt;
    return &qt;
  }();
  return *chosen;
}

}  // namespace

Ui& CurrentUi() { return installed != nullptr ? *installed : DefaultUi(); }

void SetCurrentUi(Ui* ui) { installed = ui; }

}  // namespace quenlo::platform
