// CUtil: text scanning of the override document and the three readers.
#include "serverdata/cutil_xml.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "serverdata/diagnostics.h"
#include "serverdata/dmt_secrets.h"
#include "serverdata/wide_text.h"

namespace {

// Markers match only as exact wide text, so extra spaces or another attribute order inside the
// category tag keep it from being found.
constexpr std::wstring_view kCategoryStart = L"<Category name=\"UI-Modification\">";
constexpr std::wstring_view kCategoryEnd = L"</Category>";
constexpr std::wstring_view kElement = L"<KAVPPD";
constexpr std::wstring_view kKeyAttribute = L"key=\"";
constexpr std::wstring_view kQuote = L"\"";
constexpr std::wstring_view kLineEnd = L"\n";

// One row per kind: ReadKind treats the three kinds alike and differs only in these section
// markers, the value attribute name and the diagnostic prefixes.
struct OverrideKind {
  std::wstring_view section_start;
  std::wstring_view section_end;
  std::wstring_view value_attribute;
  const char* section_diagnostic;  // each takes the text that follows " ="
  const char* line_diagnostic;
  const char* key_diagnostic;      // "%d" is the entry number
  const char* value_diagnostic;
};

constexpr OverrideKind kControls{L"<Controls>", L"</Controls>", L"default=\"",
                                 "DMT Control data =", "DMT Line data =",
                                 "DMT Control Key%d =", "DMT Control Value%d ="};
constexpr OverrideKind kLocked{L"<Lock>", L"</Lock>", L"value=\"",
                               "DMT Locked data =", "DMT Locked Line data =",
                               "DMT Locked Key%d =", "DMT Locked Value%d ="};
constexpr OverrideKind kHidden{L"<Show>", L"</Show>", L"value=\"",
                               "DMT Hidden data =", "DMT Hidden Line data =",
                               "DMT Hidden Key%d =", "DMT Hidden Value%d ="};

// Offsets into the searched text; `end` is where the end marker starts, so the marker itself lies
// outside the range.
struct Range {
  std::size_t begin;
  std::size_t end;
};

// From the first `start` to the first `end` after it. (An end marker is
// looked for after the start, so an earlier element's end cannot cut the
// range short or turn it inside out.)
std::optional<Range> FindNode(std::wstring_view start, std::wstring_view end, std::wstring_view text) {
  std::size_t begin = text.find(start);
  if (begin == std::wstring_view::npos) return std::nullopt;
  std::size_t finish = text.find(end, begin + start.size());
  if (finish == std::wstring_view::npos) return std::nullopt;
  return Range{begin, finish};
}

// Example: with open key=" and close " on <KAVPPD key="Duplex" value="On"/> the result is Duplex;
// it is empty when close follows open at once.
std::optional<std::wstring_view> Between(std::wstring_view open, std::wstring_view close,
                                         std::wstring_view text) {
  std::size_t at = text.find(open);
  if (at == std::wstring_view::npos) return std::nullopt;
  at += open.size();
  std::size_t finish = text.find(close, at);
  if (finish == std::wstring_view::npos) return std::nullopt;
  return text.substr(at, finish - at);
}

// Example: "DMT Control Key%d =" with 3 gives "DMT Control Key3 ="; snprintf cuts longer results
// at 63 characters.
std::string Numbered(const char* format, int number) {
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, format, number);
  return prefix;
}

bool ReadKind(const OverrideKind& kind, std::wstring_view document, CUtil::OverrideMap& map,
              const orlix::SecretKeys* known) {
  // Only the first UI-Modification category is searched, and its text stops before </Category>;
  // the secret spans below are offsets within that text.
  std::optional<Range> category = FindNode(kCategoryStart, kCategoryEnd, document);
  // The result follows the map, so entries the caller put in before still make it true.
  if (!category) return !map.empty();
  std::wstring_view text = document.substr(category->begin, category->end - category->begin);
  std::vector<orlix::TextSpan> secrets = orlix::FindSecretValues(text, known);
  auto masked = [&](std::size_t begin, std::size_t end) {
    return orlix::MaskSecretValues(text, begin, end, secrets);
  };
  // Each diagnostic line that copies document text goes through `masked`, so secret values appear
  // only as their length.
  orlix::WriteDiagnostic("DMT XML data =" + masked(0, text.size()) + "\n");

  std::optional<Range> section = FindNode(kind.section_start, kind.section_end, text);
  if (!section) return !map.empty();
  orlix::WriteDiagnostic(kind.section_diagnostic + masked(section->begin, section->end) + "\n");

  // Lines are cut at the section's end marker and read from the section start marker onward, so
  // text on the same line as the end marker is seen only up to that marker.
  std::wstring_view body = text.substr(0, section->end);
  int entry = 0;
  std::size_t position = section->begin;
  for (std::size_t next = 0;; position = next) {
    std::size_t line_end = body.find(kLineEnd, position);
    if (line_end == std::wstring_view::npos) break;  // a last line without "\n" is not read
    next = line_end + kLineEnd.size();
    orlix::WriteDiagnostic(kind.line_diagnostic + masked(position, next) + "\n");

    std::wstring_view line = body.substr(position, next - position);
    // Lines without the element, such as the section start line, are logged and then skipped.
    if (line.find(kElement) == std::wstring_view::npos) continue;
    std::optional<std::wstring_view> key = Between(kKeyAttribute, kQuote, line);
    std::optional<std::wstring_view> value = Between(kind.value_attribute, kQuote, line);
    // A line missing either attribute is skipped and takes no entry number, so the numbers in the
    // key and value diagnostics stay consecutive.
    if (!key || !value) continue;

    orlix::WriteDiagnostic(Numbered(kind.key_diagnostic, entry) + orlix::WideToUtf8(*key) + "\n");
    // The line's first key and first value need not belong to one element:
    // a value inside a secret element's attribute stays hidden whatever key
    // it is read with.
    const std::size_t value_at = static_cast<std::size_t>(value->data() - text.data());
    bool secret = orlix::IsSecretOverrideKey(*key, known);
    for (const orlix::TextSpan& span : secrets) {
      // Overlap test: a value at 40 with size 4 covers [40, 44); a span {42, 50} overlaps because
      // 42 < 44 and 40 < 50.
      secret |= span.begin < value_at + value->size() && value_at < span.end;
    }
    std::string shown = secret ? orlix::MaskedSecret(value->size()) : orlix::WideToUtf8(*value);
    orlix::WriteDiagnostic(Numbered(kind.value_diagnostic, entry) + shown + "\n");
    ++entry;
    map.emplace(std::wstring(*key), std::wstring(*value));  // an existing key keeps its value
  }
  return !map.empty();
}

}  // namespace

bool CUtil::GetControlKeyValFromDMTXmlData(std::wstring_view document, OverrideMap& map,
                                         const orlix::SecretKeys* secrets) {
  return ReadKind(kControls, document, map, secrets);
}

bool CUtil::GetLockedKeyValFromDMTXmlData(std::wstring_view document, OverrideMap& map,
                                         const orlix::SecretKeys* secrets) {
  return ReadKind(kLocked, document, map, secrets);
}

bool CUtil::GetHiddenKeyValFromDMTXmlData(std::wstring_view document, OverrideMap& map,
                                         const orlix::SecretKeys* secrets) {
  return ReadKind(kHidden, document, map, secrets);
}

bool CUtil::GetNodeDataFromXMLData(std::wstring_view start, std::wstring_view end,
                                   std::wstring_view text, std::wstring& out) {
  // This is the same search the readers use for the category and section; `out` is left unchanged
  // when it fails.
  std::optional<Range> range = FindNode(start, end, text);
  if (!range) return false;
  out.assign(text.substr(range->begin, range->end - range->begin));
  return true;
}

bool CUtil::GetKeyFromXMLData(std::wstring_view open, std::wstring_view close,
                              std::wstring_view text, std::wstring& out) {
  std::optional<std::wstring_view> found = Between(open, close, text);
  if (!found) return false;
  out.assign(*found);
  return true;
}

bool CUtil::GetValueFromXMLData(std::wstring_view open, std::wstring_view close,
                                std::wstring_view text, std::wstring& out) {
  // This is the same lookup as GetKeyFromXMLData; the two names differ only for their callers.
  return GetKeyFromXMLData(open, close, text, out);
}

bool CUtil::GetNextLineFromXMLData(std::size_t position, std::wstring_view delimiter,
                                   std::wstring_view text, std::wstring& line, std::size_t& next) {
  // An empty delimiter would match at `position` each time and never advance a caller's loop; a
  // position equal to the size falls through to a failed find.
  if (position > text.size() || delimiter.empty()) return false;
  std::size_t at = text.find(delimiter, position);
  if (at == std::wstring_view::npos) return false;
  next = at + delimiter.size();
  line.assign(text.substr(position, next - position));
  return true;
}
