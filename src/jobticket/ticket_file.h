// Writes a job-ticket file that nobody else could have prepared.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace orlix {

// Creates `path` as a new file (never opening an existing file and never
// following a symbolic link), gives it exactly `mode` regardless of the
// umask, and writes `bytes`. On any failure logs why, removes what it
// created and answers false.
bool WriteNewFileExclusively(const std::string& path, std::string_view bytes, mode_t mode);

}  // namespace orlix
