/*
 * Finds files relative to the running executable's folder, climbing through up to three parents.
 * LocateBesideFolder takes a set environment variable as the answer without checking it, and
 * checks an absolute path only as given. Otherwise it joins the relative path to the program
 * folder and to each parent in turn, recording every candidate in searched until one exists.
 */
#include "util/program_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace orlix {
namespace {

constexpr int kParentLevels = 3;

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string ParentOf(const std::string& folder) {
  std::size_t slash = folder.find_last_of('/');
  // A path without a slash, or "/" itself, has no parent; the empty result stops the climb. "/usr"
  // gives "/".
  if (slash == std::string::npos || folder == "/") return {};
  return slash == 0 ? "/" : folder.substr(0, slash);
}

std::string Join(const std::string& folder, std::string_view relative) {
  // At the root this gives "/share/x" rather than "//share/x".
  return folder == "/" ? "/" + std::string(relative) : folder + "/" + std::string(relative);
}

}  // namespace

std::string ProgramFolder() {
  char exe[4096];
  // readlink adds no terminating NUL, so the string is built from exactly n bytes.
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  return ParentOf(std::string(exe, static_cast<std::size_t>(n)));
}

LocatedFile LocateBesideFolder(const std::string& program_folder, const char* environment_variable,
                               std::string_view relative) {
  LocatedFile found;
  if (environment_variable != nullptr) {
    if (const char* value = std::getenv(environment_variable); value != nullptr && *value != '\0') {
      found.path = value;
      found.searched.push_back(std::string(environment_variable) + "=" + value);
      return found;
    }
  }
  if (!relative.empty() && relative.front() == '/') {
    found.searched.emplace_back(relative);
    if (Exists(found.searched.back())) found.path = found.searched.back();
    return found;
  }
  std::string folder = program_folder;
  // Levels 0 to 3 make at most four candidates. From /usr/lib/cups/filter the folders tried are
  // that folder itself, then /usr/lib/cups, /usr/lib and /usr.
  for (int level = 0; level <= kParentLevels && !folder.empty(); ++level) {
    std::string candidate = Join(folder, relative);
    found.searched.push_back(candidate);
    if (Exists(candidate)) {
      found.path = candidate;
      return found;
    }
    // The root is tried once; ParentOf("/") would return empty anyway.
    if (folder == "/") break;
    folder = ParentOf(folder);
  }
  return found;
}

LocatedFile LocateBesideProgram(const char* environment_variable, std::string_view relative) {
  return LocateBesideFolder(ProgramFolder(), environment_variable, relative);
}

}  // namespace orlix
