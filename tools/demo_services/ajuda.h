#pragma once
// The --help text: options, every path served and the demo data.
#include <string>

namespace quenlo::demo {

std::string TextoAjuda();

}  // namespace quenlo::demo
