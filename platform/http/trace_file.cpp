/*
 * Appends one timestamped line per call to the trace file, opening and closing the file each time
 * so nothing stays open between exchanges.
 */
#include "platform/http/trace_file.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/path/path.h"

namespace quenlo::platform::http {

void TraceFile::Write(std::string_view text) const {
  if (path_.empty()) return;
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Milliseconds within the current second, taken from the same instant as the seconds; 1234 ms
  // past the epoch gives 234.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d:%03d", local.tm_hour, local.tm_min,
                local.tm_sec, static_cast<int>(ms));
  const std::string native = ToNativePath(path_);
  const std::string folder = ExtractFileDir(native);
  if (!folder.empty()) ForceDirectories(folder);
  // When the file can't be opened the line is dropped without an error.
  if (std::FILE* f = std::fopen(native.c_str(), "ab")) {
    std::string line = std::string(stamp) + " - " + std::string(text) + "\r\n";
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
}

}  // namespace quenlo::platform::http
