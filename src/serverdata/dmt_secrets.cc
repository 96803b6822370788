// Secret detection and masking for the DMT diagnostics.
#include "serverdata/dmt_secrets.h"

#include <algorithm>
#include <cwctype>

#include "serverdata/wide_text.h"

namespace orlix {
namespace {

bool IsLower(wchar_t c) { return c >= L'a' && c <= L'z'; }
bool IsUpper(wchar_t c) { return c >= L'A' && c <= L'Z'; }

// "pin" as a word of the key: at a word start (start of key, after a
// non-letter, or an upper-case P) and not running on in lower case.
bool HasPinWord(std::wstring_view key, std::wstring_view folded) {
  for (std::size_t at = folded.find(L"pin"); at != std::wstring_view::npos;
       at = folded.find(L"pin", at + 1)) {
    bool starts = at == 0 || IsUpper(key[at]) || !(IsLower(key[at - 1]) || IsUpper(key[at - 1]));
    bool ends = at + 3 == key.size() || !IsLower(key[at + 3]);
    if (starts && ends) return true;
  }
  return false;
}

}  // namespace

bool IsSecretOverrideKey(std::wstring_view key) {
  std::wstring folded(key);
  for (wchar_t& c : folded) {
    if (IsUpper(c)) c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  for (std::wstring_view word : {L"password", L"passwd", L"passcode", L"passphrase"}) {
    if (folded.find(word) != std::wstring::npos) return true;
  }
  return HasPinWord(key, folded);
}

std::vector<TextSpan> FindSecretValues(std::wstring_view text) {
  std::vector<TextSpan> spans;
  for (std::size_t at = text.find(L"<KAVPPD"); at != std::wstring_view::npos;
       at = text.find(L"<KAVPPD", at + 1)) {
    std::size_t close = text.find(L'>', at);
    std::wstring_view element = text.substr(at, close == std::wstring_view::npos ? close : close - at);
    std::size_t key_at = element.find(L"key=\"");
    if (key_at == std::wstring_view::npos) continue;
    key_at += 5;
    std::wstring_view key = element.substr(key_at, element.find(L'"', key_at) - key_at);
    if (!IsSecretOverrideKey(key)) continue;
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
  std::sort(spans.begin(), spans.end(), [](TextSpan a, TextSpan b) { return a.begin < b.begin; });
  return spans;
}

std::string MaskSecretValues(std::wstring_view text, std::size_t begin, std::size_t end,
                             const std::vector<TextSpan>& secrets) {
  end = std::min(end, text.size());
  std::string out;
  std::size_t cursor = begin;
  for (const TextSpan& span : secrets) {
    if (span.end <= cursor || span.begin >= end) continue;
    std::size_t from = std::max(span.begin, cursor);
    out += WideToUtf8(text.substr(cursor, from - cursor));
    out += "(length " + std::to_string(span.end - span.begin) + ")";
    cursor = std::min(span.end, end);
  }
  if (cursor < end) out += WideToUtf8(text.substr(cursor, end - cursor));
  return out;
}

}  // namespace orlix
