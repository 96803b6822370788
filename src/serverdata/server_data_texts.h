// The texts inside server-data sections: parsers that turn a section's
// wide text into plain records (what the callbacks hand the JP module and
// what `orlixpde bidi show` prints), and the writers the server-data fetch
// uses to produce the same texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orlix {

using WidePairs = std::vector<std::pair<std::wstring, std::wstring>>;

struct TrayRecord {
  std::array<std::wstring, 8> text;
  std::int32_t integer1 = 0;
  std::int32_t integer2 = 0;
};

struct TonerRecord {
  std::wstring name;
  std::int32_t integer1 = 0;
  std::int32_t integer2 = 100;
  std::optional<std::wstring> text;
  std::int32_t integer3 = 0;
  std::int32_t integer4 = 0;
  std::int32_t integer5 = 0;
};

struct PresetGroups {
  std::optional<std::vector<std::wstring>> jp, impose, preset;  // "key=value" lines
  bool Any() const { return jp || impose || preset; }
};

inline constexpr std::size_t kMaxTrays = 20;
inline constexpr std::size_t kMaxServerFacts = 30;

// The pieces of `text` between "\n", empty pieces dropped.
std::vector<std::wstring_view> SplitSectionLines(std::wstring_view text);

// "TonerInfo": count line, then "name@i1@i2@text|NULL@i3@i4@i5" per toner.
// Integer 2 always reads as 100. Nullopt when the count is not a positive
// number.
std::optional<std::vector<TonerRecord>> ParseTonerText(std::wstring_view text);

// "TrayInfo": records ending with ":", the first the count; fields split at
// "@" (missing text fields read "N/A", "EMPTY" reads ""). At most 20 trays,
// each record at most 2055 characters. Nullopt when the count is not a
// positive number.
std::optional<std::vector<TrayRecord>> ParseTrayText(std::wstring_view text);

// Count-headed key/value text (count, then key and value lines; a value
// "EMPTYSTRING" is empty). Nullopt when the count is below 1.
std::optional<WidePairs> ParseCountedPairs(std::wstring_view text);

// "ServerInfo": "value:key" lines, at most 30, each side at most 255
// characters; a line without a colon is skipped. Items keep the line order.
WidePairs ParseServerFacts(std::wstring_view text);
// "ServerFeatureSupport": "key=value" lines, same limits.
WidePairs ParseServerFeatures(std::wstring_view text);

// Count-headed list of strings, each cut to `maxChars`. With `keepEmpty`
// an empty line is an (empty) string of the list. Nullopt when the count is
// not a positive number.
std::optional<std::vector<std::wstring>> ParseCountedStrings(std::wstring_view text, std::size_t maxChars,
                                                             bool keepEmpty);

// "DeviceLinkProfilesList": count line, then that many "key=value" lines.
std::optional<std::vector<std::wstring>> ParseCountedLines(std::wstring_view text);

// "PresetsData": the groups of the preset named `name`.
PresetGroups ParsePresetData(std::wstring_view text, std::wstring_view name);

// "ServerValFrmDict": the characters' low bytes read as UTF-8, lines of
// alternating key and value; the line after the first line equal to `key`,
// cut to 10 characters. Nullopt when there is none.
std::optional<std::wstring> LookupServerValue(std::wstring_view text, std::wstring_view key);

// Writers of the same texts (wide), for whoever produces the sections.
std::wstring FormatTonerText(const std::vector<TonerRecord>& toners);
std::wstring FormatTrayText(const std::vector<TrayRecord>& trays);
std::wstring FormatCountedPairs(const WidePairs& pairs);
std::wstring FormatServerFacts(const WidePairs& facts);
std::wstring FormatServerFeatures(const WidePairs& features);
std::wstring FormatCountedStrings(const std::vector<std::wstring>& strings);
// One preset: its name line and the groups that are present.
std::wstring FormatPresetData(std::wstring_view name, const PresetGroups& groups);
// "BidiData": the configuration header followed by `description`; the three
// values are XML-escaped.
std::wstring FormatBidiDataHeader(std::wstring_view languageCode, std::wstring_view ppdLocation,
                                  std::wstring_view serverAddress);

// `text` for a value inside a double-quoted XML attribute (& < > " '
// escaped).
std::wstring XmlAttributeValue(std::wstring_view text);
// `description` (a server description document) whose configuration names
// `ppdLocation` as its PPD: the value of the first "ppdLocation0" attribute
// of its Configuration element is replaced. Unchanged when there is none.
std::wstring WithPPDLocation(std::wstring_view description, std::wstring_view ppdLocation);

// A section's bytes as wide text (byte count / 4 characters, host order).
std::wstring SectionBytesToWide(std::string_view bytes);
std::string WideToSectionBytes(std::wstring_view text);

}  // namespace orlix
