#pragma once
// How the XML writers find the time-zone offset of the dates they write: the
// machine's own offset, or a fixed offset text such as "-03:00".
#include <string>

namespace quenlo {

enum TTimeZoneModoDeteccao { tzSistema, tzManual };

struct TTimeZoneConf {
  TTimeZoneModoDeteccao ModoDeteccao = tzSistema;
  std::string TimeZoneStr;

  friend bool operator==(const TTimeZoneConf&, const TTimeZoneConf&) = default;
};

}  // namespace quenlo
