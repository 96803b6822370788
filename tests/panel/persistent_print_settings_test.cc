/*
 * Tests PersistentPrintSettings and the CUPS host's temporary folder. Each test gets its own fresh
 * folder set as $XDG_CONFIG_HOME, so PrintSettingsPath resolves inside it, and the fixture
 * restores the old value afterwards. The tests check that a saved file is owner-only and gives
 * back every value type, that a queue name with a path in it gives no file, that a damaged file
 * reads as empty, and that a failed save is reported only once while the value is kept.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "host/cups/cups_host.h"
#include "util/plugin_identity.h"
#include "util/private_folder.h"
#include "util/user_notice.h"

namespace orlix {
namespace {

namespace fs = std::filesystem;

class PersistentPrintSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the created folder's name; on
    // failure it returns null and the assertion stops the test.
    char pattern[] = "/tmp/orlix-settings-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    // The value is copied into saved_ before setenv, since setenv may invalidate the string getenv
    // returned.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old != nullptr) saved_ = old;
    ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
  }
  void TearDown() override {
    // An unset variable is unset again rather than left set to an empty string.
    if (saved_) ::setenv("XDG_CONFIG_HOME", saved_->c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(root_);
  }
  std::string root_;
  std::optional<std::string> saved_;
};

TEST_F(PersistentPrintSettingsTest, WhatIsStoredComesBackPrivately) {
  const std::string path = PrintSettingsPath("orlix-x7500");
  // The path is built as $XDG_CONFIG_HOME/orlixpde/<queue>.plist.
  EXPECT_EQ(path, root_ + "/orlixpde/orlix-x7500.plist");
  {
    PersistentPrintSettings settings(path);
    settings.SetValue("*VXDuplex", PlistValue("DuplexNoTumble"));
    settings.SetValue(CreatePostscriptDataFileKey(), PlistValue("/var/spool/orlixpde/tickets/Orlix.tempX"));
    ASSERT_TRUE(settings.Save());
  }
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask 0777 drops the file-type bits, leaving only the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  PersistentPrintSettings again(path);
  EXPECT_EQ(again.GetValue("*VXDuplex"), PlistValue("DuplexNoTumble"));
  EXPECT_FALSE(again.GetValue(CreatePostscriptDataFileKey()));  // one job's ticket is not kept
}

// Every type a print setting may hold, dates included, comes back.
TEST_F(PersistentPrintSettingsTest, EveryTypeComesBack) {
  const std::string path = PrintSettingsPath("orlix-x7500");
  PlistDictionary paper;
  paper.Set("com.apple.print.PaperInfo.PMPaperName", PlistValue("Papier glacé 紙"));
  // The array mixes dates with a string, so nested values are checked as well as values at the top
  // level.
  const std::pair<const char*, PlistValue> values[] = {
      {"text", PlistValue("Réunion €")},
      {"integer", PlistValue(-3)},
      {"real", PlistValue(0.25)},
      {"boolean", PlistValue(true)},
      {"data", PlistValue(PlistData{0x00, 0xFF})},
      {"date", PlistValue(PlistDate{756216000, 0})},
      {"array", PlistValue(PlistArray{PlistValue(PlistDate{0, 0}), PlistValue("x"), PlistValue(PlistDate{-1, 0})})},
      {"dictionary", PlistValue(paper)},
  };
  {
    PersistentPrintSettings settings(path);
    for (const auto& [key, value] : values) settings.SetValue(key, value);
    ASSERT_TRUE(settings.Save());
  }
  PersistentPrintSettings again(path);
  for (const auto& [key, value] : values) EXPECT_EQ(again.GetValue(key), value) << key;
}

TEST_F(PersistentPrintSettingsTest, QueueNamesThatAreNoFileNamesAreNotStored) {
  EXPECT_EQ(PrintSettingsPath("../evil"), "");
  EXPECT_EQ(PrintSettingsPath("a/b"), "");
  // An empty path keeps the settings in memory only: Save reports success and the value can still
  // be read.
  PersistentPrintSettings memory_only("");
  memory_only.SetValue("k", PlistValue(1));
  EXPECT_TRUE(memory_only.Save());
  EXPECT_EQ(memory_only.GetValue("k"), PlistValue(1));
}

TEST_F(PersistentPrintSettingsTest, DamagedFileStartsAfresh) {
  const std::string path = PrintSettingsPath("q");
  fs::create_directories(root_ + "/orlixpde");
  { std::FILE* f = std::fopen(path.c_str(), "w"); std::fputs("<plist><dict><key>", f); std::fclose(f); }
  PersistentPrintSettings settings(path);
  EXPECT_TRUE(settings.CopyAsDictionary()->empty());
}

// The CUPS host (orlixpde print, the Qt hosts) works in a private folder:
// its own, made under $XDG_RUNTIME_DIR and gone with the host, or the one
// its dialog hands it.
TEST_F(PersistentPrintSettingsTest, TheCupsHostWorksInAPrivateFolder) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::optional<std::string> saved = runtime ? std::optional<std::string>(runtime) : std::nullopt;
  fs::create_directory(root_ + "/run");
  ::chmod((root_ + "/run").c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
  std::string own;
  {
    CupsHost host("orlix-x7500");
    own = host.TemporaryFolder();
    // rfind with start position 0 matches only at the beginning, so this is a prefix test.
    EXPECT_EQ(own.rfind(root_ + "/run/orlixpde-", 0), 0u) << own;
    EXPECT_TRUE(IsPrivateFolder(own));
    EXPECT_EQ(host.TemporaryFolder(), own) << "one folder for the host's life";
    host.SetTemporaryFolder(root_ + "/dialog/");
    EXPECT_EQ(host.TemporaryFolder(), root_ + "/dialog/");
  }
  // The host's own folder is removed when the host is destroyed, even after a dialog folder
  // replaced it.
  EXPECT_FALSE(fs::exists(own));
  if (saved) ::setenv("XDG_RUNTIME_DIR", saved->c_str(), 1); else ::unsetenv("XDG_RUNTIME_DIR");
}

// A save that fails (here the configuration folder cannot be made) tells
// the user why, once, and keeps the choice for the next try.
TEST_F(PersistentPrintSettingsTest, FailedSaveIsReportedToTheUser) {
  const std::string path = PrintSettingsPath("q");
  { std::FILE* f = std::fopen((root_ + "/orlixpde").c_str(), "w"); std::fclose(f); }  // a file, not a folder
  PersistentPrintSettings settings(path);
  settings.SetValue("*VXDuplex", PlistValue("DuplexNoTumble"));
  ScopedUserNoticeCapture notices;
  EXPECT_FALSE(settings.Save());
  EXPECT_FALSE(settings.Save());
  // Two failed saves yield a single notice.
  ASSERT_EQ(notices.notices().size(), 1u);
  EXPECT_NE(notices.notices()[0].find("print settings were not saved"), std::string::npos) << notices.notices()[0];
  fs::remove(root_ + "/orlixpde");
  // Once the blocking file is gone, the value kept in memory is written on the next Save.
  EXPECT_TRUE(settings.Save());
  EXPECT_EQ(PersistentPrintSettings(path).GetValue("*VXDuplex"), PlistValue("DuplexNoTumble"));
}

}  // namespace
}  // namespace orlix
