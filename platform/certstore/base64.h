#pragma once
// Standard Base64 (RFC 4648 alphabet, with padding) of byte texts.
#include <optional>
#include <string>
#include <string_view>

namespace quenlo::platform::certstore {

std::string EncodeBase64(std::string_view bytes);
// Blanks and line breaks are skipped; nullopt for anything else that is not
// Base64.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace quenlo::platform::certstore
