#pragma once
// Base64 (RFC 4648 alphabet) decoding of the documents the insurers receive.
#include <optional>
#include <string>
#include <string_view>

namespace quenlo::demo {

// The bytes, or nothing when the text holds characters outside the alphabet
// (blanks and line breaks are skipped).
std::optional<std::string> DecodificarBase64(std::string_view texto);

}  // namespace quenlo::demo
