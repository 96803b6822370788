/*
 * Converts between a PPD file's path and the settings record naming it: the magic prefix followed
 * by an absolute path. Both directions check the path with Recordable, so a record is only made
 * from, and read back to, a path that starts with '/', has at most kMaxPPDRecordPath bytes and
 * holds no NUL.
 */
#include "ppdx/ppd_file_record.h"

#include <filesystem>
#include <system_error>

#include "ppdx/ppd_file.h"

namespace orlix {
namespace {

bool Recordable(std::string_view path) {
  return !path.empty() && path.front() == '/' && path.size() <= kMaxPPDRecordPath &&
         path.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<std::string> MakePPDFileRecord(PPDFile& file) {
  std::string path = file.getFileInfo();
  // A file that names no path gives no record.
  if (path.empty()) return std::nullopt;
  if (path.front() != '/') {
    std::error_code error;
    // The error_code overload reports failure instead of throwing; the relative path is resolved
    // against the current directory.
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return std::nullopt;
    path = absolute.string();
  }
  if (!Recordable(path)) return std::nullopt;
  return std::string(kPPDRecordMagic, kPPDRecordMagicSize) + path;
}

std::optional<std::string> PathFromPPDFileRecord(std::string_view record) {
  // The size check also rejects a record holding the magic alone.
  if (record.size() <= kPPDRecordMagicSize ||
      record.substr(0, kPPDRecordMagicSize) != std::string_view(kPPDRecordMagic, kPPDRecordMagicSize))
    return std::nullopt;
  std::string_view path = record.substr(kPPDRecordMagicSize);
  if (!Recordable(path)) return std::nullopt;
  return std::string(path);
}

}  // namespace orlix
