#pragma once
// Text helpers of the fiscal-document framework.
#include <string>
#include <string_view>

#include "dfe/time_zone_conf.h"
#include "platform/text/datetime.h"

namespace quenlo {

// Base64 of the SHA-1 digest of `a` followed by `b` (their UTF-8 bytes).
std::string CalcularHashSHA1Base64(std::string_view a, std::string_view b);

// The element text with `xmlns="namespace"` added to its first tag when that
// tag declares no default namespace; other texts are returned as they are.
std::string IncluirNamespaceElemento(std::string_view elemento, std::string_view nameSpaceURI);

// The current time as the time-zone setting wants it: the machine's local
// time, or with a manual offset ("-03:00") the UTC time moved by it.
// `agoraUtc` is the current UTC time.
platform::DateTime DataHoraFusoConfigurado(const TTimeZoneConf& fuso, platform::DateTime agoraLocal,
                                           platform::DateTime agoraUtc);

// The trimmed text, left-padded with zeros to three digits when it is a
// number of one or two digits ("7" -> "007"); other texts trimmed only.
std::string ZerosAEsquerdaTresDigitos(std::string_view texto);

}  // namespace quenlo
