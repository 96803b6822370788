// Checks on the input files the subcommands are given.
#pragma once

#include <string>

namespace orlixpde {

// Empty when the file at `path` can be opened and read, else the reason (a
// directory is unreadable too), for a message that names the path.
std::string UnreadableReason(const char* path);

// Empty when the readable file at `path` begins like a PPD ("*PPD-Adobe:"),
// else "empty file" or "not a PPD file", for a message that names the path.
std::string NotAPPDReason(const char* path);

}  // namespace orlixpde
