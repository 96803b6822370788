#include "util/file_lock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

namespace orlix {
namespace {

// One holder at a time; the next one waits its bounded time, then gets it
// once the first lets go. A missing or linked file gives no lock.
TEST(FileLockTest, OneHolderAtATime) {
  char pattern[] = "/tmp/orlix-lock-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string path = std::string(pattern) + "/q.lock";
  EXPECT_FALSE(FileLock(path, std::chrono::milliseconds(10)).held());
  ASSERT_TRUE(MakeLockFile(path));
  ASSERT_TRUE(MakeLockFile(path)) << "an existing lock file is fine";
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  {
    FileLock first(path, std::chrono::milliseconds(10));
    ASSERT_TRUE(first.held());
    EXPECT_FALSE(FileLock(path, std::chrono::milliseconds(100)).held());
  }
  EXPECT_TRUE(FileLock(path, std::chrono::milliseconds(10)).held());
  const std::string link = std::string(pattern) + "/link.lock";
  std::filesystem::create_symlink(path, link);
  EXPECT_FALSE(FileLock(link, std::chrono::milliseconds(10)).held());
  EXPECT_FALSE(MakeLockFile(link));
  std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace orlix
