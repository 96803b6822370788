// The bundle's string tables: user-visible texts by table and key.
//
// A table is "Contents/Resources/<language>.lproj/<table>.strings" of the
// bundle, lines of the form  "key" = "text";  (UTF-8, \" \\ \n escapes,
// /* */ and // comments). The empty table name is the default table,
// "Localizable". A missing table or key gives the English default the
// caller passes, so the panel always has a text to show.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "panel/panel_view.h"

namespace orlix {

// The languages tried in order (default: "en").
const std::vector<std::string>& PreferredLanguages();
void SetPreferredLanguages(std::vector<std::string> languages);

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
