/*
 * Picks a parent folder for private folders, checks that a folder is a real directory of this user
 * that is closed to others, and creates or owns such folders. MakePrivateSubfolders checks the
 * base with IsPrivateFolder first, then checks each folder it makes or finds on the way down, so a
 * foreign or open folder stops the walk. OwnedPrivateFolder holds the path of a folder made by
 * mkdtemp and removes the folder in its destructor unless Release took the path.
 * ProcessPrivateFolder keeps one such object in a function-local static.
 */
#include "util/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "util/log.h"

namespace orlix {

namespace {

bool IsFolder(const char* path) {
  struct stat st {};
  // A relative or unset value is refused here, so the caller falls back to the next variable or to
  // /tmp.
  return path != nullptr && path[0] == '/' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string PrivateFolderParent() {
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* value = std::getenv(name);
    if (IsFolder(value)) return WithoutTrailingSlash(value);
  }
  return "/tmp";
}

bool IsPrivateFolder(const std::string& folder, std::string* why) {
  auto refuse = [&](const std::string& text) {
    if (why != nullptr) *why = "'" + folder + "' " + text;
    return false;
  };
  if (folder.empty() || folder[0] != '/') return refuse("is not an absolute folder");
  struct stat st {};
  // lstat does not follow a link, so a symbolic link to a folder fails the S_ISDIR test below. The
  // trailing slash is dropped because, with it, the link would be resolved.
  if (::lstat(WithoutTrailingSlash(folder).c_str(), &st) != 0) return refuse(std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return refuse("is not a folder");
  if (st.st_uid != ::geteuid()) return refuse("belongs to another user");
  // Any group or other permission bit fails: 0700 and 0500 pass, 0750 does not.
  if ((st.st_mode & 077) != 0) return refuse("is open to other users");
  return true;
}

bool MakePrivateSubfolders(const std::string& base, std::string_view relative, std::string* why) {
  if (!IsPrivateFolder(base, why)) return false;
  std::string path = WithoutTrailingSlash(base);
  std::size_t start = 0;
  while (start < relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view part = relative.substr(start, end - start);
    start = end + 1;
    // Empty parts from "a//b" or from a leading or trailing slash are skipped.
    if (part.empty()) continue;
    if (part == "." || part == "..") {
      if (why != nullptr) *why = "'" + std::string(relative) + "' leaves its folder";
      return false;
    }
    path += "/" + std::string(part);
    // An entry that already exists is accepted here and judged by IsPrivateFolder next, which
    // refuses a link, a file or a foreign folder.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
      if (why != nullptr) *why = "cannot create '" + path + "': " + std::strerror(errno);
      return false;
    }
    if (!IsPrivateFolder(path, why)) return false;
  }
  return true;
}

OwnedPrivateFolder OwnedPrivateFolder::Make(std::string_view prefix, std::string* why) {
  OwnedPrivateFolder folder;
  std::string pattern = PrivateFolderParent() + "/" + std::string(prefix) + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    if (why != nullptr) *why = "cannot create a private folder '" + pattern + "': " + std::strerror(errno);
    return folder;
  }
  // The slash is added only after mkdtemp, because mkdtemp needs the pattern to end in XXXXXX.
  folder.path_ = pattern + "/";
  return folder;
}

OwnedPrivateFolder::~OwnedPrivateFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  // Errors are ignored so the destructor never throws. A moved-from or failed object has an empty
  // path and removes nothing.
  std::filesystem::remove_all(path_, ignored);
}

OwnedPrivateFolder::OwnedPrivateFolder(OwnedPrivateFolder&& other) noexcept : path_(other.Release()) {}

OwnedPrivateFolder& OwnedPrivateFolder::operator=(OwnedPrivateFolder&& other) noexcept {
  if (this != &other) {
    // The current folder moves into a local object, whose destructor removes that folder when this
    // block ends, after path_ has taken the new one.
    OwnedPrivateFolder old(std::move(*this));
    path_ = other.Release();
  }
  return *this;
}

std::string OwnedPrivateFolder::Release() {
  std::string path = std::move(path_);
  // A moved-from string is only valid but unspecified, so clear makes the empty path certain.
  path_.clear();
  return path;
}

const std::string& ProcessPrivateFolder() {
  // The lambda runs on the first call only. The static object is destroyed at normal program exit,
  // and its destructor then removes the folder.
  static const OwnedPrivateFolder folder = [] {
    std::string why;
    OwnedPrivateFolder made = OwnedPrivateFolder::Make("orlixpde-", &why);
    if (made.path().empty()) LogLine(LogLevel::kError, why);
    return made;
  }();
  return folder.path();
}

}  // namespace orlix
