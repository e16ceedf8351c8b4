#include "platform/db/index/cdx_key.h"

#include "platform/db/db_error.h"

namespace quenlo::platform::db {
std::string EncodeNumericKey(double) { return std::string(8, '\0'); }
double DecodeNumericKey(std::string_view) { return 0; }
std::string KeyFromValue(const XValue& value, bool, int) { return value.text; }
}  // namespace quenlo::platform::db
