#pragma once
// The one exception type of the ERP database engine. Its message says what
// failed and where (table, file, tag, field).
#include "platform/error.h"

namespace quenlo::platform::db {

class DbError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace quenlo::platform::db
