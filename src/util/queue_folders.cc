/*
 * Builds the three driver folder paths: either the fixed production ones, or three below a state
 * folder named by an environment variable once that value has passed a check. Also checks file
 * names and paths against those folders. PlainNameInFolder compares the folder part as text, which
 * is why IsUsableStateDir refuses "." and ".." components and control characters.
 */
#include "util/queue_folders.h"

#include <cstdlib>

#include "util/log.h"

namespace orlix {

namespace {

std::string WithSlash(std::string folder) {
  // Each folder must end with "/" so that joined names and PlainNameInFolder's comparison line up;
  // "/srv/st" and "/srv/st/" both give "/srv/st/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

bool IsUsableStateDir(std::string_view dir) {
  if (dir.empty() || dir.front() != '/' || dir.size() > 512) return false;
  for (char c : dir) {
    // Bytes below 0x20 and DEL are refused. Bytes of 0x80 and above pass, because the cast makes
    // them unsigned.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  // No "." or ".." component: the folder is compared textually later.
  std::size_t start = 0;
  // The <= lets the part after the final slash be checked too. For "/a/.." the parts are "", "a"
  // and "..".
  while (start <= dir.size()) {
    std::size_t end = dir.find('/', start);
    if (end == std::string_view::npos) end = dir.size();
    const std::string_view part = dir.substr(start, end - start);
    if (part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

QueueFolders DefaultQueueFolders() {
  return QueueFolders{"/var/spool/orlixpde/tickets/", "/var/spool/orlixpde/bidi/", "/var/cache/orlixpde/"};
}

QueueFolders QueueFoldersBelow(std::string_view state_dir) {
  const std::string base = WithSlash(std::string(state_dir));
  return QueueFolders{base + "tickets/", base + "bidi/", base + "cache/"};
}

QueueFolders DriverQueueFolders() {
  const char* dir = std::getenv(kStateDirVariable);
  // An unset or empty variable means the production folders, with no warning.
  if (dir == nullptr || *dir == '\0') return DefaultQueueFolders();
  if (!IsUsableStateDir(dir)) {
    LogLine(LogLevel::kWarning, std::string(kStateDirVariable) + " is not an absolute plain path; using the default folders");
    return DefaultQueueFolders();
  }
  return QueueFoldersBelow(dir);
}

bool IsPlainFileName(std::string_view name) {
  // A leading dot excludes ".", ".." and hidden names, such as the temporary files
  // ReplaceFileAtomically makes.
  if (name.empty() || name.size() > 128 || name.front() == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string PlainNameInFolder(std::string_view path, std::string_view folder) {
  const std::size_t slash = path.rfind('/');
  // The folder part keeps its slash. With folder "/x/bidi/", "/x/bidi/q.open" gives "q.open",
  // while "/x/bidi/sub/q" gives empty.
  if (slash == std::string_view::npos || folder.empty() || path.substr(0, slash + 1) != folder) return {};
  const std::string_view name = path.substr(slash + 1);
  if (!IsPlainFileName(name)) return {};
  return std::string(name);
}

}  // namespace orlix
