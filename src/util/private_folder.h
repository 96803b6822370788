// Folders that belong to this user alone: where the panel keeps its PPD copy,
// the local presets and other files no other account may read or replace.
#pragma once

#include <string>
#include <string_view>

namespace orlix {

// Where new private folders go: $XDG_RUNTIME_DIR when it names a folder,
// else $TMPDIR, else /tmp (no trailing "/").
std::string PrivateFolderParent();

// Whether `folder` (with or without a trailing "/") is a real folder (not a
// link) owned by this process's user that no one else may enter, read or
// write (mode 0700 or tighter). When not, *why says what is wrong.
bool IsPrivateFolder(const std::string& folder, std::string* why = nullptr);

// Creates the folders of `relative` ("a/b/c") below the private folder
// `base`, each 0700; every folder on the way, new or found, must be
// private. False with *why set when one is not (nothing is followed).
bool MakePrivateSubfolders(const std::string& base, std::string_view relative, std::string* why = nullptr);

// A folder made with mkdtemp under PrivateFolderParent(), removed with
// everything in it when the object goes.
class OwnedPrivateFolder {
 public:
  OwnedPrivateFolder() = default;
  // Makes "<parent>/<prefix>XXXXXX"; path() stays empty on failure (*why set).
  static OwnedPrivateFolder Make(std::string_view prefix, std::string* why = nullptr);
  ~OwnedPrivateFolder();
  OwnedPrivateFolder(OwnedPrivateFolder&& other) noexcept;
  OwnedPrivateFolder& operator=(OwnedPrivateFolder&& other) noexcept;
  OwnedPrivateFolder(const OwnedPrivateFolder&) = delete;
  OwnedPrivateFolder& operator=(const OwnedPrivateFolder&) = delete;

  // The folder with a trailing "/"; empty when none was made.
  const std::string& path() const { return path_; }
  // Keeps the folder on disk when the object goes; answers its path.
  std::string Release();

 private:
  std::string path_;
};

// One private folder for the whole process, made on first use and removed
// at exit; empty when it cannot be made (logged).
const std::string& ProcessPrivateFolder();

}  // namespace orlix
