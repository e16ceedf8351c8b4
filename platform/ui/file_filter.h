#pragma once
// The ERP writes open-file filters the Windows way, description and pattern
// pairs separated by '|' ("XML (*.xml)|*.xml|Todos (*.*)|*.*", patterns
// separated by ';'). Qt wants "XML (*.xml);;Todos (*.*)".
#include <string>
#include <string_view>

namespace quenlo::platform {

std::string ToQtFileFilter(std::string_view erpFilter);

}  // namespace quenlo::platform
