#pragma once
// Index key bytes. Character keys are the code-page bytes blank padded to the
// key length; numeric and date keys are 8-byte big-endian doubles transformed
// so that unsigned byte order is numeric order.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/record_view.h"

namespace quenlo::platform::db {

inline constexpr int kNumericKeyLength = 8;

std::string EncodeNumericKey(double value);
double DecodeNumericKey(std::string_view key);  // key must be 8 bytes

// The key bytes of `value` for a tag with this key kind and length: character
// values are padded with blanks or cut; numbers and dates become numeric keys
// (a date as its Julian day number); logicals become "T"/"F".
// Raises DbError when a value can't become a key of that kind (text searched
// on a numeric tag and the reverse).
// "YYYYMMDD" of a Julian day number (DTOS()); 8 blanks for the empty date 0.
std::string JulianToDtos(std::int32_t julian);

std::string KeyFromValue(const XValue& value, bool characterKey, int keyLength);

}  // namespace quenlo::platform::db
