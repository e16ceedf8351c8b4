#include "platform/ui/recorded_answers.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/error.h"
#include "platform/text/ascii.h"

namespace quenlo::platform {
namespace {

// Titles become file names: anything but ASCII letters, digits, '-' and '.'
// turns into '_', so a title can never leave the folder.
std::string FileNamePart(const std::string& title) {
  std::string out;
  for (char c : Trim(title)) out += IsLetterOrDigit(c) || c == '-' || c == '.' ? c : '_';
  if (out.empty() || out.front() == '.') out.insert(out.begin(), 'p');
  return out;
}

}  // namespace

std::string RecordedSetting(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : Trim(value);
}

int FindModalChoice(const std::vector<ModalChoice>& choices, const std::string& wanted) {
  for (std::size_t i = 0; i < choices.size(); ++i)
    if (EqualsIgnoreCase(choices[i].name, wanted) || EqualsIgnoreCase(Trim(choices[i].text), wanted))
      return static_cast<int>(i);
  return -1;
}

std::string NewPreviewPdfPath(const std::string& title) {
  namespace fs = std::filesystem;
  std::error_code error;
  const std::string setting = RecordedSetting(kPreviewDirVariable);
  const fs::path folder = setting.empty() ? fs::temp_directory_path(error) : fs::path(setting);
  if (!folder.empty()) fs::create_directories(folder, error);
  if (folder.empty() || !fs::is_directory(folder, error))
    throw Exception("Não foi possível criar a pasta da visualização: " + folder.string());
  // The process id keeps runs sharing the folder apart; the counter, the
  // previews of one run.
  static int counter = 0;
  const std::string stem = FileNamePart(title) + "-" + std::to_string(::getpid()) + "-";
  fs::path file;
  do {
    file = folder / (stem + std::to_string(++counter) + ".pdf");
  } while (fs::exists(file, error));
  return file.string();
}

}  // namespace quenlo::platform
