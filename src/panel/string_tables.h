// The bundle's string tables: user-visible texts by table and key.
//
// A table is "Contents/Resources/<language>.lproj/<table>.strings" of the
// bundle, lines of the form  "key" = "text";  (UTF-8, \" \\ \n escapes,
// /* */ and // comments). The empty table name is the default table,
// "Localizable". A key missing from the user's language is taken from the
// English table; missing there too, it gives the English default the caller
// passes, so the panel always has a text to show.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "panel/panel_view.h"

namespace orlix {

// The bundle's table folder ("<folder>.lproj") for a language tag such as
// "de-CH", "zh-Hant-TW" or "pt-BR": one folder per language the print
// server speaks; empty for any other language.
std::string StringTableFolderFor(std::string_view languageTag);

// The folders tried in order for the panel's language (PanelLanguageTag),
// English last; read from the environment on first use.
const std::vector<std::string>& PreferredLanguages();
void SetPreferredLanguages(std::vector<std::string> languages);
// The folders tried for the language `languageTag`: its own, then "en".
std::vector<std::string> TableLanguagesFor(std::string_view languageTag);

// Parses the text of a .strings file; malformed lines are skipped.
std::map<std::string, std::string> ParseStringsTable(std::string_view text);

// The text of `key` in `table` of the bundle at `bundlePath`, or nothing.
std::optional<std::string> LookupLocalizedString(const std::string& bundlePath, std::string_view table,
                                                 std::string_view key);

// The text of `key` in `table` of the installed bundle (PDEBundlePath), or
// `fallback`; with table and key for the view.
LocalizedText Localized(std::string_view table, std::string_view key, std::string_view fallback);

// Forgets the tables read so far (after the bundle path or languages changed).
void ClearStringTableCache();

}  // namespace orlix
