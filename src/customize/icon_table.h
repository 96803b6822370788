// IconTable: which icon the quick-access pane shows beside a control, read
// from the lookup file "icons/lookup.csv" in the resource folder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orlix {

struct IconEntry {
  std::string keyword;    // without "*"
  std::string selection;  // empty: any selection
  std::string path;       // relative to the resource folder
};

class IconTable {
 public:
  static constexpr std::size_t kMaxEntries = 999;
  static constexpr std::size_t kMaxLine = 1023;
  static constexpr std::size_t kKeywordBytes = 63;
  static constexpr std::size_t kSelectionBytes = 63;
  static constexpr std::size_t kPathBytes = 127;

  // Reads "<resourceFolder>/icons/lookup.csv"; a missing or unreadable file
  // leaves the table empty. Answers the number of entries.
  std::size_t Load(const std::string& resourceFolder);
  // Reads the table from the file's text (tests, embedded tables).
  std::size_t LoadText(std::string_view text);

  // The icon of (keyword, selection): the path of the first entry whose
  // keyword equals `keyword` (a leading "*" is ignored) and whose selection is
  // empty or equals `selection`; "" when none matches.
  std::string GetIconPath(std::string_view keyword, std::string_view selection) const;

  const std::vector<IconEntry>& Entries() const { return entries_; }

 private:
  void AddLine(std::string_view line);
  std::vector<IconEntry> entries_;
};

}  // namespace orlix
