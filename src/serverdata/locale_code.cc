// The server language code from the user's preferred language.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "serverdata/jp_conversation.h"

namespace {

// Uppercases byte by byte with std::toupper; the cast to unsigned char keeps bytes above 0x7F from
// reaching toupper as negative values.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) { return Upper(a) == Upper(b); }

// Splits on both '-' and '_' and drops empty pieces, so "zh__TW-" gives {"zh", "TW"} and an empty
// tag gives no parts. Letting start reach tag.size() keeps the last piece; start = end + 1 then
// passes the size and ends the loop.
std::vector<std::string_view> SplitTag(std::string_view tag) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= tag.size()) {
    std::size_t end = tag.find_first_of("-_", start);
    if (end == std::string_view::npos) end = tag.size();
    if (end > start) parts.push_back(tag.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool IsAlpha(std::string_view text) {
  for (char c : text) {
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  }
  // Empty text is not alphabetic.
  return !text.empty();
}

}  // namespace

// Only the first subtag counts, except for Chinese. There the first four-letter alphabetic subtag
// is kept, or else the first two- or three-character one. So "zh_Hant_TW" becomes "ZH-HANT" and
// matches "zh-Hant", giving "zh_TW". "zh-TW" becomes "ZH-TW", which no row matches.
std::optional<std::string> ServerLanguageCodeFor(std::string_view languageTag) {
  std::vector<std::string_view> parts = SplitTag(languageTag);
  if (parts.empty()) return std::nullopt;
  std::string code = Upper(parts[0]);
  if (code == "ZH") {
    std::string_view script, country;
    for (std::size_t i = 1; i < parts.size(); ++i) {
      if (parts[i].size() == 4 && IsAlpha(parts[i]) && script.empty()) script = parts[i];
      else if ((parts[i].size() == 2 || parts[i].size() == 3) && country.empty()) country = parts[i];
    }
    if (!script.empty()) code += "-" + Upper(script);
    else if (!country.empty()) code += "-" + Upper(country);
  }
  // Rows are tried in order and compared ignoring case; several languages share a code, such as nb
  // and nn giving "no", and ca giving "es".
  static constexpr struct {
    const char* language;
    const char* code;
  } kRows[] = {{"en", "en"},   {"ko", "ko_KR"},      {"ja", "ja"},      {"fr", "fr"},    {"de", "de"},
               {"sv", "sv"},   {"nl", "nl"},         {"zh-Hans", "zh_CN"}, {"zh-Hant", "zh_TW"},
               {"tr", "tr"},   {"es", "es"},         {"fi", "fi"},      {"no", "no"},    {"nb", "no"},
               {"nn", "no"},   {"ru", "ru"},         {"pt-BR", "pt"},   {"it", "it"},    {"da", "da"},
               {"pl", "pl"},   {"cs", "cs_CZ"},      {"pt", "pt"},      {"wa", "fr"},    {"ca", "es"}};
  for (const auto& row : kRows) {
    if (EqualsIgnoringCase(code, row.language)) return std::string(row.code);
  }
  return std::nullopt;
}

// Any tag without a server code, including an empty one, gives "en".
std::string LocaleCodeForLanguage(std::string_view languageTag) {
  return ServerLanguageCodeFor(languageTag).value_or("en");
}

namespace {

// "de_CH.UTF-8" gives "de-CH", "zh_TW" gives "zh-Hant-TW"; C and POSIX give "en".
std::string TagOfLocaleName(std::string_view locale) {
  // Cuts the codeset and modifier, so "de_CH.UTF-8@euro" leaves "de_CH".
  std::string_view base = locale.substr(0, locale.find_first_of(".@"));
  if (base.empty() || base == "C" || base == "POSIX") return "en";
  std::vector<std::string_view> parts = SplitTag(base);
  // A name of separators only, such as "_", has no parts and gives "en".
  std::string tag(parts.empty() ? std::string_view("en") : parts[0]);
  bool hasScript = false;
  for (std::size_t i = 1; i < parts.size(); ++i) hasScript = hasScript || parts[i].size() == 4;
  // The country is the last part, uppercased, and only when there is more than one part.
  std::string country = parts.size() > 1 ? Upper(parts.back()) : std::string();
  // Locale names carry no script; the preferred-language lists that the
  // language table was written for always name it for Chinese.
  if (Upper(tag) == "ZH" && !hasScript) {
    // "zh_HK" gives "zh-Hant-HK", "zh_CN" gives "zh-Hans-CN", and a bare "zh" gives "zh-Hans".
    bool traditional = country == "TW" || country == "HK" || country == "MO";
    tag += traditional ? "-Hant" : "-Hans";
  }
  // The remaining parts follow in their original case, joined with '-'.
  for (std::size_t i = 1; i < parts.size(); ++i) tag += "-" + std::string(parts[i]);
  return tag;
}

}  // namespace

// LANGUAGE is a colon list with empty entries skipped, so "fr::de_CH" gives {"fr", "de-CH"}. The
// list always holds at least one tag, which PreferredLanguageTag relies on.
std::vector<std::string> PreferredLanguageTags() {
  std::vector<std::string> tags;
  if (const char* languages = std::getenv("LANGUAGE"); languages != nullptr) {
    std::string_view list(languages);
    while (!list.empty()) {
      std::size_t end = list.find(':');
      std::string_view entry = list.substr(0, end);
      if (!entry.empty()) tags.push_back(TagOfLocaleName(entry));
      list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    }
  }
  // A LANGUAGE of colons alone also falls back to the first non-empty of LC_ALL, LC_MESSAGES and
  // LANG; with none set, the empty name gives "en".
  if (tags.empty()) {
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
        locale = value;
        break;
      }
    }
    tags.push_back(TagOfLocaleName(locale));
  }
  return tags;
}

std::string PreferredLanguageTag() { return PreferredLanguageTags().front(); }

// The first preferred tag that has a server code wins, so LANGUAGE="eo:de" gives "de".
std::string PanelLanguageTag() {
  for (const std::string& tag : PreferredLanguageTags()) {
    if (ServerLanguageCodeFor(tag)) return tag;
  }
  return "en";
}

void getCurrentLocaleCode() {
  std::string code = LocaleCodeForLanguage(PanelLanguageTag());
  // strncpy leaves no terminator when the code fills the buffer, hence the explicit one; longer
  // codes are cut to the buffer size minus one.
  std::strncpy(gServerLanguage, code.c_str(), sizeof gServerLanguage - 1);
  gServerLanguage[sizeof gServerLanguage - 1] = '\0';
}
