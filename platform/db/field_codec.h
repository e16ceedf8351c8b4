#pragma once
// Turns a field's bytes in a record into a FieldValue and back, with the
// ERP's rules: texts right-trimmed on read and cut to the field on write,
// numbers right-aligned and rounded to the field's decimals, empty dates
// read as NULL.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/dbf_structure.h"
#include "platform/db/field_value.h"

namespace quenlo::platform::db {

// Days since 30 December 1899 <-> Julian day numbers.
constexpr std::int32_t kJulianOfDayZero = 2415019;

// Reads a non-memo field from its bytes (`field.width` of them).
FieldValue DecodeField(const DbfField& field, std::string_view bytes, int codePage);

// The memo block number a memo field holds (0: no memo).
std::uint32_t DecodeMemoBlock(const DbfField& field, std::string_view bytes);
std::string EncodeMemoBlock(const DbfField& field, std::uint32_t block);

// The bytes of a non-memo field for `value`. Raises DbError naming the table
// and the field when the value does not fit (a number too wide, an integer
// out of range, a text that is no number or no date).
std::string EncodeField(const DbfField& field, const FieldValue& value, int codePage,
                        const std::string& tableName);

// The value as index expressions see it.
XValue ToXValue(const DbfField& field, std::string_view bytes, int codePage);

}  // namespace quenlo::platform::db
