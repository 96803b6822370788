/*
 * Finds, reads and writes this user's own configuration files. UserConfigFolder takes an absolute
 * XDG_CONFIG_HOME, else an absolute HOME, else the home folder from the password entry of the
 * current user id. UserConfigFilePath joins a plain file name onto that folder. Reading and
 * writing both go through that path and give up when it comes back empty.
 */
#include "util/user_config.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "util/queue_folders.h"

namespace orlix {

std::string UserConfigFolder() {
  // A relative XDG_CONFIG_HOME is ignored and the home folder is tried instead, so a relative path
  // never becomes a configuration folder.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
    return std::string(xdg) + "/orlixpde";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* entry = ::getpwuid(::getuid());
    home = entry != nullptr ? entry->pw_dir : nullptr;
  }
  // With no absolute home this answers empty, so UserConfigFilePath, the writer and the reader all
  // fail as well.
  if (home == nullptr || home[0] != '/') return {};
  return std::string(home) + "/.config/orlixpde";
}

std::string UserConfigFilePath(std::string_view name) {
  const std::string folder = UserConfigFolder();
  if (folder.empty() || !IsPlainFileName(name)) return {};
  return folder + "/" + std::string(name);
}

bool WriteUserConfigFile(std::string_view name, std::string_view bytes, std::string* why) {
  const std::string path = UserConfigFilePath(name);
  if (path.empty()) {
    if (why != nullptr) *why = "no configuration folder for '" + std::string(name) + "'";
    return false;
  }
  // The same answers at every print: the file stays as it is.
  if (HoldsExactly(path, bytes, 0600)) return true;
  // The folder is the path without its last part; its parent (.config, or XDG_CONFIG_HOME itself)
  // is made first with its result ignored, so the folder's own mkdir can succeed. An existing
  // folder counts as success.
  const std::string folder = path.substr(0, path.rfind('/'));
  const std::string parent = folder.substr(0, folder.rfind('/'));
  ::mkdir(parent.c_str(), 0700);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    if (why != nullptr) *why = "cannot create '" + folder + "': " + std::strerror(errno);
    return false;
  }
  return ReplaceFileAtomically(folder, name, bytes, 0600, why);
}

OwnedFileStatus ReadUserConfigFile(std::string_view name, std::size_t max_bytes, std::string* bytes) {
  const std::string path = UserConfigFilePath(name);
  if (path.empty()) return OwnedFileStatus::kMissing;
  return ReadOwnedFile(path, max_bytes, bytes);
}

}  // namespace orlix
