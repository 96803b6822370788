/*
 * Loads the icon lookup table and answers icon queries. Load reads the file into memory and hands
 * the text to LoadText. LoadText splits it into lines, cuts each line to size, strips its line end
 * and passes it to AddLine, which parses comma-separated fields into an IconEntry. GetIconPath
 * searches the entries in file order.
 */
#include "customize/icon_table.h"

#include <fstream>
#include <sstream>

namespace orlix {

namespace {

// No quoting. Empty fields are kept, so "a,,b" gives "a", "" and "b".
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
}

// Cuts by bytes, so a multibyte UTF-8 character at the limit can be split.
std::string Bounded(std::string_view text, size_t bytes) {
  return std::string(text.substr(0, bytes));
}

}  // namespace

std::size_t IconTable::Load(const std::string& resourceFolder) {
  entries_.clear();
  std::string folder = resourceFolder;
  // "res" and "res/" both lead to "res/icons/lookup.csv".
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::ifstream in(folder + "icons/lookup.csv", std::ios::binary);
  if (!in) return 0;
  std::ostringstream text;
  text << in.rdbuf();
  return LoadText(text.str());
}

std::size_t IconTable::LoadText(std::string_view text) {
  entries_.clear();
  size_t start = 0;
  // Reading stops once kMaxEntries entries exist. Rejected lines do not count toward the limit.
  while (start < text.size() && entries_.size() < kMaxEntries) {
    size_t end = text.find('\n', start);
    std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? text.size() : end + 1;
    if (line.size() > kMaxLine) line = line.substr(0, kMaxLine);
    // The line end goes, whichever form it has (and the last line may have none).
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    AddLine(line);
  }
  return entries_.size();
}

void IconTable::AddLine(std::string_view line) {
  std::vector<std::string_view> fields = SplitFields(line);
  // Field 0 is ignored. A third field containing "icons" is the path, with an empty selection that
  // matches anything: "x,Duplex,icons/d.png". Otherwise it is the selection and the fourth field
  // is the path: "x,Duplex,True,icons/on.png".
  if (fields.size() < 3) return;
  IconEntry entry;
  entry.keyword = Bounded(fields[1], kKeywordBytes);
  if (fields[2].find("icons") != std::string_view::npos) {
    entry.path = Bounded(fields[2], kPathBytes);
  } else {
    if (fields.size() < 4) return;
    entry.selection = Bounded(fields[2], kSelectionBytes);
    entry.path = Bounded(fields[3], kPathBytes);
  }
  // Rows whose path lacks "png" are dropped.
  if (entry.path.find("png") == std::string::npos) return;
  entries_.push_back(std::move(entry));
}

std::string IconTable::GetIconPath(std::string_view keyword, std::string_view selection) const {
  if (!keyword.empty() && keyword.front() == '*') keyword.remove_prefix(1);
  for (const IconEntry& e : entries_) {
    // The first match wins, so a match-any row placed above specific rows for the same keyword
    // hides them.
    if (e.keyword == keyword && (e.selection.empty() || e.selection == selection)) return e.path;
  }
  return "";
}

}  // namespace orlix
