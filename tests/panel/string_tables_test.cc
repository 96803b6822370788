// The bundle's string tables in every language the panel speaks, and how the
// panel picks the table for the user's language.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/source_bundle.h"
#include "panel/pde_bundle.h"
#include "panel/string_tables.h"
#include "serverdata/jp_conversation.h"
#include "util/iconv_text.h"

namespace orlix::testing {
namespace {

namespace fs = std::filesystem;

using Table = std::map<std::string, std::string>;

// Every language folder must hold both tables; each file test loops over them.
const char* const kTables[] = {"BidiStrings", "Localizable"};

// Reads the bytes unchanged, so UTF-8 and line endings reach the parser as stored; a missing file
// gives an empty string rather than throwing.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Each language has its own "<folder>.lproj" folder under this one.
fs::path Resources() { return fs::path(SourceBundlePath()) / "Contents" / "Resources"; }

// For example, ("de", "Localizable") reads Resources/de.lproj/Localizable.strings.
Table ReadTable(const std::string& folder, const std::string& table) {
  return ParseStringsTable(ReadFile(Resources() / (folder + ".lproj") / (table + ".strings")));
}

// Placeholders a caller fills in (%1, %d, %@, ...), in their order.
std::vector<std::string> Placeholders(const std::string& text) {
  // Matches either a numbered placeholder ("%1") or a printf form with optional flags, width,
  // precision and length, ending in a conversion letter, "@" or "%". For example, "Page %1 of %d"
  // gives {"%1", "%d"}, so a translation must keep both the placeholders and their order.
  static const std::regex placeholder(R"(%(\d+|[-+ #0]*\d*(\.\d+)?(l|ll|h)?[diouxXeEfgGcsp@%]))");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it)
    found.push_back(it->str());
  return found;
}

// The keyboard key a widget text marks with "&" ("&&" is a plain "&").
std::string Mnemonic(const std::string& text) {
  // Stopping one byte before the end keeps text[i + 1] in range; a trailing "&" marks nothing.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    // The width of the marked character comes from its UTF-8 lead byte, so a multi-byte letter is
    // kept whole. For example, "&Ä" has lead byte 0xC3 and yields two bytes.
    std::size_t length = 1;
    unsigned char lead = static_cast<unsigned char>(text[i + 1]);
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    std::string key = text.substr(i + 1, length);
    // Only single-byte keys are lowercased, so "P&rint" and "&Rint" both yield "r".
    if (key.size() == 1) key[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
    return key;
  }
  // With no mark the result is empty; the window test then counts two unmarked texts as sharing
  // the empty key.
  return {};
}

// Every language the print server speaks, as a preferred-language tag.
const char* const kServerLanguages[] = {"en", "ja", "fr", "de", "sv", "nl", "zh-Hans", "zh-Hant", "tr", "es",
                                        "ko", "fi", "nb", "ru", "pt", "it", "da", "pl", "cs"};

// English is left out because the tests use it as the reference that the other folders are
// compared against.
std::vector<std::string> TranslatedFolders() {
  std::vector<std::string> folders;
  for (const char* tag : kServerLanguages) {
    std::string folder = StringTableFolderFor(tag);
    if (folder != "en") folders.push_back(folder);
  }
  return folders;
}

TEST(StringTableFiles, OneFolderPerServerLanguage) {
  std::set<std::string> folders;
  for (const char* tag : kServerLanguages) {
    std::string folder = StringTableFolderFor(tag);
    ASSERT_FALSE(folder.empty()) << tag;
    // insert reports false when an earlier tag already mapped to this folder.
    EXPECT_TRUE(folders.insert(folder).second) << tag << " shares the folder " << folder;
    for (const char* table : kTables)
      EXPECT_TRUE(fs::is_regular_file(Resources() / (folder + ".lproj") / (std::string(table) + ".strings")))
          << folder << ".lproj/" << table;
  }
  // This also fails if any two tags collapsed into one folder.
  EXPECT_EQ(folders.size(), std::size(kServerLanguages));
}

TEST(StringTableFiles, EveryLineOfEveryTableParses) {
  // A line the parser drops would silently fall back to English.
  for (const auto& entry : fs::directory_iterator(Resources())) {
    if (entry.path().extension() != ".lproj") continue;
    for (const char* table : kTables) {
      // Counts every line that starts with a quote as one entry and expects the parser to return
      // as many. Because the parser returns a map, a duplicated key also makes the counts differ.
      std::string text = ReadFile(entry.path() / (std::string(table) + ".strings"));
      std::size_t entries = 0;
      std::istringstream lines(text);
      for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == '"') ++entries;
      EXPECT_EQ(ParseStringsTable(text).size(), entries) << entry.path().filename() << "/" << table;
    }
  }
}

TEST(StringTableFiles, EveryLanguageHasEveryEnglishKeyWithItsPlaceholders) {
  for (const char* table : kTables) {
    Table english = ReadTable("en", table);
    // Requiring more than ten entries makes an empty or unreadable English table fail here,
    // instead of letting every comparison below pass trivially.
    ASSERT_GT(english.size(), 10u) << table;
    for (const std::string& folder : TranslatedFolders()) {
      Table translated = ReadTable(folder, table);
      for (const auto& [key, text] : english) {
        auto it = translated.find(key);
        if (it == translated.end()) {
          ADD_FAILURE() << folder << "/" << table << " lacks " << key;
          continue;
        }
        EXPECT_FALSE(it->second.empty()) << folder << "/" << table << " " << key;
        EXPECT_EQ(Placeholders(it->second), Placeholders(text)) << folder << "/" << table << " " << key;
        // Only the presence of a mark is compared, since each language chooses its own letter.
        EXPECT_EQ(Mnemonic(it->second).empty(), Mnemonic(text).empty())
            << folder << "/" << table << " " << key << ": " << it->second;
      }
      // The reverse check flags keys that exist only in the translation.
      for (const auto& [key, text] : translated)
        EXPECT_TRUE(english.count(key)) << folder << "/" << table << " has the unknown key " << key;
    }
  }
}

TEST(StringTableFiles, EnglishKeepsTheDefaultTexts) {
  // The texts the code falls back on are the English table's, word for word.
  Table bidi = ReadTable("en", "BidiStrings");
  // These are the exact texts the code falls back on, so they must match word for word.
  EXPECT_EQ(bidi["BIDI_SPOOLER_DELAY_S"], "Two-Way Communication with the Orlix controller cannot be established");
  EXPECT_EQ(bidi["BIDI_SPOOLER_DELAY_L"],
            "Select Continue to access Orlix options without Two-Way Communication. Select Cancel to exit and try "
            "your connection again later.");
  EXPECT_EQ(bidi["CONTINUE"], "Continue");
  EXPECT_EQ(bidi["CANCEL"], "Cancel");
  EXPECT_EQ(bidi["INVALID_IP_ADDRESS"], "You have entered an invalid IP Address or DNS Name");
  EXPECT_EQ(bidi["PRESS_OKAY"], "Press OK to enter a new IP Address or DNS Name.");
  EXPECT_EQ(bidi["OK"], "OK");
  EXPECT_EQ(bidi["Printing Preferences"], "Printing Preferences");
  Table panel = ReadTable("en", "Localizable");
  EXPECT_EQ(panel["PDE Panel Title"], "Orlix Features");
  EXPECT_EQ(panel["DocumentSizeCustom"], "Custom");
}

TEST(StringTableFiles, DefaultWatermarksKeepTheirLayoutAndPrintInLatin9) {
  // The watermark text prints in the font's Latin-9 encoding for most PPDs;
  // a word that does not convert would print as nothing.
  Table english = ReadTable("en", "Localizable");
  std::vector<std::string> folders = TranslatedFolders();
  folders.push_back("en");
  for (const std::string& folder : folders) {
    Table table = ReadTable(folder, "Localizable");
    // Checks the five default watermarks, Watermark0 to Watermark4.
    for (int i = 0; i < 5; ++i) {
      std::string key = "Watermark" + std::to_string(i);
      const std::string& ours = table[key];
      const std::string& theirs = english[key];
      std::size_t textStart = 0;
      // Each step moves past the next comma of the English entry; after fourteen steps textStart
      // points at the first byte of the watermark's words.
      for (int comma = 0; comma < 14 && textStart != std::string::npos; ++comma)
        textStart = theirs.find(',', textStart) + 1;
      // npos + 1 wraps to 0, so a final search that finds no comma leaves 0 and fails here.
      ASSERT_NE(textStart, 0u) << key;
      // Everything up to the words must be copied from English unchanged.
      EXPECT_EQ(ours.substr(0, textStart), theirs.substr(0, textStart)) << folder << " " << key;
      // The min guards a translation shorter than the English prefix; it then yields an empty
      // text, which the next check fails.
      std::string text = ours.substr(std::min(textStart, ours.size()));
      EXPECT_FALSE(text.empty()) << folder << " " << key;
      // The words must convert to ISO-8859-15 completely.
      EXPECT_TRUE(ConvertEncoding(text, "UTF-8", "ISO-8859-15").complete) << folder << " " << key << ": " << text;
    }
  }
}

TEST(StringTableFiles, KeyboardKeysDifferWithinEachWindow) {
  // The "&" keys of the widgets that share one window.
  struct Window {
    const char* name;
    std::vector<std::pair<const char*, const char*>> texts;  // table, key
  };
  const Window windows[] = {
      {"panel in the print app",
       {{"Localizable", "PRINTER_NAME"}, {"Localizable", "PRINTER_ADDRESS"}, {"Localizable", "CHANGE_ADDRESS"},
        {"Localizable", "FULL_PROPERTIES"}, {"Localizable", "CUSTOMIZE"}, {"Localizable", "DEFAULTS"},
        {"Localizable", "PRINTER"}, {"Localizable", "COPIES"}, {"Localizable", "ORIENTATION"},
        {"Localizable", "PAPER"}, {"Localizable", "PRINT"}, {"Localizable", "CLOSE"},
        {"Localizable", "CANCEL_JOB"}}},
      {"address dialog",
       {{"BidiStrings", "PRINTER_ADDRESS"}, {"BidiStrings", "PRINTER_NAME"}, {"BidiStrings", "TWO_WAY"},
        {"BidiStrings", "CONFIGURE"}, {"Localizable", "OK"}, {"Localizable", "CANCEL"}}},
      {"customization dialog",
       {{"Localizable", "AVAILABLE_SHORTCUTS"}, {"Localizable", "CURRENT_SHORTCUTS"}, {"Localizable", "ADD"},
        {"Localizable", "REMOVE"}, {"Localizable", "MOVE_UP"}, {"Localizable", "MOVE_DOWN"},
        {"Localizable", "DEFAULTS"}, {"Localizable", "OK"}, {"Localizable", "CANCEL"}}},
      {"job-notes prompt", {{"Localizable", "POPUP_JN_LAST"}, {"Localizable", "OK"}, {"Localizable", "CANCEL"}}},
      {"job-properties window",
       {{"Localizable", "JOB_SETTINGS"}, {"Localizable", "JP_WATERMARKS"}, {"Localizable", "JP_PRINTER"},
        {"Localizable", "OK"}, {"Localizable", "CANCEL"}, {"Localizable", "JP_ADD"}, {"Localizable", "JP_REMOVE"},
        {"Localizable", "JP_APPLY"}}},
  };
  std::vector<std::string> folders = TranslatedFolders();
  folders.push_back("en");
  for (const std::string& folder : folders) {
    std::map<std::string, Table> tables;
    // Both tables are read once per folder; a window can draw texts from either.
    for (const char* table : kTables) tables[table] = ReadTable(folder, table);
    for (const Window& window : windows) {
      std::map<std::string, std::string> taken;
      for (const auto& [table, key] : window.texts) {
        std::string mnemonic = Mnemonic(tables[table][key]);
        // taken maps each key to the first widget that claimed it. When a second widget claims the
        // same key, emplace returns false and it->second names the first widget.
        auto [it, fresh] = taken.emplace(mnemonic, key);
        EXPECT_TRUE(fresh) << folder << ", " << window.name << ": " << key << " and " << it->second
                           << " both take the key " << mnemonic;
      }
    }
  }
}

// The process's language environment, put back at the end.
class LanguageEnvironment : public ::testing::Test {
 protected:
  // Saves each variable, recording an unset one as nullopt, then clears it so each test starts
  // with no language variable set. It also saves the preferred-language list and bundle path,
  // which the tests change.
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    languages_ = PreferredLanguages();
    bundle_ = PDEBundlePath();
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      // A variable that was unset is unset again, not set to an empty string.
      if (value) setenv(name, value->c_str(), 1);
      else unsetenv(name);
    }
    SetPreferredLanguages(languages_);
    SetPDEBundlePath(bundle_);
    // Recomputes gServerLanguage from the restored environment, since the tests below change it
    // through this call.
    getCurrentLocaleCode();
  }

  static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
  std::vector<std::string> languages_;
  std::string bundle_;
};

TEST_F(LanguageEnvironment, TheTableFolderFollowsTheServerLanguage) {
  const struct {
    const char* tag;
    const char* folder;
  } cases[] = {{"de-CH", "de"},      {"zh-Hant-TW", "zh-Hant"}, {"zh-Hans-CN", "zh-Hans"}, {"zh-TW", ""},
               {"nn", "nb"},         {"no", "nb"},             {"pt-BR", "pt"},           {"pt-PT", "pt"},
               {"ca", "es"},         {"wa", "fr"},             {"ko-KR", "ko"},           {"cs-CZ", "cs"},
               {"hu", ""},           {"en-GB", "en"}};
  for (const auto& c : cases) EXPECT_EQ(StringTableFolderFor(c.tag), c.folder) << c.tag;
  // The list is the language's folder followed by English; an unserved language or English itself
  // gives just English.
  EXPECT_EQ(TableLanguagesFor("de-AT"), (std::vector<std::string>{"de", "en"}));
  EXPECT_EQ(TableLanguagesFor("hu"), (std::vector<std::string>{"en"}));
  EXPECT_EQ(TableLanguagesFor("en-US"), (std::vector<std::string>{"en"}));
}

TEST_F(LanguageEnvironment, PanelAndServerFollowTheFirstLanguageTheServerSpeaks) {
  const struct {
    const char* language;  // LANGUAGE, or null
    const char* lcAll;
    const char* lang;
    const char* tag;
    const char* code;
  } cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", "de-DE", "de"},
      {nullptr, "ja_JP.UTF-8", "de_DE.UTF-8", "ja-JP", "ja"},  // LC_ALL before LANG
      {"fr_CA:de", nullptr, "de_DE.UTF-8", "fr-CA", "fr"},     // LANGUAGE before both
      {"hu:sv_SE", nullptr, "de_DE.UTF-8", "sv-SE", "sv"},     // the first one served
      {"hu", nullptr, "de_DE.UTF-8", "en", "en"},
      {nullptr, nullptr, "zh_TW.UTF-8", "zh-Hant-TW", "zh_TW"},
      {nullptr, nullptr, "C.UTF-8", "en", "en"},
      {nullptr, "", "ru_RU.UTF-8", "ru-RU", "ru"},  // an empty variable counts as unset
  };
  for (const auto& c : cases) {
    // All four variables are cleared in every case so a value from the previous case cannot leak
    // in.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
    if (c.language) setenv("LANGUAGE", c.language, 1);
    if (c.lcAll) setenv("LC_ALL", c.lcAll, 1);
    setenv("LANG", c.lang, 1);
    // The tag drops the encoding and turns "_" into "-": "de_DE.UTF-8" gives "de-DE", while
    // "zh_TW" becomes "zh-Hant-TW" for tables even though the server code stays "zh_TW".
    EXPECT_EQ(PanelLanguageTag(), c.tag) << c.lang;
    getCurrentLocaleCode();
    EXPECT_STREQ(gServerLanguage, c.code) << c.lang;
  }
}

TEST_F(LanguageEnvironment, TheLoaderTakesTheUsersTableThenEnglishThenTheDefault) {
  // A bundle of its own: German lacks a key, Finnish has no tables at all.
  fs::path bundle = fs::temp_directory_path() / ("orlix-strings-" + std::to_string(::getpid()));
  fs::create_directories(bundle / "Contents/Resources/en.lproj");
  fs::create_directories(bundle / "Contents/Resources/de.lproj");
  std::ofstream(bundle / "Contents/Resources/en.lproj/Localizable.strings")
      << "\"PRINT\" = \"P&rint\";\n\"CLOSE\" = \"C&lose\";\n";
  std::ofstream(bundle / "Contents/Resources/de.lproj/Localizable.strings") << "\"PRINT\" = \"Dr&ucken\";\n";
  SetPDEBundlePath(bundle.string());

  SetPreferredLanguages(TableLanguagesFor("de-DE"));
  // An empty table name looks the key up in Localizable.
  EXPECT_EQ(Localized("", "PRINT", "fallback").text, "Dr&ucken");
  // German lacks CLOSE, so the English entry is used.
  EXPECT_EQ(Localized("Localizable", "CLOSE", "fallback").text, "C&lose");
  EXPECT_EQ(Localized("Localizable", "MISSING", "fallback").text, "fallback");
  // Without a BidiStrings file in any folder, the lookup falls back to the default.
  EXPECT_EQ(Localized("BidiStrings", "PRINT", "fallback").text, "fallback");

  SetPreferredLanguages(TableLanguagesFor("fi"));
  // This bundle has no Finnish folder, so the lookup goes straight to English.
  EXPECT_EQ(Localized("", "PRINT", "fallback").text, "P&rint");

  // The default list comes from the environment.
  setenv("LANG", "de_AT.UTF-8", 1);
  // With no other variable set, LANG alone decides the list: "de_AT.UTF-8" gives de-AT, then {de,
  // en}.
  EXPECT_EQ(TableLanguagesFor(PanelLanguageTag()), (std::vector<std::string>{"de", "en"}));
  // TearDown restores the bundle path that pointed at this folder.
  fs::remove_all(bundle);
}

TEST_F(LanguageEnvironment, TheInstalledTablesSpeakTheUsersLanguage) {
  SetPDEBundlePath(SourceBundlePath());
  SetPreferredLanguages(TableLanguagesFor("ja-JP"));
  EXPECT_EQ(Localized("BidiStrings", "CONTINUE", "Continue").text, "続行");
  SetPreferredLanguages(TableLanguagesFor("zh-Hans-CN"));
  EXPECT_EQ(Localized("", "PDE Panel Title", "Orlix Features").text, "Orlix 功能");
  SetPreferredLanguages(TableLanguagesFor("de-DE"));
  // The German entry keeps the numbered placeholder "%1".
  EXPECT_EQ(Localized("Localizable", "PRINT_SENT", "").text, "Als Auftrag %1 an den Drucker gesendet.");
}

}  // namespace
}  // namespace orlix::testing
