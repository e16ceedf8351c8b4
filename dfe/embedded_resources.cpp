/*
 * Resolves compiled-in resources by a linear scan of kEntries: Find returns a view onto the static
 * bytes, Load copies them or throws.
 */
#include "dfe/embedded_resources.h"

#include "platform/error.h"
#include "platform/text/ascii.h"

namespace quenlo {

std::optional<std::string_view> FindEmbeddedResource(std::string_view name) {
  for (unsigned i = 0; i < embedded::kEntryCount; ++i) {
    const embedded::Entry& e = embedded::kEntries[i];
    // Entries with a null name are skipped; among equal names the first wins.
    if (e.name && platform::EqualsIgnoreCase(e.name, name))
      return std::string_view(reinterpret_cast<const char*>(e.data), e.size);
  }
  return std::nullopt;
}

std::string LoadEmbeddedResource(std::string_view name) {
  auto found = FindEmbeddedResource(name);
  if (!found) throw platform::Exception("Recurso não encontrado: " + std::string(name));
  return std::string(*found);
}

}  // namespace quenlo
