// A user configuration file written again with the same bytes is left as it
// is (no new file, no wait for the disk); anything else about it that
// differs gets the file replaced as before.
#include "util/user_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "util/safe_files.h"

namespace {

// Gives each test its own XDG_CONFIG_HOME inside a fresh temporary folder, so the config writes
// land there; TearDown restores or removes the previous value before deleting the folder.
class UserConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orlix-userconfig-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    home_ = pattern;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    had_old_ = old != nullptr;
    if (had_old_) old_ = old;
    ::setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    if (had_old_) {
      ::setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    std::system(("rm -rf '" + home_ + "'").c_str());
  }
  std::string Path() const { return home_ + "/orlixpde/q.jobnotes"; }
  // lstat reports a symbolic link's own inode instead of its target's; 0 means nothing is at the
  // path, which the tests use to check that the first write made a file.
  ino_t Inode() const {
    struct stat info {};
    return ::lstat(Path().c_str(), &info) == 0 ? info.st_ino : 0;
  }
  std::string Bytes() const {
    std::ifstream in(Path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string home_;
  std::string old_;
  bool had_old_ = false;
};

TEST_F(UserConfigTest, SameBytesLeaveTheFileAsItIs) {
  ASSERT_TRUE(orlix::WriteUserConfigFile("q.jobnotes", "011\nA\nanswer\n", nullptr));
  const ino_t first = Inode();
  ASSERT_NE(first, 0u);
  ASSERT_TRUE(orlix::WriteUserConfigFile("q.jobnotes", "011\nA\nanswer\n", nullptr));
  // An unchanged inode shows that the second, identical write did not replace the file.
  EXPECT_EQ(Inode(), first);
  EXPECT_EQ(Bytes(), "011\nA\nanswer\n");
}

TEST_F(UserConfigTest, WhatDiffersIsReplaced) {
  struct Case {
    const char* name;
    std::string second;    // the bytes written the second time
    // The last case keeps the same bytes but sets mode 0644, so a mode that is not 0600 alone must
    // cause a replacement.
    mode_t mode_between;   // the file's mode before the second write
  };
  const Case cases[] = {
      {"other bytes", "011\nA\nother\n", 0600},
      {"a byte more", "011\nA\nanswer\n\n", 0600},
      {"a byte less", "011\nA\nanswe", 0600},
      {"readable by others", "011\nA\nanswer\n", 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(orlix::WriteUserConfigFile("q.jobnotes", "011\nA\nanswer\n", nullptr));
    ASSERT_EQ(::chmod(Path().c_str(), c.mode_between), 0);
    const ino_t first = Inode();
    ASSERT_TRUE(orlix::WriteUserConfigFile("q.jobnotes", c.second, nullptr));
    // A new inode means a new file took the path, and the mode check below shows that every
    // replacement is 0600, whatever mode the old file had.
    EXPECT_NE(Inode(), first);
    EXPECT_EQ(Bytes(), c.second);
    struct stat info {};
    ASSERT_EQ(::stat(Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
  }
}

TEST_F(UserConfigTest, ALinkWithTheSameBytesIsReplacedNotFollowed) {
  ASSERT_TRUE(orlix::WriteUserConfigFile("elsewhere", "011\n", nullptr));
  // The path becomes a link to a file that already holds "011\n"; HoldsExactly rejects the link,
  // so the next write replaces it with a regular file instead of writing through it.
  ASSERT_EQ(::symlink((home_ + "/orlixpde/elsewhere").c_str(), Path().c_str()), 0);
  EXPECT_FALSE(orlix::HoldsExactly(Path(), "011\n", 0600));
  ASSERT_TRUE(orlix::WriteUserConfigFile("q.jobnotes", "011\n", nullptr));
  struct stat info {};
  ASSERT_EQ(::lstat(Path().c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST_F(UserConfigTest, HoldsExactlyNeedsTheFile) {
  // A missing file never matches, not even empty content, and a matching file with the wrong mode
  // does not match either.
  EXPECT_FALSE(orlix::HoldsExactly(Path(), "", 0600));
  ASSERT_TRUE(orlix::WriteUserConfigFile("q.jobnotes", "", nullptr));
  EXPECT_TRUE(orlix::HoldsExactly(Path(), "", 0600));
  EXPECT_FALSE(orlix::HoldsExactly(Path(), "", 0644));
}

}  // namespace
