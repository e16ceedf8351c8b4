#pragma once
// How a recorded run (QUENLO_UI=record) answers what would wait for a
// person: the variables documented in ui.h, read when the answer is needed
// so that a script or test may change them between runs.
#include <string>
#include <vector>

#include "platform/ui/ui.h"

namespace quenlo::platform {

inline constexpr char kChoiceVariable[] = "QUENLO_UI_CHOICE";
inline constexpr char kOpenFileVariable[] = "QUENLO_UI_OPEN_FILE";
inline constexpr char kPreviewDirVariable[] = "QUENLO_UI_PREVIEW_DIR";

// The value of `name` with its blanks trimmed, "" when unset.
std::string RecordedSetting(const char* name);

// The index in `choices` that `wanted` names, by name or shown text, letter
// case ignored; -1 when none does.
int FindModalChoice(const std::vector<ModalChoice>& choices, const std::string& wanted);

// A new PDF file name for a preview titled `title`, in QUENLO_UI_PREVIEW_DIR
// or the system temp folder (created when missing). Never names a file that
// exists. Raises platform::Exception when the folder can't be made.
std::string NewPreviewPdfPath(const std::string& title);

}  // namespace quenlo::platform
