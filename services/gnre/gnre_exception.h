#pragma once
// The GNRE service's own exception of the framework family.
#include "dfe/exceptions.h"

namespace quenlo {

class EFiscGNREException : public EFiscDFeException {
 public:
  using EFiscDFeException::EFiscDFeException;
};

}  // namespace quenlo
