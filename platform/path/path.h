#pragma once
// Paths as the ERP writes them ("C:\SIS\FIRMA01", "\DFE\CIOT") turned into
// native ones, and lookup of existing files without regard to case.
#include <string>
#include <string_view>

namespace quenlo::platform {

// The folder that stands for "the program's drive": $QUENLO_DRIVE, default "/".
std::string ProgramDrive();
// The executable's folder, or $QUENLO_PROGRAM_DIR when set. No trailing slash.
std::string ProgramFolder();

// Turns an ERP path text into a native one: backslashes become '/', and a
// leading drive letter ("C:") is replaced by the program's drive. Native
// paths pass unchanged.
std::string ToNativePath(std::string_view erpPath);

// Joins two path pieces with exactly one '/', converting backslashes.
std::string JoinPath(std::string_view base, std::string_view rest);

// Resolves each component of an existing path without regard to case and
// returns the path as it is spelled on disk. Components that don't exist are
// kept as given, so the result names where a new file would be created.
std::string ResolveCase(std::string_view path);

bool FileExists(std::string_view path);       // after ResolveCase
bool DirectoryExists(std::string_view path);  // after ResolveCase
// Creates the folder and its missing parents; true when it exists afterwards.
bool ForceDirectories(std::string_view path);

std::string ExtractFileName(std::string_view path);
std::string ExtractFileDir(std::string_view path);  // without trailing '/'
// Ensures exactly one trailing '/'.
std::string IncludeTrailingSlash(std::string_view path);

}  // namespace quenlo::platform
