#pragma once
// Failures of the XML document model (a plain message exception, not part of
// the fiscal framework's family).
#include "platform/error.h"

namespace quenlo {

class EFiscXmlException : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

}  // namespace quenlo
