/*
 * Tests OwnedPrivateFolder, IsPrivateFolder and MakePrivateSubfolders. The fixture saves
 * XDG_RUNTIME_DIR and TMPDIR before each test, then restores or unsets them afterwards. It also
 * gives each test a base folder whose path ends in a separator, so names are appended directly.
 * The cases check where new folders are placed, their mode 0700 and their removal with the owner.
 * They also check why a folder is refused as private, that subfolders are not made under an open
 * parent, and that a second local account can neither read nor claim another's folder.
 */
#include "util/private_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>
#include <string>

#include "support/other_user.h"

namespace orlix {
namespace {

namespace fs = std::filesystem;

class PrivateFolderTest : public ::testing::Test {
 protected:
  // An unset variable is recorded as nullopt, so TearDown unsets it again rather than setting it
  // to an empty value.
  void SetUp() override {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    base_ = OwnedPrivateFolder::Make("orlix-private-test-");
    ASSERT_FALSE(base_.path().empty());
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  // lstat reports a symlink's own mode rather than its target's. The 07777 mask keeps permission
  // and special bits. If lstat fails, the zeroed stat makes the result 0.
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  OwnedPrivateFolder base_;
};

TEST_F(PrivateFolderTest, MadeUnderTheRuntimeFolderElseTheTemporaryFolderAndRemovedAfter) {
  const std::string runtime = base_.path() + "run";
  const std::string temporary = base_.path() + "tmp";
  fs::create_directory(runtime);
  fs::create_directory(temporary);
  // The expected parent is the runtime folder when it is an existing absolute path, otherwise
  // TMPDIR, otherwise /tmp. A relative or missing runtime value is passed over.
  struct Case {
    std::optional<std::string> runtime;
    std::optional<std::string> tmpdir;
    std::string parent;
  } cases[] = {
      {runtime, temporary, runtime},
      {std::nullopt, temporary, temporary},
      {"relative/run", temporary, temporary},
      {base_.path() + "missing", std::nullopt, "/tmp"},
  };
  for (const Case& c : cases) {
    // Each case sets or clears both variables, so no value carries over from the previous case.
    c.runtime ? ::setenv("XDG_RUNTIME_DIR", c.runtime->c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR");
    c.tmpdir ? ::setenv("TMPDIR", c.tmpdir->c_str(), 1) : ::unsetenv("TMPDIR");
    std::string kept;
    {
      OwnedPrivateFolder folder = OwnedPrivateFolder::Make("orlixpde-");
      kept = folder.path();
      ASSERT_FALSE(kept.empty());
      // rfind with start 0 is a prefix test. The folder must sit directly in the chosen parent and
      // carry the given prefix.
      EXPECT_EQ(kept.rfind(c.parent + "/orlixpde-", 0), 0u) << kept;
      EXPECT_EQ(Mode(kept), 0700u);
      EXPECT_TRUE(IsPrivateFolder(kept));
      // The file makes the folder non-empty, so removing it with its owner must also remove its
      // contents.
      std::ofstream(kept + "file") << "x";
    }
    EXPECT_FALSE(fs::exists(kept)) << "the folder goes with its owner";
  }
}

TEST_F(PrivateFolderTest, OnlyAFolderOfThisUserClosedToOthersIsPrivate) {
  const std::string open = base_.path() + "open";
  const std::string link = base_.path() + "link";
  const std::string file = base_.path() + "file";
  fs::create_directory(open);
  ::chmod(open.c_str(), 0755);
  fs::create_directory_symlink(base_.path(), link);
  std::ofstream(file) << "x";
  // why holds a fragment expected somewhere in the reason. For the passing case it is "", which
  // find always locates.
  struct Case {
    std::string folder;
    bool ok;
    const char* why;
  } cases[] = {
      {base_.path(), true, ""},
      {open, false, "open to other users"},
      {link, false, "not a folder"},
      {file, false, "not a folder"},
      {"relative", false, "not an absolute folder"},
      {base_.path() + "missing", false, "No such file"},
      {"/tmp/", false, ::geteuid() == 0 ? "open to other users" : "belongs to another user"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(IsPrivateFolder(c.folder, &why), c.ok) << c.folder;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.folder << ": " << why;
  }
}

TEST_F(PrivateFolderTest, SubfoldersAreMadePrivateAndAPlantedOpenOneIsRefused) {
  std::string why;
  // One call creates every level of the nested path as private. Repeating the call on the existing
  // path still succeeds.
  ASSERT_TRUE(MakePrivateSubfolders(base_.path(), "KAV/JPData/Driver_X/Presets", &why)) << why;
  EXPECT_EQ(Mode(base_.path() + "KAV/JPData/Driver_X/Presets"), 0700u);
  EXPECT_TRUE(MakePrivateSubfolders(base_.path(), "KAV/JPData/Driver_X/Presets", &why)) << "again: " << why;

  ::chmod((base_.path() + "KAV/JPData").c_str(), 0777);
  // With JPData opened to 0777, the new branch under it is refused before Driver_Y is created.
  EXPECT_FALSE(MakePrivateSubfolders(base_.path(), "KAV/JPData/Driver_Y/Presets", &why));
  EXPECT_NE(why.find("open to other users"), std::string::npos) << why;
  EXPECT_FALSE(fs::exists(base_.path() + "KAV/JPData/Driver_Y"));

  // A path whose ".." parts climb out of the base is refused, as is a base such as /tmp that is
  // not private itself.
  EXPECT_FALSE(MakePrivateSubfolders(base_.path(), "KAV/../../escape", &why));
  EXPECT_FALSE(MakePrivateSubfolders("/tmp/", "KAV", &why));
}

// Two accounts on one machine: what the first keeps in its private folder
// the second can neither read nor use as its own.
TEST_F(PrivateFolderTest, AnotherUserCanNeitherReadNorUseTheFolder) {
  // TestUser yields an empty value when the account cannot be had, which leads to the skip below.
  const auto alice = testsupport::TestUser("orlixtest-a");
  const auto bob = testsupport::TestUser("orlixtest-b");
  if (!alice || !bob) GTEST_SKIP() << "needs root to run as two local users";
  // The hand-over folder is open to all, so both accounts can write and read the name file in it.
  const std::string shared = base_.path() + "handover";
  ::chmod(base_.path().c_str(), 0711);  // the test's own folder: passable, nothing more
  fs::create_directory(shared);
  ::chmod(shared.c_str(), 0777);
  // Alice makes her folder and her PPD copy in it.
  ASSERT_EQ(testsupport::RunAs(*alice, [&] {
              ::setenv("TMPDIR", shared.c_str(), 1);
              // TMPDIR points into the shared folder, so Alice's private folder is created there.
              OwnedPrivateFolder folder = OwnedPrivateFolder::Make("orlixpde-");
              if (folder.path().empty() || !IsPrivateFolder(folder.path())) return 1;
              std::ofstream(folder.path() + "kavcopy.ppd") << "*PPD-Adobe: \"4.3\"\n";
              // Release hands out the path and keeps the folder after the lambda ends. It is
              // removed by hand at the end of the test.
              std::ofstream(shared + "/name") << folder.Release();
              return 0;
            }),
            0);
  std::string alices;
  std::getline(std::ifstream(shared + "/name"), alices);
  ASSERT_FALSE(alices.empty());
  // The return codes mean: 1, Bob could read the PPD copy; 2, the folder passed as private or was
  // refused for some other reason; 3, Bob could make a subfolder in it.
  EXPECT_EQ(testsupport::RunAs(*bob, [&] {
              if (std::ifstream(alices + "kavcopy.ppd")) return 1;  // readable
              std::string why;
              if (IsPrivateFolder(alices, &why) || why.find("another user") == std::string::npos) return 2;
              if (MakePrivateSubfolders(alices, "KAV", &why)) return 3;
              return 0;
            }),
            0);
  // Alice's folder was released, so nothing else removes it.
  fs::remove_all(alices);
}

}  // namespace
}  // namespace orlix
