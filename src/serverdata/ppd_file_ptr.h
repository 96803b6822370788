// Owning handle for a libcups PPD file (ppd_file_t).
#pragma once

#include <cups/ppd.h>

#include <memory>
#include <string_view>

namespace orlix {

struct PpdFileCloser {
  void operator()(ppd_file_t* ppd) const;
};

using PpdFilePtr = std::unique_ptr<ppd_file_t, PpdFileCloser>;

// Opens `path` with libcups; null for a null/empty path or a file libcups
// cannot read as a PPD.
PpdFilePtr OpenPpdFile(const char* path);

// Value of the attribute `name` (no spec), or null when the PPD lacks it.
// An attribute written with an empty value gives "".
const char* FindPpdAttributeValue(ppd_file_t* ppd, const char* name);

}  // namespace orlix
