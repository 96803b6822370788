// Section texts: parsers and writers.
#include "serverdata/server_data_texts.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>

#include "serverdata/wide_text.h"

namespace orlix {
namespace {

// ParseTrayText cuts each tray record to this many characters before splitting it at '@', so any
// fields past the cut are lost.
constexpr std::size_t kMaxTrayRecordChars = 2055;
// Each side of a ServerInfo or ServerFeatureSupport line is cut to this many characters.
constexpr std::size_t kMaxFactChars = 255;
constexpr std::size_t kMaxServerValueChars = 10;

// Walks from separator to separator. A piece is kept when it is non-empty, or, with keepEmpty,
// when a separator follows it, so a trailing empty piece is always dropped. For "a@@b@" with
// keepEmpty the pieces are "a", "", "b": the empty piece after the last '@' ends at the text's end
// and is not kept, which is why the tray and toner parsers append it themselves. Empty text gives
// no pieces.
std::vector<std::wstring_view> Split(std::wstring_view text, wchar_t separator, bool keepEmpty) {
  std::vector<std::wstring_view> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::wstring_view::npos) end = text.size();
    std::wstring_view piece = text.substr(start, end - start);
    if (!piece.empty() || (keepEmpty && end < text.size())) pieces.push_back(piece);
    start = end + 1;
  }
  return pieces;
}

// A decimal number, optionally signed, with blanks around it; nullopt when
// the text is not one (or out of range).
std::optional<long long> ReadNumber(std::wstring_view text) {
  while (!text.empty() && (text.front() == L' ' || text.front() == L'\r')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == L' ' || text.back() == L'\r')) text.remove_suffix(1);
  // Nothing is left after trimming spaces and carriage returns, so there is no number.
  if (text.empty()) return std::nullopt;
  // wcstoll needs a terminated string, which a view need not be.
  std::wstring copy(text);
  wchar_t* end = nullptr;
  // Cleared so that only this call's ERANGE is seen.
  errno = 0;
  long long value = std::wcstoll(copy.c_str(), &end, 10);
  // The whole trimmed text must be consumed: "12x" stops early and fails, and a value past the
  // long long range sets errno.
  if (end != copy.c_str() + copy.size() || errno != 0) return std::nullopt;
  return value;
}

// Non-numbers and values outside 32 bits both read as 0, so a bad field cannot be told from a
// written 0.
std::int32_t ReadInt(std::wstring_view text) {
  std::optional<long long> v = ReadNumber(text);
  if (!v || *v < INT32_MIN || *v > INT32_MAX) return 0;
  return static_cast<std::int32_t>(*v);
}

// The positive count at the start of a count-headed text.
std::optional<std::size_t> ReadCount(std::wstring_view line) {
  // Zero and negative counts are rejected, so the counted parsers return nullopt for a "0" head.
  std::optional<long long> v = ReadNumber(line);
  if (!v || *v < 1) return std::nullopt;
  return static_cast<std::size_t>(*v);
}

// substr clamps, so a shorter text is kept whole.
std::wstring Cut(std::wstring_view text, std::size_t max) { return std::wstring(text.substr(0, max)); }

// The line cap counts every non-blank line, skipped ones too: with 30 lines where the first has no
// separator, only 29 pairs come out. Each line is split at its first separator only. With
// valueFirst the part after the separator becomes the pair's first member, so "Ready:Status" gives
// ("Status", "Ready").
WidePairs ParseSeparatedLines(std::wstring_view text, wchar_t separator, bool valueFirst) {
  WidePairs out;
  std::vector<std::wstring_view> lines = SplitSectionLines(text);
  for (std::size_t i = 0; i < lines.size() && i < kMaxServerFacts; ++i) {
    std::size_t at = lines[i].find(separator);
    if (at == std::wstring_view::npos) continue;
    std::wstring_view before = lines[i].substr(0, at), after = lines[i].substr(at + 1);
    if (valueFirst) {
      out.emplace_back(Cut(after, kMaxFactChars), Cut(before, kMaxFactChars));
    } else {
      out.emplace_back(Cut(before, kMaxFactChars), Cut(after, kMaxFactChars));
    }
  }
  return out;
}

}  // namespace

// Blank lines vanish here, so a line-based format must mark an empty value with a word instead of
// an empty line.
std::vector<std::wstring_view> SplitSectionLines(std::wstring_view text) { return Split(text, L'\n', false); }

// Toners are read until the count is reached or the lines run out, so fewer lines than the count
// give a shorter list rather than an error.
std::optional<std::vector<TonerRecord>> ParseTonerText(std::wstring_view text) {
  std::vector<std::wstring_view> lines = SplitSectionLines(text);
  if (lines.empty()) return std::nullopt;
  std::optional<std::size_t> count = ReadCount(lines[0]);
  if (!count) return std::nullopt;
  std::vector<TonerRecord> toners;
  for (std::size_t i = 1; i < lines.size() && toners.size() < *count; ++i) {
    std::vector<std::wstring_view> f = Split(lines[i], L'@', true);
    // Split drops the empty field after a trailing '@'. Adding it back keeps the field positions
    // right, so "K@40@100@NULL@1@2@" has seven fields.
    if (!lines[i].empty() && lines[i].back() == L'@') f.push_back({});
    TonerRecord t;
    t.name = f.size() > 0 ? std::wstring(f[0]) : std::wstring();
    if (f.size() > 1) t.integer1 = ReadInt(f[1]);
    t.integer2 = 100;  // the level's scale, whatever the text says
    // The literal "NULL" leaves text unset, which is the form FormatTonerText writes for an unset
    // text.
    if (f.size() > 3 && f[3] != L"NULL") t.text = std::wstring(f[3]);
    if (f.size() > 4) t.integer3 = ReadInt(f[4]);
    if (f.size() > 5) t.integer4 = ReadInt(f[5]);
    if (f.size() > 6) t.integer5 = ReadInt(f[6]);
    toners.push_back(std::move(t));
  }
  return toners;
}

// Records are split at ':', then newlines and carriage returns are trimmed from both ends, so
// records written one per line parse the same way.
std::optional<std::vector<TrayRecord>> ParseTrayText(std::wstring_view text) {
  std::vector<std::wstring_view> records;
  for (std::wstring_view r : Split(text, L':', false)) {
    while (!r.empty() && (r.front() == L'\n' || r.front() == L'\r')) r.remove_prefix(1);
    while (!r.empty() && (r.back() == L'\n' || r.back() == L'\r')) r.remove_suffix(1);
    if (!r.empty()) records.push_back(r);
  }
  if (records.empty()) return std::nullopt;
  std::optional<std::size_t> count = ReadCount(records[0]);
  if (!count) return std::nullopt;
  std::vector<TrayRecord> trays;
  // Stops at the count, at the end of the records or at kMaxTrays, whichever comes first.
  for (std::size_t i = 1; i < records.size() && trays.size() < *count && trays.size() < kMaxTrays; ++i) {
    std::wstring_view record = records[i].substr(0, kMaxTrayRecordChars);
    std::vector<std::wstring_view> f = Split(record, L'@', true);
    // record is never empty here, because only non-empty records were kept and the cut keeps at
    // least one character, so back() is valid.
    if (record.back() == L'@') f.push_back({});
    TrayRecord t;
    // The first eight fields are texts and the ninth and tenth are integers. For
    // "Tray1@A4@EMPTY@x@y@z@a@b@5@10", text[2] is "" and the integers are 5 and 10. A six-field
    // record fills text[6] and text[7] with "N/A" and leaves both integers at 0.
    for (std::size_t k = 0; k < 8; ++k) {
      if (k >= f.size()) {
        t.text[k] = L"N/A";
      } else {
        t.text[k] = f[k] == L"EMPTY" ? std::wstring() : std::wstring(f[k]);
      }
    }
    if (f.size() > 8) t.integer1 = ReadInt(f[8]);
    if (f.size() > 9) t.integer2 = ReadInt(f[9]);
    trays.push_back(std::move(t));
  }
  return trays;
}

std::optional<WidePairs> ParseCountedPairs(std::wstring_view text) {
  std::vector<std::wstring_view> lines = SplitSectionLines(text);
  if (lines.empty()) return std::nullopt;
  std::optional<std::size_t> count = ReadCount(lines[0]);
  if (!count) return std::nullopt;
  WidePairs pairs;
  // Lines are taken two at a time, key then value, and a final key without a value line is
  // dropped. Because blank lines vanish, an empty value must be written as EMPTYSTRING, as
  // FormatCountedPairs does.
  for (std::size_t i = 1; i + 1 < lines.size() && pairs.size() < *count; i += 2) {
    std::wstring_view value = lines[i + 1];
    pairs.emplace_back(std::wstring(lines[i]), value == L"EMPTYSTRING" ? std::wstring() : std::wstring(value));
  }
  return pairs;
}

// The "value:key" lines are read value first and stored key first.
WidePairs ParseServerFacts(std::wstring_view text) { return ParseSeparatedLines(text, L':', true); }

WidePairs ParseServerFeatures(std::wstring_view text) { return ParseSeparatedLines(text, L'=', false); }

std::optional<std::vector<std::wstring>> ParseCountedStrings(std::wstring_view text, std::size_t maxChars,
                                                             bool keepEmpty) {
  // Unlike the other parsers this one splits on its own. With keepEmpty, inner blank lines count
  // as strings, and a text that starts with a blank line has an empty first line and so no count.
  std::vector<std::wstring_view> lines = Split(text, L'\n', keepEmpty);
  if (lines.empty()) return std::nullopt;
  std::optional<std::size_t> count = ReadCount(lines[0]);
  if (!count) return std::nullopt;
  std::vector<std::wstring> strings;
  for (std::size_t i = 1; i < lines.size() && strings.size() < *count; ++i) strings.push_back(Cut(lines[i], maxChars));
  return strings;
}

std::optional<std::vector<std::wstring>> ParseCountedLines(std::wstring_view text) {
  return ParseCountedStrings(text, 4095, false);
}

// Finds the first line equal to `name`, then reads group after group until a line is not a group
// header; that line is taken as the next preset's name. For
// "Office\nJPKeyValues=2\nA=1\nB=2\nHome" with name "Office", jp holds "A=1" and "B=2" and reading
// stops at "Home". With no matching line the groups stay empty.
PresetGroups ParsePresetData(std::wstring_view text, std::wstring_view name) {
  PresetGroups groups;
  std::vector<std::wstring_view> lines = SplitSectionLines(text);
  std::size_t i = 0;
  while (i < lines.size() && lines[i] != name) ++i;
  if (i == lines.size()) return groups;
  ++i;
  const struct {
    const wchar_t* header;
    // A pointer to member lets one table choose which of the three optionals a header fills.
    std::optional<std::vector<std::wstring>> PresetGroups::*group;
  } kGroups[] = {{L"JPKeyValues", &PresetGroups::jp},
                 {L"ImposeKeyValues", &PresetGroups::impose},
                 {L"PresetKeyValues", &PresetGroups::preset}};
  while (i < lines.size()) {
    std::wstring_view header = lines[i];
    std::size_t equals = header.find(L'=');
    const auto* kind = std::find_if(std::begin(kGroups), std::end(kGroups), [&](const auto& g) {
      // The header word only has to occur somewhere before '=', not equal that text, and a line
      // without '=' is never a header.
      return equals != std::wstring_view::npos && header.substr(0, equals).find(g.header) != std::wstring_view::npos;
    });
    if (kind == std::end(kGroups)) break;  // the next preset's name
    // equals cannot be npos here, since a matched header needs '='.
    std::optional<long long> count = ReadNumber(header.substr(equals + 1));
    ++i;
    std::vector<std::wstring> pairs;
    // The group's lines are taken without being checked, so a line that reads like a header is
    // still data. An unreadable or non-positive count takes no lines.
    while (count && *count > 0 && i < lines.size() && pairs.size() < static_cast<std::size_t>(*count)) {
      pairs.push_back(Cut(lines[i++], 1023));
    }
    // A group is set only when all its counted lines were present. A header repeated later for the
    // same preset replaces the earlier group.
    if (count && *count > 0 && pairs.size() == static_cast<std::size_t>(*count)) groups.*(kind->group) = std::move(pairs);
  }
  return groups;
}

std::optional<std::wstring> LookupServerValue(std::wstring_view text, std::wstring_view key) {
  std::string bytes;
  bytes.reserve(text.size());
  // Each character's low byte is kept and the bytes are decoded as UTF-8, so text whose bytes were
  // widened one per character reads back as its characters.
  for (wchar_t c : text) bytes += static_cast<char>(c & 0xFF);
  std::wstring decoded = Utf8ToWideLossy(bytes);
  std::vector<std::wstring_view> lines = SplitSectionLines(decoded);
  // The match may fall on any line, whether it is in key or value position, and a key on the last
  // line has no value.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != key) continue;
    if (i + 1 == lines.size()) return std::nullopt;
    return Cut(lines[i + 1], kMaxServerValueChars);
  }
  return std::nullopt;
}

// Writes integer2 as stored, though ParseTonerText reads it back as 100, and writes an unset text
// as "NULL". One toner {K, 40, 100, unset, 1, 2, 3} gives "1\nK@40@100@NULL@1@2@3\n".
std::wstring FormatTonerText(const std::vector<TonerRecord>& toners) {
  std::wstring out = std::to_wstring(toners.size()) + L"\n";
  for (const TonerRecord& t : toners) {
    out += t.name + L"@" + std::to_wstring(t.integer1) + L"@" + std::to_wstring(t.integer2) + L"@" +
           (t.text ? *t.text : std::wstring(L"NULL")) + L"@" + std::to_wstring(t.integer3) + L"@" +
           std::to_wstring(t.integer4) + L"@" + std::to_wstring(t.integer5) + L"\n";
  }
  return out;
}

// After a "count:" head, each tray is written as its eight texts and two integers joined by '@'
// and ended by ':'. Empty texts 2 to 5 are written as EMPTY, which ParseTrayText turns back into
// "". The other empty texts are written as nothing between two '@'.
std::wstring FormatTrayText(const std::vector<TrayRecord>& trays) {
  std::wstring out = std::to_wstring(trays.size()) + L":";
  for (const TrayRecord& t : trays) {
    for (std::size_t k = 0; k < 8; ++k) {
      bool emptyMark = k >= 2 && k <= 5 && t.text[k].empty();
      out += (emptyMark ? std::wstring(L"EMPTY") : t.text[k]) + L"@";
    }
    out += std::to_wstring(t.integer1) + L"@" + std::to_wstring(t.integer2) + L":";
  }
  return out;
}

std::wstring FormatCountedPairs(const WidePairs& pairs) {
  std::wstring out = std::to_wstring(pairs.size()) + L"\n";
  // EMPTYSTRING stands for an empty value, because a blank line would be dropped on reading and
  // shift every later key and value.
  for (const auto& [key, value] : pairs) out += key + L"\n" + (value.empty() ? L"EMPTYSTRING" : value) + L"\n";
  return out;
}

std::wstring FormatServerFacts(const WidePairs& facts) {
  std::wstring out;
  // Value before key, the order ParseServerFacts reads.
  for (const auto& [key, value] : facts) out += value + L":" + key + L"\n";
  return out;
}

std::wstring FormatServerFeatures(const WidePairs& features) {
  std::wstring out;
  for (const auto& [key, value] : features) out += key + L"=" + value + L"\n";
  return out;
}

std::wstring FormatCountedStrings(const std::vector<std::wstring>& strings) {
  std::wstring out = std::to_wstring(strings.size()) + L"\n";
  // Empty strings become blank lines, which are read back only by ParseCountedStrings with
  // keepEmpty.
  for (const std::wstring& s : strings) out += s + L"\n";
  return out;
}

std::wstring FormatPresetData(std::wstring_view name, const PresetGroups& groups) {
  std::wstring out = std::wstring(name) + L"\n";
  auto group = [&](const wchar_t* header, const std::optional<std::vector<std::wstring>>& lines) {
    if (!lines) return;
    // A group that is present but empty is written with count 0, which ParsePresetData does not
    // assign, so it reads back as absent.
    out += std::wstring(header) + L"=" + std::to_wstring(lines->size()) + L"\n";
    for (const std::wstring& l : *lines) out += l + L"\n";
  };
  group(L"JPKeyValues", groups.jp);
  group(L"ImposeKeyValues", groups.impose);
  group(L"PresetKeyValues", groups.preset);
  return out;
}

std::wstring XmlAttributeValue(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    // Each character is looked at once, so an '&' produced by an escape is never escaped again.
    switch (c) {
      case L'&': out += L"&amp;"; break;
      case L'<': out += L"&lt;"; break;
      case L'>': out += L"&gt;"; break;
      case L'"': out += L"&quot;"; break;
      case L'\'': out += L"&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::wstring FormatBidiDataHeader(std::wstring_view languageCode, std::wstring_view ppdLocation,
                                  std::wstring_view serverAddress) {
  // Only the three values vary; the encoding, ControlScope and username attributes are fixed text.
  return L"<?xml version=\"1.0\" encoding=\"UTF8\"?>\n <SMDData>\n <Configuration locale=\"" +
         XmlAttributeValue(languageCode) + L"\" encoding=\"UTF8\" ppdLocation0=\"" + XmlAttributeValue(ppdLocation) +
         L"\" server=\"" + XmlAttributeValue(serverAddress) + L"\" ControlScope=\"Driver\" username=\"admin\" /> \n";
}

std::wstring WithPPDLocation(std::wstring_view description, std::wstring_view ppdLocation) {
  static constexpr std::wstring_view kAttribute = L"ppdLocation0=\"";
  std::wstring out(description);
  // Only the first Configuration element is looked at.
  const std::size_t configuration = out.find(L"<Configuration");
  if (configuration == std::wstring::npos) return out;
  const std::size_t closing = out.find(L'>', configuration);
  const std::size_t at = out.find(kAttribute, configuration);
  // The attribute must lie inside that element's tag, before its first '>'. When there is no '>'
  // at all, any later occurrence is taken.
  if (at == std::wstring::npos || (closing != std::wstring::npos && at > closing)) return out;
  const std::size_t value = at + kAttribute.size();
  const std::size_t quote = out.find(L'"', value);
  if (quote == std::wstring::npos) return out;
  // Replaces only the text between the opening quote and the next quote, so
  // ppdLocation0="/old.ppd" with "/new.ppd" becomes ppdLocation0="/new.ppd" and the rest of the
  // document is left as it was.
  out.replace(value, quote - value, XmlAttributeValue(ppdLocation));
  return out;
}

// Bytes past the last whole character are dropped: 10 bytes with a 4-byte wchar_t give 2
// characters. memcpy copies without needing the bytes to be aligned for wchar_t.
std::wstring SectionBytesToWide(std::string_view bytes) {
  std::wstring out(bytes.size() / sizeof(wchar_t), L'\0');
  // An empty view may have no data pointer at all.
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(wchar_t));
  return out;
}

std::string WideToSectionBytes(std::wstring_view text) {
  // The inverse of SectionBytesToWide: the characters' raw bytes in host order, sizeof(wchar_t)
  // bytes per character.
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

}  // namespace orlix
