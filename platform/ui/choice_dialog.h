#pragma once
// A modal list of rows to choose one from (for example the certificates of a
// store). Double-click or OK chooses the current row.
#include "platform/ui/ui.h"

namespace quenlo::platform {

// Index of the chosen row, or -1 when cancelled or the list is empty.
int RunChoiceDialog(const ChoiceList& list);

}  // namespace quenlo::platform
