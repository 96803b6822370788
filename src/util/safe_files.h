// Safe file operations on folders another user or a filter can touch: every
// file is made by us, in a folder we name, under a plain name we checked.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace orlix {

// Whether a replaced file must survive a crash of the machine. A scratch
// file that lives only as long as the process (a private copy in a private
// temporary folder) need not wait for the disk: readers see it all the same.
enum class Durability { kOnDisk, kScratch };

// Replaces folder/name by `bytes` atomically (a fresh temporary name in the
// same folder, written to disk unless `durability` is kScratch, then
// rename), with exactly `mode`. False with *error set on failure; nothing is
// left behind.
bool ReplaceFileAtomically(const std::string& folder, std::string_view name, std::string_view bytes, mode_t mode,
                           std::string* error, Durability durability = Durability::kOnDisk);

// The same for a whole path (the folder is the part before the last '/').
// The one way this project replaces a file another process may be reading.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode, std::string* error = nullptr,
                         Durability durability = Durability::kOnDisk);

// Whether `path` is already a regular file of this process's user (no link
// followed) with exactly `mode` and exactly `bytes`: replacing it would
// change nothing, and a writer may leave it alone (no wait for the disk).
bool HoldsExactly(const std::string& path, std::string_view bytes, mode_t mode);

// Creates `path` with `bytes` and exactly `mode`, failing when anything is
// already there (a file or a link is never followed nor overwritten). On
// failure nothing is left behind, the reason is logged and left in errno.
bool WriteNewFileExclusively(const std::string& path, std::string_view bytes, mode_t mode);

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
