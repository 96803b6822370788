// Key file parsing, errors naming the line, and the process-wide key material.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "crypto/key_config.h"
#include "support/other_user.h"
#include "util/log.h"

namespace {

// Two identical digits per byte, so HexOf(32, '1') is 64 '1' characters and decodes to 32 bytes of
// 0x11.
std::string HexOf(size_t bytes, char digit = 'a') { return std::string(bytes * 2, digit); }

// Parsing accepts leading and trailing spaces, tabs around '=', a CRLF ending, blank lines and
// indented comments, and hex in either case. A line is split at its first '=', so the passphrase
// keeps its later '=' and inner spaces.
TEST(KeyConfigParse, ReadsEveryNameWithCommentsAndBlanks) {
  const std::string text = "# demo\n\n  master_key = " + HexOf(32, '1') +
                           "  \r\n"
                           "jobnote_keys=" + HexOf(208, 'B') + "\n" +
                           "\tjobnote_ivs =\t" + HexOf(80, 'c') + "\n" +
                           "   # indented comment\n"
                           "secret_iv = 009e604a6e419cd6a010ed980eea3d8a\n"
                           "secret_passphrase = correct horse = battery\n";
  std::string error;
  std::optional<orlix::KeyConfig> config = orlix::KeyConfig::Parse(text, "keys.conf", &error);
  ASSERT_TRUE(config) << error;
  ASSERT_TRUE(config->master_key);
  EXPECT_EQ((*config->master_key)[0], 0x11);
  ASSERT_TRUE(config->jobnote_keys);
  // Uppercase 'B' pairs decode the same as lowercase ones: 0xbb at the last of the 208 bytes.
  EXPECT_EQ((*config->jobnote_keys)[207], 0xbb);
  ASSERT_TRUE(config->jobnote_ivs);
  ASSERT_TRUE(config->secret_iv);
  EXPECT_EQ((*config->secret_iv)[15], 0x0f);
  EXPECT_EQ(config->secret_passphrase, "correct horse = battery");
}

// Names left out of the file give empty optionals rather than an error, and the passphrase falls
// back to a built-in value.
TEST(KeyConfigParse, KeysAreOptionalAndThePassphraseHasItsDefault) {
  std::string error;
  auto config = orlix::KeyConfig::Parse("# nothing here\n", "k", &error);
  ASSERT_TRUE(config);
  EXPECT_FALSE(config->master_key);
  EXPECT_FALSE(config->secret_iv);
  EXPECT_EQ(config->secret_passphrase, "6E2A41D7-93B0-4C58-A1F4-2D7C95E0B813");
}

TEST(KeyConfigParse, ErrorsNameTheLineAndNeverTheValue) {
  struct Case {
    std::string text;
    std::string error;
  };
  // 31 bytes are 62 digits, so this value is rejected for length while still looking like key
  // material.
  const std::string secret = HexOf(31, 'd');  // one byte short
  // Names are case-sensitive and must match exactly. A non-hex digit or an inner space counts as a
  // length or hex error. A repeated name is reported at its second line. A name built from the
  // secret gets the bare "unknown name" text.
  const Case cases[] = {
      {"# c\nmaster_key " + HexOf(32), "k.conf:2: expected \"name = value\""},
      {"\n\nmaster_key = " + secret, "k.conf:3: master_key must be 64 hex digits"},
      {"jobnote_keys = " + HexOf(207), "k.conf:1: jobnote_keys must be 416 hex digits"},
      {"jobnote_ivs = " + HexOf(81), "k.conf:1: jobnote_ivs must be 160 hex digits"},
      {"secret_iv = 009455823664924803047b5m5k1g3x1j",
       "k.conf:1: secret_iv must be 32 hex digits"},
      {"secret_iv = 00010203 0405060708090a0b0c0d0e0f", "k.conf:1: secret_iv must be 32 hex digits"},
      {"master_key=\n", "k.conf:1: master_key has no value"},
      {"Master_Key = " + HexOf(32), "k.conf:1: unknown name 'Master_Key'"},
      {"master_keys = " + HexOf(32), "k.conf:1: unknown name 'master_keys'"},
      {secret + "00 = x", "k.conf:1: unknown name"},
      {" = " + HexOf(32), "k.conf:1: missing name before '='"},
      {"secret_iv = " + HexOf(16) + "\nsecret_iv = " + HexOf(16),
       "k.conf:2: secret_iv given twice"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(orlix::KeyConfig::Parse(c.text, "k.conf", &error)) << c.text;
    EXPECT_EQ(error, c.error);
    // Whatever the failure, the 62-digit candidate key never shows up in the error text.
    EXPECT_EQ(error.find(secret), std::string::npos);
  }
}

TEST(KeyConfigParse, JobNoteSlicesStayInsideTheBlocks) {
  std::string text = "jobnote_keys = ";
  // Byte i of the block is set to the value i, so a slice shows directly which offsets it came
  // from.
  for (int i = 0; i < 208; ++i) {
    text += "0123456789ABCDEF"[i >> 4];
    text += "0123456789ABCDEF"[i & 15];
  }
  text += "\n";
  auto config = orlix::KeyConfig::Parse(text, "k", nullptr);
  ASSERT_TRUE(config);
  // An offset of 176 plus 32 bytes ends exactly at byte 208, the end of the block, so the slice is
  // allowed. One more byte of offset (177) and the call returns empty.
  auto aes = config->JobNoteKey(176, 32);
  ASSERT_EQ(aes.size(), 32u);
  EXPECT_EQ(aes[0], 176);
  EXPECT_EQ(config->JobNoteKey(152, 8)[7], 159);
  EXPECT_TRUE(config->JobNoteKey(177, 32).empty());
  // An offset of SIZE_MAX must also give an empty result rather than wrapping the
  // offset-plus-length sum around.
  EXPECT_TRUE(config->JobNoteKey(SIZE_MAX, 8).empty());
  EXPECT_TRUE(config->JobNoteVector(0).empty());  // no vector block given
}

TEST(KeyConfigLoad, ShippedDemoFileHasEveryKey) {
  std::string error;
  auto config = orlix::KeyConfig::Load(ORLIX_SAMPLES_DIR "/demo-keys.conf", &error);
  ASSERT_TRUE(config) << error;
  EXPECT_TRUE(config->master_key && config->jobnote_keys && config->jobnote_ivs &&
              config->secret_iv);
  // JobNoteVector(64) returns 16 bytes, which is the final 16 of the 80-byte vector block.
  EXPECT_EQ(config->JobNoteVector(64).size(), 16u);
  EXPECT_EQ(config->secret_passphrase, orlix::kDefaultSecretPassphrase);
}

TEST(KeyConfigLoad, MissingFileNamesThePath) {
  std::string error;
  EXPECT_FALSE(orlix::KeyConfig::Load("/nonexistent/keys.conf", &error));
  // The message joins the path, a fixed phrase and the system's error text for the failed open.
  EXPECT_EQ(error, "/nonexistent/keys.conf: cannot open key file: No such file or directory");
}

TEST(CurrentKeyConfig, UseKeyFileInstallsAndKeepsTheOldOneOnError) {
  orlix::ScopedKeyConfig empty{orlix::KeyConfig{}};
  EXPECT_FALSE(orlix::CurrentKeyConfig()->master_key);

  const std::string path = ::testing::TempDir() + "/orlix_keys_test.conf";
  {
    std::ofstream out(path);
    out << "# test\nsecret_iv = " << HexOf(16, '7') << "\nmaster_key = short\n";
  }
  std::string error;
  EXPECT_FALSE(orlix::UseKeyFile(path, &error));
  EXPECT_EQ(error, path + ":3: master_key must be 64 hex digits");
  EXPECT_FALSE(orlix::CurrentKeyConfig()->secret_iv);

  ASSERT_TRUE(orlix::UseKeyFile(ORLIX_SAMPLES_DIR "/demo-keys.conf", &error)) << error;
  EXPECT_TRUE(orlix::CurrentKeyConfig()->master_key);
  std::remove(path.c_str());
}

TEST(CurrentKeyConfig, UnreadableDefaultFileMeansNoKeysAndOneLogLine) {
  // Skipped where a real default key file exists, because the test needs the default load to fail.
  if (access(orlix::kDefaultKeyFilePath, F_OK) == 0) {
    GTEST_SKIP() << "this machine has a key file at " << orlix::kDefaultKeyFilePath;
  }
  orlix::ScopedKeyConfig keep{orlix::KeyConfig{}};
  // Clearing the current config makes the next CurrentKeyConfig call load the default path.
  orlix::SetCurrentKeyConfig(nullptr);
  orlix::ScopedLogCapture log;
  // Two lookups must produce exactly one log line, so a failed default load is remembered instead
  // of retried and logged again.
  EXPECT_FALSE(orlix::CurrentKeyConfig()->master_key);
  EXPECT_FALSE(orlix::CurrentKeyConfig()->secret_iv);
  EXPECT_EQ(log.sink().Lines(),
            std::vector<std::string>{"key material unavailable: /etc/orlixpde/keys.conf: "
                                     "cannot open key file: No such file or directory"});
}

// A key file others may write is refused (whoever writes it chooses the keys
// every client encrypts with); one others may read works with a warning.
TEST(KeyConfigLoad, KeyFilePermissionsAreChecked) {
  // mkdtemp creates a private directory, so the file's mode and owner are the only ones under
  // test.
  char pattern[] = "/tmp/orlix-keys-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string path = std::string(pattern) + "/keys.conf";
  {
    std::ofstream out(path);
    out << "secret_iv = 009e604a6e419cd6a010ed980eea3d8a\n";
  }
  // Where no "lp" group exists, that case falls back to group 0.
  const group* lp = ::getgrnam("lp");
  struct Case {
    const char* name;
    mode_t mode;
    gid_t group;
    bool loads;
    const char* said;  // in the error, or the warning when it loads
  } cases[] = {
      {"owner only", 0600, 0, true, ""},
      {"root and lp read", 0640, lp ? lp->gr_gid : 0, true, ""},
      {"every user reads", 0644, 0, true, "readable by every user"},
      {"every user writes", 0666, 0, false, "writable by others"},
      {"other group writes", 0660, 12345, false, "writable by others"},
      {"other group reads", 0640, 12345, true, "neither root nor lp"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    if (::chown(path.c_str(), ::geteuid(), c.group) != 0) continue;  // not root: that group is out of reach
    std::string error, warning;
    const std::optional<orlix::KeyConfig> loaded = orlix::KeyConfig::Load(path, &error, &warning);
    EXPECT_EQ(loaded.has_value(), c.loads) << c.name << ": " << error;
    const std::string& said = c.loads ? warning : error;
    // An empty expected text means the warning or error must be completely empty, not just missing
    // the phrase.
    if (*c.said == '\0')
      EXPECT_EQ(said, "") << c.name;
    else
      EXPECT_NE(said.find(c.said), std::string::npos) << c.name << ": " << said;
  }
  // Someone else's file is refused whatever its mode.
  if (const auto other = orlix::testsupport::TestUser("orlixtest-b")) {
    // Owner-only permissions are not enough once the file belongs to another user.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_EQ(::chown(path.c_str(), other->uid, other->gid), 0);
    std::string error;
    EXPECT_FALSE(orlix::KeyConfig::Load(path, &error));
    EXPECT_NE(error.find("owned by another user"), std::string::npos) << error;
  }
  // Removes the whole temporary directory, including keys.conf.
  std::filesystem::remove_all(pattern);
}

}  // namespace
