/*
 * Finds localized texts. Table reads one language's .strings file from a bundle, parses it with
 * ParseStringsTable and caches the result under bundle, language and table. LookupLocalizedString
 * tries the preferred language folders in order and returns the first hit, and Localized applies
 * that to the installed bundle with the caller's fallback. Changing the languages clears the
 * cache.
 */
#include "panel/string_tables.h"

#include <fstream>
#include <sstream>

#include "panel/pde_bundle.h"
#include "serverdata/jp_conversation.h"

namespace orlix {
namespace {

std::vector<std::string>& Languages() {
  // Computed once, on the first call, from PanelLanguageTag. SetPreferredLanguages replaces it
  // after that.
  static std::vector<std::string> languages = TableLanguagesFor(PanelLanguageTag());
  return languages;
}

// Tables read so far, by "<bundle>|<language>|<table>"; a missing file is
// kept as an empty table so it is not looked for again.
std::map<std::string, std::map<std::string, std::string>>& Cache() {
  static std::map<std::string, std::map<std::string, std::string>> cache;
  return cache;
}

// Reads a quoted string starting at text[pos] == '"'; pos ends after it.
bool ReadQuoted(std::string_view text, std::size_t& pos, std::string& out) {
  if (pos >= text.size() || text[pos] != '"') return false;
  ++pos;
  out.clear();
  while (pos < text.size()) {
    char c = text[pos++];
    if (c == '"') return true;
    if (c == '\\' && pos < text.size()) {
      char e = text[pos++];
      // An escaped n or t becomes a newline or a tab, and any other escaped character stands for
      // itself, so an escaped quote or backslash gives that character.
      out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
    } else {
      out += c;
    }
  }
  // Reaching the end of the text without a closing quote fails.
  return false;
}

void SkipBlanksAndComments(std::string_view text, std::size_t& pos) {
  while (pos < text.size()) {
    char c = text[pos];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++pos;
    } else if (text.substr(pos, 2) == "/*") {
      std::size_t end = text.find("*/", pos + 2);
      // An unclosed block comment runs to the end of the text.
      pos = end == std::string_view::npos ? text.size() : end + 2;
    } else if (text.substr(pos, 2) == "//") {
      std::size_t end = text.find('\n', pos);
      pos = end == std::string_view::npos ? text.size() : end + 1;
    } else {
      return;
    }
  }
}

const std::map<std::string, std::string>& Table(const std::string& bundle, const std::string& language,
                                                const std::string& table) {
  std::string id = bundle + "|" + language + "|" + table;
  auto it = Cache().find(id);
  if (it != Cache().end()) return it->second;
  std::map<std::string, std::string> entries;
  std::ifstream in(bundle + "/Contents/Resources/" + language + ".lproj/" + table + ".strings",
                   std::ios::binary);
  if (in) {
    std::stringstream buffer;
    buffer << in.rdbuf();
    entries = ParseStringsTable(buffer.str());
  }
  // std::map keeps references stable across inserts, so the returned table stays valid until
  // ClearStringTableCache.
  return Cache().emplace(id, std::move(entries)).first->second;
}

}  // namespace

std::string StringTableFolderFor(std::string_view languageTag) {
  // By the server language code, so that the panel speaks the language it
  // asks the print server for.
  static constexpr struct {
    const char* code;
    const char* folder;
  } kFolders[] = {{"en", "en"}, {"ko_KR", "ko"}, {"ja", "ja"},       {"fr", "fr"},       {"de", "de"},
                  {"sv", "sv"}, {"nl", "nl"},    {"zh_CN", "zh-Hans"}, {"zh_TW", "zh-Hant"}, {"tr", "tr"},
                  {"es", "es"}, {"fi", "fi"},    {"no", "nb"},       {"ru", "ru"},       {"pt", "pt"},
                  {"it", "it"}, {"da", "da"},    {"pl", "pl"},       {"cs_CZ", "cs"}};
  // The tag is first turned into a server language code, then the code into a folder. A code
  // without a row gives an empty folder, and the server code "no" maps to the folder "nb".
  std::optional<std::string> code = ServerLanguageCodeFor(languageTag);
  if (!code) return {};
  for (const auto& row : kFolders) {
    if (*code == row.code) return row.folder;
  }
  return {};
}

std::vector<std::string> TableLanguagesFor(std::string_view languageTag) {
  std::vector<std::string> folders;
  std::string folder = StringTableFolderFor(languageTag);
  // English is added once, at the end. A tag mapping to "de" gives {"de", "en"}, while "en" or an
  // unknown language gives just {"en"}.
  if (!folder.empty() && folder != "en") folders.push_back(folder);
  folders.push_back("en");
  return folders;
}

const std::vector<std::string>& PreferredLanguages() { return Languages(); }

void SetPreferredLanguages(std::vector<std::string> languages) {
  Languages() = std::move(languages);
  // The cached tables were read for the old folders, so they are dropped.
  ClearStringTableCache();
}

std::map<std::string, std::string> ParseStringsTable(std::string_view text) {
  std::map<std::string, std::string> entries;
  std::size_t pos = 0;
  while (true) {
    SkipBlanksAndComments(text, pos);
    if (pos >= text.size()) break;
    std::string key, value;
    // A line such as "a" "b"; fails at the missing = and the rest of it is dropped, and parsing
    // resumes on the next line.
    bool ok = ReadQuoted(text, pos, key);
    if (ok) {
      SkipBlanksAndComments(text, pos);
      ok = pos < text.size() && text[pos] == '=';
      if (ok) {
        ++pos;
        SkipBlanksAndComments(text, pos);
        ok = ReadQuoted(text, pos, value);
      }
    }
    if (ok) {
      SkipBlanksAndComments(text, pos);
      // The closing semicolon is optional. For a duplicate key, emplace keeps the first text.
      if (pos < text.size() && text[pos] == ';') ++pos;
      entries.emplace(std::move(key), std::move(value));
      continue;
    }
    // Malformed: drop the rest of the line.
    std::size_t end = text.find('\n', pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
  }
  return entries;
}

std::optional<std::string> LookupLocalizedString(const std::string& bundlePath, std::string_view table,
                                                 std::string_view key) {
  std::string name = table.empty() ? std::string("Localizable") : std::string(table);
  for (const std::string& language : Languages()) {
    const auto& entries = Table(bundlePath, language, name);
    auto it = entries.find(std::string(key));
    // The first language folder that holds the key wins, so the user's language comes before
    // English.
    if (it != entries.end()) return it->second;
  }
  return std::nullopt;
}

LocalizedText Localized(std::string_view table, std::string_view key, std::string_view fallback) {
  LocalizedText text{std::string(table), std::string(key), std::string(fallback)};
  // When no folder has the key the text stays the fallback, and table and key are still passed on
  // for the view.
  if (auto found = LookupLocalizedString(PDEBundlePath(), table, key)) text.text = *found;
  return text;
}

void ClearStringTableCache() { Cache().clear(); }

}  // namespace orlix
