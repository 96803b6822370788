// The remembered answers of the accounting prompt: each user's own file,
// never the queue's, closed to every other account.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "host/memory_host.h"
#include "panel/pde_data_store.h"
#include "support/other_user.h"
#include "util/user_notice.h"

namespace orlix {

// Tests that the accounting prompt's remembered answers, the "PopupJnData" record, are kept in a
// per-user file under XDG_CONFIG_HOME named after the queue's printer, not sent to the queue. The
// fixture points XDG_CONFIG_HOME at a fresh temporary folder, so every store lands under
// root_/config. The tests check the file and folder modes, that a file others may write is
// refused, that a failed store raises a user notice, and that a second account can neither read
// nor overwrite the first account's answers.
PDEDataWriter& QueuePDEDataWriter();
PDEDataStore& QueuePDEDataReader();

namespace {

namespace fs = std::filesystem;

class RememberedAnswersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orlix-answers-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    // Saved so TearDown can restore the caller's value, or unset it if there was none.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_ = old;
    ::setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    // The printer name becomes the file name, orlix-x7500.jobnotes.
    host_.printer().SetName("orlix-x7500");
  }
  void TearDown() override {
    if (saved_) ::setenv("XDG_CONFIG_HOME", saved_->c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(root_);
  }
  std::string Read() {
    std::string text;
    // A return of 0 is success; with no file yet the text comes back empty, as the first test
    // expects.
    EXPECT_EQ(QueuePDEDataReader().VXPDEDataRead("PopupJnData", &text), 0);
    return text;
  }

  std::string root_;
  std::optional<std::string> saved_;
  MemoryHost host_;
  // Declared after host_, so host_ is built first and outlives this member.
  ScopedCurrentHost installed_{host_};
};

TEST_F(RememberedAnswersTest, KeptInTheUsersOwnFileNotTheQueue) {
  EXPECT_EQ(Read(), "");
  const std::string record = "111*VXAcctUser\nalice\n*VXAcctID\n4711\n";
  ASSERT_EQ(QueuePDEDataWriter().VXPDEDataWrite("PopupJnData", record), 0);
  EXPECT_EQ(Read(), record);
  const std::string path = root_ + "/config/orlixpde/orlix-x7500.jobnotes";
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((root_ + "/config/orlixpde").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(host_.SentCommands().empty()) << "nothing goes to the queue";
  // A file others may write is not taken as ours.
  ::chmod(path.c_str(), 0666);
  std::string text = "unchanged";
  // A return of 1 means refused, and the output is cleared: "unchanged" becomes "".
  EXPECT_EQ(QueuePDEDataReader().VXPDEDataRead("PopupJnData", &text), 1);
  EXPECT_EQ(text, "");
}

TEST_F(RememberedAnswersTest, FailedStoreIsReportedToTheUser) {
  fs::create_directories(root_ + "/config");
  // A regular file where the orlixpde folder should go makes the store fail.
  std::ofstream(root_ + "/config/orlixpde") << "a file where the folder goes";
  ScopedUserNoticeCapture notices;
  EXPECT_NE(QueuePDEDataWriter().VXPDEDataWrite("PopupJnData", "111"), 0);
  EXPECT_TRUE(notices.Contains("accounting answers were not remembered")) << ::testing::PrintToString(notices.notices());
}

// Two accounts: bob can neither read alice's answers nor write into her
// configuration, even when pointed at it.
TEST_F(RememberedAnswersTest, AnotherUserCanNeitherReadNorReplaceThem) {
  const auto alice = testsupport::TestUser("orlixtest-a");
  const auto bob = testsupport::TestUser("orlixtest-b");
  if (!alice || !bob) GTEST_SKIP() << "needs root to run as two local users";
  ::chmod(root_.c_str(), 0755);
  const std::string alices = root_ + "/alice";
  fs::create_directory(alices);
  ASSERT_EQ(::chown(alices.c_str(), alice->uid, alice->gid), 0);
  const std::string record = "111*VXAcctID\n4711\n";
  ASSERT_EQ(testsupport::RunAs(*alice, [&] {
              ::setenv("XDG_CONFIG_HOME", alices.c_str(), 1);
              return QueuePDEDataWriter().VXPDEDataWrite("PopupJnData", record);
            }),
            0);
  // Each nonzero return names the step bob got through; 0 means every step was refused.
  EXPECT_EQ(testsupport::RunAs(*bob, [&] {
              if (std::ifstream(alices + "/orlixpde/orlix-x7500.jobnotes")) return 1;
              ::setenv("XDG_CONFIG_HOME", alices.c_str(), 1);
              std::string text;
              QueuePDEDataReader().VXPDEDataRead("PopupJnData", &text);
              if (!text.empty()) return 2;
              ScopedUserNoticeCapture notices;
              if (QueuePDEDataWriter().VXPDEDataWrite("PopupJnData", "bob's") == 0) return 3;
              return notices.notices().empty() ? 4 : 0;
            }),
            0);
  std::ifstream in(alices + "/orlixpde/orlix-x7500.jobnotes");
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, record);
}

}  // namespace
}  // namespace orlix
