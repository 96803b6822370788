// The string tables the panel and its dialogs take their texts from: by
// table ("BidiStrings", "Localizable") and key, with the English default
// beside each key in the code. A translation folder may override them.
#pragma once

#include <string>
#include <string_view>

namespace orlix {

// The text of `key` in `table`: the loaded translation when there is one,
// else `englishDefault`.
std::string StringTableText(std::string_view table, std::string_view key,
                          std::string_view englishDefault);

// Loads "<folder>/<table>.strings" for every table found there. Lines have
// the form  "KEY" = "text";  with \" \\ \n escapes; comments (/* */, //) and
// other lines are skipped. Answers the number of texts read.
int LoadStringTables(const std::string& folder);
// Reads one table's text (tests); answers the number of texts read.
int LoadStringTable(std::string_view table, std::string_view text);
// Forgets every loaded translation.
void ClearStringTables();

}  // namespace orlix
