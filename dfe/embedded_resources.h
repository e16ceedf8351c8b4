#pragma once
// Named data compiled into the program (the files of data/resources/, see
// dfe/cmake/EmbedResources.cmake), found by name without regard to case.
#include <optional>
#include <string>
#include <string_view>

namespace quenlo {

namespace embedded {
struct Entry {
  const char* name;
  const unsigned char* data;
  unsigned long size;
};
extern const Entry kEntries[];
extern const unsigned kEntryCount;
}  // namespace embedded

// The resource's bytes, or nothing when no resource has that name.
std::optional<std::string_view> FindEmbeddedResource(std::string_view name);

// The resource's bytes; a missing resource raises platform::Exception
// "Recurso não encontrado: " + name.
std::string LoadEmbeddedResource(std::string_view name);

}  // namespace quenlo
