#pragma once
// The date reader of the document model's typed readers: dates and times as
// replies write them, read in a given field order.
#include <string_view>

#include "platform/text/datetime.h"

namespace quenlo {

// `formato` names the field order of the date part, its fields separated by
// "/", "-" or "." ("YYYY-MM-DD", "DD/MM/YYYY", "MM.DD.YY"); a time after a
// blank or "T" in it is ignored. A two-digit year falls in 1950-2049. The text is upper-cased and trimmed, "Z" is
// dropped; the date part (before "T" or the first blank) accepts "/", "-" or
// "." between fields, 6 digits (year, month: day 01), 7 characters ("MM/YYYY"
// or "YYYY/MM": day 01) or 8 digits (year, month, day); the time part drops
// fractional seconds and a trailing zone. A year of "0000" gives 0. Raises
// platform::Exception for text that is not such a date.
platform::DateTime LerDataHoraTexto(std::string_view texto, std::string_view formato);

}  // namespace quenlo
