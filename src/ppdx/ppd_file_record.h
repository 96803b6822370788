// The record that names the model's PPD file in saved settings (header item
// 1002): the stand-in for the original platform's 80-byte file reference.
//
// Layout (version 1): the 8 bytes "OXPPDREF", then the file's absolute path
// in UTF-8, without terminator. The record is as long as the path needs; a
// path has at most kMaxPPDRecordPath bytes and holds no NUL byte.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class PPDFile;

namespace orlix {

inline constexpr char kPPDRecordMagic[] = "OXPPDREF";
inline constexpr std::size_t kPPDRecordMagicSize = sizeof kPPDRecordMagic - 1;
inline constexpr std::size_t kMaxPPDRecordPath = 4096;

// The record of `file`; a relative path is made absolute against the current
// directory first. Nullopt when the file names no path or the path cannot
// be recorded.
std::optional<std::string> MakePPDFileRecord(PPDFile& file);
// The path a record names; nullopt for anything that is not a well-formed
// record of an absolute path.
std::optional<std::string> PathFromPPDFileRecord(std::string_view record);

}  // namespace orlix
