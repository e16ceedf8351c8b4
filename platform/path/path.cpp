/*
 * Maps ERP-style paths (backslashes, an optional drive letter) onto native ones and finds existing
 * files and folders whatever the case of their names. Each public function first turns backslashes
 * into slashes through Slashes. ToNativePath swaps a drive letter for ProgramDrive and joins the
 * rest with JoinPath. ResolveCase walks a path one component at a time against the disk, and
 * FileExists, DirectoryExists and ForceDirectories work on its result, so "c:/sis/firma01" is
 * found when the disk spells it "SIS/Firma01". Two environment variables override the drive and
 * the program folder.
 */
#include "platform/path/path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/text/ascii.h"

namespace quenlo::platform {
namespace fs = std::filesystem;

namespace {
std::string Slashes(std::string_view p) {
  std::string s(p);
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// Only an ASCII letter followed by ':' counts; "C:" with nothing after it matches, and a
// one-character text never does.
bool HasDriveLetter(std::string_view p) {
  return p.size() >= 2 && p[1] == ':' &&
         ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

// A lone "/" is kept so the root stays the root; "/data//" becomes "/data".
std::string StripTrailing(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}
}  // namespace

std::string ProgramDrive() {
  const char* d = std::getenv("QUENLO_DRIVE");
  // An unset or empty variable falls back to the root, so "C:\SIS" becomes "/SIS".
  return (d && *d) ? StripTrailing(d) : "/";
}

std::string ProgramFolder() {
  const char* d = std::getenv("QUENLO_PROGRAM_DIR");
  if (d && *d) return StripTrailing(d);
  std::error_code ec;
  // Reads the executable's path through Linux's /proc; on failure the current folder "." is
  // returned.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return exe.parent_path().string();
}

std::string ToNativePath(std::string_view erpPath) {
  if (HasDriveLetter(erpPath)) {
    // "C:\SIS\FIRMA01" gives rest "/SIS/FIRMA01", joined to ProgramDrive; the letter itself is
    // dropped, so every drive letter maps to the same folder.
    std::string rest = Slashes(erpPath.substr(2));
    return JoinPath(ProgramDrive(), rest);
  }
  return Slashes(erpPath);
}

std::string JoinPath(std::string_view base, std::string_view rest) {
  std::string a = Slashes(base);
  std::string b = Slashes(rest);
  if (a.empty()) return b;
  if (b.empty()) return a;
  while (!a.empty() && a.back() == '/' && !b.empty() && b.front() == '/') b.erase(0, 1);
  // Neither side brings a slash, so one is added: "a" + "b" gives "a/b".
  if (a.back() != '/' && b.front() != '/') a += '/';
  return a + b;
}

std::string ResolveCase(std::string_view path) {
  std::string p = Slashes(path);
  if (p.empty()) return p;
  struct stat st{};
  if (::stat(p.c_str(), &st) == 0) return p;  // spelled right already

  const bool absolute = p.front() == '/';
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Empty components are skipped, so repeated slashes collapse; a leading slash survives only
  // through `absolute`.
  while (start <= p.size()) {
    std::size_t slash = p.find('/', start);
    if (slash == std::string::npos) slash = p.size();
    if (slash > start) parts.emplace_back(p.substr(start, slash - start));
    start = slash + 1;
  }
  std::string current = absolute ? "/" : "";
  bool resolving = true;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    std::string next = current.empty() ? part : (current.back() == '/' ? current + part : current + "/" + part);
    // Only a component that doesn't stat as spelled is searched for in its folder; "." and ".."
    // always pass unchanged.
    if (resolving && part != "." && part != ".." && ::stat(next.c_str(), &st) != 0) {
      // A relative path is searched from the current folder.
      std::string dirName = current.empty() ? "." : current;
      std::string found;
      if (DIR* dir = ::opendir(dirName.c_str())) {
        while (dirent* e = ::readdir(dir)) {
          // The first entry that matches ignoring case wins; with two entries differing only in
          // case, readdir order decides.
          if (EqualsIgnoreCase(e->d_name, part)) {
            found = e->d_name;
            break;
          }
        }
        ::closedir(dir);
      }
      // Once a component can't be found, resolving stops and it and all later components are kept
      // as given: "/Data/new/file.txt" with only "/data" on disk gives "/data/new/file.txt".
      if (found.empty()) {
        resolving = false;
      } else {
        next = current.empty() ? found : (current.back() == '/' ? current + found : current + "/" + found);
      }
    }
    current = next;
  }
  // Splitting dropped a trailing slash, so it is put back; for "/" alone current already is "/".
  if (p.size() > 1 && p.back() == '/') current += '/';
  return current;
}

bool FileExists(std::string_view path) {
  struct stat st{};
  return ::stat(ResolveCase(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view path) {
  struct stat st{};
  return ::stat(ResolveCase(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(std::string_view path) {
  std::string p = ResolveCase(path);
  if (p.empty()) return false;
  std::error_code ec;
  // Errors are ignored; the answer comes from checking afterwards, so a folder that already
  // existed also gives true.
  fs::create_directories(p, ec);
  return DirectoryExists(p);
}

std::string ExtractFileName(std::string_view path) {
  std::string p = Slashes(path);
  std::size_t s = p.rfind('/');
  // Without a slash the whole text is the name; a path ending in '/' gives "".
  return s == std::string::npos ? p : p.substr(s + 1);
}

std::string ExtractFileDir(std::string_view path) {
  std::string p = Slashes(path);
  std::size_t s = p.rfind('/');
  if (s == std::string::npos) return "";
  // A file directly in the root keeps "/" as its folder rather than "".
  if (s == 0) return "/";
  return p.substr(0, s);
}

std::string IncludeTrailingSlash(std::string_view path) {
  std::string p = Slashes(path);
  // An empty path becomes "/"; a path that already ends in '/' is returned as it is.
  if (p.empty() || p.back() != '/') p += '/';
  return p;
}

}  // namespace quenlo::platform
