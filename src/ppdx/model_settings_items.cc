/*
 * Wraps the Settings container's Add and Get in typed writers and readers for the option model's
 * items. Every writer ends in Put, which succeeds only when Add returns kSettingsOk. Every
 * fixed-size reader goes through ReadValue, which rejects any item whose stored size differs from
 * the type's. Display names are written twice, as an 8-bit text and as an external form, and
 * ReadDisplayName chooses between them.
 */
#include "ppdx/model_settings_items.h"

#include <cstring>
#include <vector>

#include "ppdx/text_converter.h"
#include "settings/settings_strings.h"

namespace orlix::model_items {
namespace {

bool Put(Settings& settings, unsigned tag, int id, const void* data, int size) {
  return settings.Add(tag, id, data, size) == kSettingsOk;
}

// Copies an item of exactly sizeof(T) bytes; `fix` runs the byte-order repair.
template <typename T>
std::optional<T> ReadValue(Settings& settings, unsigned tag, int id, bool fix) {
  // A first Get with a null buffer only asks for the size, so a 2-byte item asked for as an int32
  // is refused here instead of being partly copied.
  int size = 0;
  if (settings.Get(tag, id, nullptr, size) != kSettingsOk || size != static_cast<int>(sizeof(T)))
    return std::nullopt;
  T value{};
  size = sizeof value;
  if (settings.Get(tag, id, &value, size, fix) != kSettingsOk) return std::nullopt;
  return value;
}

// The length of the longest prefix of `text` of at most `limit` bytes that
// does not end inside a UTF-8 sequence.
std::size_t CutAtCharacter(std::string_view text, std::size_t limit) {
  // A text that fits needs no cut, and returning early also keeps text[end] below inside the
  // string.
  if (text.size() <= limit) return text.size();
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

}  // namespace

int PopupItemId(int control, long index) {
  // 0 means no id can be formed. Example: control 5003, index 7 gives 500307. Index 150 uses the
  // ordinal 5003 - 5001 + 1 = 3 and gives -(3 * 100000 + 150) = -300150. At most 20000 * 100000 +
  // 99999 still fits in an int.
  if (index < 0 || index >= kMaxPopupItems) return 0;
  if (index < 100) return control * 100 + static_cast<int>(index);
  const long ordinal = control - kFirstControlId + 1;
  if (ordinal < 1 || ordinal > kMaxControls) return 0;
  return -static_cast<int>(ordinal * kMaxPopupItems + index);
}

bool PutBytes(Settings& settings, unsigned tag, int id, std::string_view bytes) {
  return Put(settings, tag, id, bytes.data(), static_cast<int>(bytes.size()));
}

bool PutText(Settings& settings, unsigned tag, int id, std::string_view text) {
  // An empty text writes nothing and still reports success, so a later ReadText sees the item as
  // missing.
  return text.empty() || PutBytes(settings, tag, id, text);
}

bool PutMarker(Settings& settings, unsigned tag, int id) {
  const std::uint8_t marker = 1;
  return Put(settings, tag, id, &marker, sizeof marker);
}

bool PutFlag(Settings& settings, unsigned tag, int id, bool value) {
  // Stored as 4 bytes so ReadFlag, which reads an int32 and takes any nonzero value as true, can
  // read it back.
  return PutInt32(settings, tag, id, value ? 1 : 0);
}

bool PutInt16(Settings& settings, unsigned tag, int id, std::int16_t value) {
  return Put(settings, tag, id, &value, sizeof value);
}

bool PutInt32(Settings& settings, unsigned tag, int id, std::int32_t value) {
  return Put(settings, tag, id, &value, sizeof value);
}

bool PutInt64(Settings& settings, unsigned tag, int id, std::int64_t value) {
  return Put(settings, tag, id, &value, sizeof value);
}

bool PutDouble(Settings& settings, unsigned tag, int id, double value) {
  return Put(settings, tag, id, &value, sizeof value);
}

bool PutExternal(Settings& settings, unsigned tag, int id, const std::string& text) {
  long length = 0;
  // The item gets `length` bytes as the conversion reports them, not the vector's size.
  std::vector<std::uint8_t> external = CFStringToExternal(text, &length);
  return Put(settings, tag, id, external.data(), static_cast<int>(length));
}

bool PutDisplayName(Settings& settings, int id, const std::string& name) {
  // Only the 8-bit copy is cut; the external form keeps the full name. When the text write fails,
  // the external write is not attempted.
  std::string_view local(name.data(), CutAtCharacter(name, kMaxLocalNameBytes));
  return PutText(settings, kLocalName, id, local) &&
         PutExternal(settings, kLocalNameExternal, id, name);
}

bool Has(Settings& settings, unsigned tag, int id) {
  int size = 0;
  return settings.Get(tag, id, nullptr, size) == kSettingsOk;
}

std::optional<std::string> ReadBytes(Settings& settings, unsigned tag, int id) {
  int size = 0;
  if (settings.Get(tag, id, nullptr, size) != kSettingsOk || size < 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  // A zero-length item skips the second Get and comes back as an empty string, not nullopt.
  if (size > 0 && settings.Get(tag, id, bytes.data(), size) != kSettingsOk) return std::nullopt;
  return bytes;
}

std::optional<std::string> ReadText(Settings& settings, unsigned tag, int id) {
  std::optional<std::string> bytes = ReadBytes(settings, tag, id);
  if (!bytes || bytes->empty()) return std::nullopt;
  return bytes;
}

std::optional<bool> ReadFlag(Settings& settings, unsigned tag, int id) {
  std::optional<std::int32_t> value = ReadInt32(settings, tag, id);
  if (!value) return std::nullopt;
  return *value != 0;
}

std::optional<std::int16_t> ReadInt16(Settings& settings, unsigned tag, int id) {
  return ReadValue<std::int16_t>(settings, tag, id, true);
}

std::optional<std::int32_t> ReadInt32(Settings& settings, unsigned tag, int id) {
  return ReadValue<std::int32_t>(settings, tag, id, true);
}

std::optional<std::int64_t> ReadInt64(Settings& settings, unsigned tag, int id) {
  return ReadValue<std::int64_t>(settings, tag, id, false);
}

std::optional<double> ReadDouble(Settings& settings, unsigned tag, int id) {
  return ReadValue<double>(settings, tag, id, false);
}

std::optional<std::string> ReadExternal(Settings& settings, unsigned tag, int id) {
  return GetSettingsCFString(settings, tag, id);
}

std::string ReadDisplayName(Settings& settings, int id) {
  // A valid UTF-8 text is passed over because the external form holds the uncut name.
  std::optional<std::string> local = ReadText(settings, kLocalName, id);
  // Bytes that are not UTF-8 became "?" in the external form; the 8-bit text
  // still has them as they were.
  if (local && !IsValidUTF8(*local)) return *local;
  if (std::optional<std::string> name = ReadExternal(settings, kLocalNameExternal, id))
    return *name;
  return local.value_or(std::string());
}

std::optional<long> ReadCount(Settings& settings, unsigned tag, int id, long limit) {
  // A count outside [0, limit] is refused before it is narrowed to long, so a damaged item cannot
  // drive a loop past the id range.
  std::optional<std::int64_t> count = ReadInt64(settings, tag, id);
  if (!count || *count < 0 || *count > limit) return std::nullopt;
  return static_cast<long>(*count);
}

}  // namespace orlix::model_items
