#pragma once
// The GTIN component's own member of the framework's exception family.
#include "dfe/exceptions.h"

namespace quenlo {

class EFiscGTINException : public EFiscDFeException {
 public:
  using EFiscDFeException::EFiscDFeException;
};

}  // namespace quenlo
