// UTF-16 external representation of texts and text readers of Settings items.
#include "settings/settings_strings.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <new>

#include "settings/settings.h"

namespace {

// Decides which UTF-16 byte order counts as the host's, both for the BOM that is written and for
// input that carries no BOM.
constexpr bool kHostIsBigEndian = std::endian::native == std::endian::big;

// Owns an iconv descriptor; invalid when the conversion is not available.
class IconvHandle {
 public:
  // iconv_open reports an unsupported pair by returning (iconv_t)-1, which valid() tests and the
  // destructor skips.
  IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (valid()) iconv_close(cd_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;

  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

enum class Invalid { kReplace, kFail };

// Converts all of `in` with `handle`, appending to `out`. Invalid or cut-off
// input either becomes `replacement` (one per bad byte) or fails the whole
// conversion.
bool Convert(const IconvHandle& handle, std::string_view in, std::string& out, Invalid invalid,
             std::string_view replacement) {
  char* in_ptr = const_cast<char*>(in.data());  // iconv's signature; it does not write.
  std::size_t in_left = in.size();
  char buffer[1024];
  while (in_left > 0) {
    char* out_ptr = buffer;
    std::size_t out_left = sizeof buffer;
    // On success all input is consumed and in_left reaches 0; E2BIG only means the 1024-byte
    // buffer filled, so its bytes are kept and the loop goes on from where iconv stopped.
    const std::size_t result = iconv(handle.get(), &in_ptr, &in_left, &out_ptr, &out_left);
    out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
    if (result != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    if (errno != EILSEQ && errno != EINVAL) return false;
    if (invalid == Invalid::kFail) return false;
    // Each replacement skips exactly one input byte and resets the descriptor's state before
    // resuming, so the output gets one replacement per skipped byte.
    out.append(replacement);
    ++in_ptr;
    --in_left;
    iconv(handle.get(), nullptr, nullptr, nullptr, nullptr);
  }
  // Flush any shift state (none for these encodings, but cheap).
  char* out_ptr = buffer;
  std::size_t out_left = sizeof buffer;
  iconv(handle.get(), nullptr, nullptr, &out_ptr, &out_left);
  out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
  return true;
}

const char* HostUtf16() { return kHostIsBigEndian ? "UTF-16BE" : "UTF-16LE"; }

std::optional<std::string> ReadItem(Settings& settings, unsigned tag, int id) {
  int size = 0;
  // The first Get, with null data, only asks for the size; an item of zero bytes is treated the
  // same as a missing one.
  if (settings.Get(tag, id, nullptr, size, false) != orlix::kSettingsOk || size <= 0) {
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (settings.Get(tag, id, bytes.data(), size, false) != orlix::kSettingsOk) return std::nullopt;
  return bytes;
}

}  // namespace

// The result is a BOM in host order followed by the text as host-order UTF-16; on a little-endian
// host "A" gives FF FE 41 00 and *length 4. On any failure the vector is empty and *length stays
// 0.
std::vector<std::uint8_t> CFStringToExternal(std::string_view utf8, long* length) {
  std::vector<std::uint8_t> external;
  if (length) *length = 0;
  IconvHandle to_utf16(HostUtf16(), "UTF-8");
  if (!to_utf16.valid()) return external;
  // "?" as one UTF-16 unit in host order.
  const char question[2] = {kHostIsBigEndian ? '\0' : '?', kHostIsBigEndian ? '?' : '\0'};
  const std::uint16_t bom = 0xFEFF;
  try {
    std::string units(reinterpret_cast<const char*>(&bom), sizeof bom);
    if (!Convert(to_utf16, utf8, units, Invalid::kReplace, std::string_view(question, 2))) {
      return external;
    }
    external.assign(units.begin(), units.end());
  } catch (const std::bad_alloc&) {
    return {};
  }
  if (length) *length = static_cast<long>(external.size());
  return external;
}

std::optional<std::string> ExtenalToCFString(const void* bytes, long length) {
  // Odd byte counts cannot be whole UTF-16 units, so they are refused before any conversion.
  if (!bytes || length < 0 || length % 2 != 0) return std::nullopt;
  std::string_view units(static_cast<const char*>(bytes), static_cast<std::size_t>(length));
  const char* from = HostUtf16();
  // A leading BOM decides the byte order and is dropped; without one the bytes are read in host
  // order, and a bare two-byte BOM gives an empty string.
  if (units.size() >= 2) {
    const auto first = static_cast<unsigned char>(units[0]);
    const auto second = static_cast<unsigned char>(units[1]);
    if (first == 0xFE && second == 0xFF) {
      from = "UTF-16BE";
      units.remove_prefix(2);
    } else if (first == 0xFF && second == 0xFE) {
      from = "UTF-16LE";
      units.remove_prefix(2);
    }
  }
  IconvHandle to_utf8("UTF-8", from);
  if (!to_utf8.valid()) return std::nullopt;
  std::string text;
  try {
    // Unlike the encoding side, a malformed unit fails the whole decode instead of being replaced.
    if (!Convert(to_utf8, units, text, Invalid::kFail, {})) return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  return text;
}

// Returns the item's raw bytes unchanged; a missing, empty or unreadable item and an allocation
// failure all give nullopt.
std::optional<std::string> GetSettingsString(Settings& settings, const unsigned& tag,
                                             const int& id) {
  try {
    return ReadItem(settings, tag, id);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

// Reads the item as UTF-16 text in the form CFStringToExternal writes and returns it as UTF-8.
std::optional<std::string> GetSettingsCFString(Settings& settings, const unsigned& tag,
                                                const int& id) {
  try {
    std::optional<std::string> bytes = ReadItem(settings, tag, id);
    if (!bytes) return std::nullopt;
    return ExtenalToCFString(bytes->data(), static_cast<long>(bytes->size()));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}
