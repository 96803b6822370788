// Secret detection and masking for the DMT diagnostics.
#include "serverdata/dmt_secrets.h"

#include <algorithm>

#include "serverdata/wide_text.h"

namespace orlix {

// When `known` is given, only its verdict counts and the name check is not used; either way the
// wide key is converted to UTF-8 first.
bool IsSecretOverrideKey(std::wstring_view key, const SecretKeys* known) {
  const std::string narrow = WideToUtf8(key);
  return known != nullptr ? known->IsSecret(narrow) : IsSecretKeyName(narrow);
}

// Each element runs to the next '>', or to the end of the text when none follows; a value at
// element offset 20..24 in an element at 10 gives the span {30, 34}.
std::vector<TextSpan> FindSecretValues(std::wstring_view text, const SecretKeys* known) {
  std::vector<TextSpan> spans;
  for (std::size_t at = text.find(L"<KAVPPD"); at != std::wstring_view::npos;
       at = text.find(L"<KAVPPD", at + 1)) {
    std::size_t close = text.find(L'>', at);
    std::wstring_view element = text.substr(at, close == std::wstring_view::npos ? close : close - at);
    std::size_t key_at = element.find(L"key=\"");
    if (key_at == std::wstring_view::npos) continue;
    key_at += 5;
    std::wstring_view key = element.substr(key_at, element.find(L'"', key_at) - key_at);
    if (!IsSecretOverrideKey(key, known)) continue;
    // Every occurrence of either attribute in the element is marked, not just the first; a value
    // without a closing quote runs to the element's end.
    for (std::wstring_view attribute : {L"default=\"", L"value=\""}) {
      for (std::size_t a = element.find(attribute); a != std::wstring_view::npos;
           a = element.find(attribute, a + 1)) {
        std::size_t begin = a + attribute.size();
        std::size_t end = element.find(L'"', begin);
        if (end == std::wstring_view::npos) end = element.size();
        spans.push_back({at + begin, at + end});
      }
    }
  }
  // The spans are sorted by start, so MaskSecretValues can walk them in one pass with a single
  // cursor.
  std::sort(spans.begin(), spans.end(), [](TextSpan a, TextSpan b) { return a.begin < b.begin; });
  return spans;
}

std::string MaskSecretValues(std::wstring_view text, std::size_t begin, std::size_t end,
                             const std::vector<TextSpan>& secrets) {
  end = std::min(end, text.size());
  std::string out;
  std::size_t cursor = begin;
  for (const TextSpan& span : secrets) {
    // Spans wholly outside [cursor, end) are skipped; an overlapping one is masked with its full
    // length even where the range cuts it, and the cursor moves past it, clamped to end.
    if (span.end <= cursor || span.begin >= end) continue;
    std::size_t from = std::max(span.begin, cursor);
    out += WideToUtf8(text.substr(cursor, from - cursor));
    out += MaskedSecret(span.end - span.begin);
    cursor = std::min(span.end, end);
  }
  if (cursor < end) out += WideToUtf8(text.substr(cursor, end - cursor));
  return out;
}

}  // namespace orlix
