#pragma once
// The company's settings separate GNRE files by month: true when some month
// folder under the company's GNRE folder holds XML and LOG.
#include <filesystem>
#include <string>

namespace quenlo::testing {

inline bool PastaGnreMensalPreparada(const std::string& empresa) {
  const std::filesystem::path gnre = empresa + "/GNRE";
  if (!std::filesystem::is_directory(gnre)) return false;
  for (const auto& mes : std::filesystem::directory_iterator(gnre))
    if (std::filesystem::is_directory(mes.path() / "XML") && std::filesystem::is_directory(mes.path() / "LOG"))
      return true;
  return false;
}

}  // namespace quenlo::testing
