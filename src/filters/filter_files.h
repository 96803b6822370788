// File operations of the queue's filters on the driver's folders: every file
// is made by us, in a folder we name, under a plain name we checked.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace orlix {

// Replaces folder/name by `bytes` atomically (a fresh temporary name in the
// same folder, written to disk, then rename), with exactly `mode`. False with *error set on
// failure; nothing is left behind.
bool ReplaceFileAtomically(const std::string& folder, std::string_view name, std::string_view bytes, mode_t mode,
                           std::string* error);

// Why a file may not be read as one of ours.
enum class OwnedFileStatus {
  kOk,
  kMissing,
  kNotRegular,    // a link, folder, device...
  kForeignOwner,  // not owned by this process's user
  kWritableByOthers,
  kTooLarge,
  kUnreadable,
};

// Reads `path` without following a link, when it is a regular file owned by
// this process's user, not writable by group or others, of at most
// `max_bytes`.
OwnedFileStatus ReadOwnedFile(const std::string& path, std::size_t max_bytes, std::string* bytes);

const char* OwnedFileStatusText(OwnedFileStatus status);

}  // namespace orlix
