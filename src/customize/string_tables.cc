/*
 * Parses .strings text into one process-wide map and answers text lookups from it, falling back to
 * the English default given with each key. Each entry is keyed by table name and key joined by a
 * NUL. Loading adds to the map or overwrites entries already there, and ClearStringTables empties
 * it.
 */
#include "customize/string_tables.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace orlix {

namespace {

// One process-wide set of tables, read on the main thread before any view.
std::map<std::string, std::string, std::less<>>& Tables() {
  static std::map<std::string, std::string, std::less<>> tables;
  return tables;
}

std::string TableKey(std::string_view table, std::string_view key) {
  std::string k(table);
  // The NUL keeps the pair ("a", "bc") apart from ("ab", "c") as long as table names hold no NUL.
  k += '\0';
  k += key;
  return k;
}

// Reads a quoted string starting at text[pos] == '"'; pos ends after it.
bool ReadQuoted(std::string_view text, size_t& pos, std::string* out) {
  if (pos >= text.size() || text[pos] != '"') return false;
  out->clear();
  for (++pos; pos < text.size(); ++pos) {
    char c = text[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c == '\\' && pos + 1 < text.size()) {
      char e = text[++pos];
      out->push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
    } else {
      out->push_back(c);
    }
  }
  // A quote that is never closed fails, and the whole line is skipped.
  return false;
}

void SkipBlanks(std::string_view text, size_t& pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
}

}  // namespace

std::string StringTableText(std::string_view table, std::string_view key,
                          std::string_view englishDefault) {
  auto it = Tables().find(TableKey(table, key));
  return it != Tables().end() ? it->second : std::string(englishDefault);
}

int LoadStringTable(std::string_view table, std::string_view text) {
  int count = 0;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    std::string_view l = line;
    size_t pos = 0;
    SkipBlanks(l, pos);
    std::string key, value;
    if (!ReadQuoted(l, pos, &key)) continue;
    SkipBlanks(l, pos);
    // The trailing ';' is not checked; anything after the value is ignored.
    if (pos >= l.size() || l[pos] != '=') continue;
    ++pos;
    SkipBlanks(l, pos);
    if (!ReadQuoted(l, pos, &value)) continue;
    // A repeated key overwrites the earlier text but still counts, so the answer counts lines
    // read, not distinct keys.
    Tables()[TableKey(table, key)] = value;
    ++count;
  }
  return count;
}

int LoadStringTables(const std::string& folder) {
  int count = 0;
  std::error_code ec;
  // Errors go to ec, so a missing folder yields zero instead of an exception; the table is the
  // file stem, as in "Localizable.strings" giving "Localizable".
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec) || entry.path().extension() != ".strings") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    count += LoadStringTable(entry.path().stem().string(), text.str());
  }
  return count;
}

void ClearStringTables() { Tables().clear(); }

}  // namespace orlix
