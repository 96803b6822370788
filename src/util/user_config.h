// Files of this user's own configuration: $XDG_CONFIG_HOME/orlixpde/ (else
// ~/.config/orlixpde/), the folder 0700 and every file 0600, replaced
// atomically. Nothing another account can read or write.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "util/safe_files.h"

namespace orlix {

// The folder (no trailing "/"); empty when no home folder is known.
std::string UserConfigFolder();

// The path of `name` in that folder; empty when `name` is not a plain file
// name or no folder is known.
std::string UserConfigFilePath(std::string_view name);

// Writes `name` (mode 0600) atomically, making the folder (0700) when
// missing; a file that already holds exactly `bytes` with that mode is left
// as it is. False with *why set when that fails.
bool WriteUserConfigFile(std::string_view name, std::string_view bytes, std::string* why);

// Reads `name` when it is a regular file of this user's that no one else
// may write, of at most `max_bytes`.
OwnedFileStatus ReadUserConfigFile(std::string_view name, std::size_t max_bytes, std::string* bytes);

}  // namespace orlix
