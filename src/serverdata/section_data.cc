// The flat section readers and writers over the chunk encoding.
#include "serverdata/section_data.h"

#include <new>

#include "serverdata/diagnostics.h"
#include "serverdata/section_chunks.h"

namespace {

using orlix::SectionReadResult;

std::optional<std::string> Finish(SectionReadResult result, std::size_t* count) {
  // The count is zeroed first, so every early return leaves it at 0.
  if (count != nullptr) *count = 0;
  // Only out-of-memory becomes nullopt. Missing, incomplete, corrupt and truncated reads all
  // return what was read, and a missing section gives an empty string.
  if (result.outcome == SectionReadResult::Outcome::kOutOfMemory) return std::nullopt;
  // The flat readers hand out a std::string (it keeps the zero byte after
  // the section); the copy can fail like the read.
  std::optional<std::string> bytes;
  try {
    bytes.emplace(result.bytes.view());
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  if (count != nullptr) *count = bytes->size();
  return bytes;
}

// The section's bytes, or nullopt when the write must not happen.
std::optional<std::string_view> BytesToWrite(const char* key, const void* bytes, std::size_t count) {
  if (key == nullptr || !orlix::IsValidSectionKey(key)) return std::nullopt;
  // Null bytes with count 0 are accepted: std::string_view(nullptr, 0) is an empty view, so the
  // section is written as the terminator chunk alone.
  if (count > orlix::kMaxSectionBytes || (bytes == nullptr && count > 0)) return std::nullopt;
  return std::string_view(static_cast<const char*>(bytes), count);
}

}  // namespace

std::optional<std::string> stringReadData(std::string_view text, const char* key,
                                          std::size_t* count) {
  if (count != nullptr) *count = 0;
  // Empty text gives nullopt, whereas text that simply lacks the key gives an empty string.
  if (key == nullptr || text.empty()) return std::nullopt;
  return Finish(orlix::ReadSectionFromText(text, key), count);
}

std::optional<std::string> stringReadData(const char* text, const char* key, std::size_t* count) {
  // A null text becomes an empty view, which the overload above turns into nullopt.
  return stringReadData(text != nullptr ? std::string_view(text) : std::string_view(), key, count);
}

bool fileWriteData(const char* key, const void* bytes, std::size_t count, std::string* out) {
  std::optional<std::string_view> data = BytesToWrite(key, bytes, count);
  if (!data) return false;
  std::string lines = orlix::EncodeBidiDataLines(key, *data);
  // The lines are written to the diagnostic output whether or not out is given.
  orlix::WriteDiagnostic(lines);
  if (out != nullptr) out->append(lines);
  return true;
}

std::optional<std::string> ppdxReadData(ppd_file_t* ppd, const char* key, std::size_t* count) {
  if (count != nullptr) *count = 0;
  // A null key is refused here because ReadSectionFromPpd takes a string_view, and building one
  // from a null pointer is not allowed. An empty key reads as missing.
  if (ppd == nullptr || key == nullptr) return std::nullopt;
  return Finish(orlix::ReadSectionFromPpd(ppd, key), count);
}

bool ppdxWriteData(const char* key, const void* bytes, std::size_t count) {
  std::optional<std::string_view> data = BytesToWrite(key, bytes, count);
  if (!data) return false;
  // These lines go only to the diagnostic output; unlike fileWriteData, nothing is handed back to
  // the caller.
  orlix::WriteDiagnostic(orlix::FormatPpdUpdateMessages(key, orlix::EncodeSectionChunks(*data)));
  return true;
}
