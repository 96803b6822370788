/*
 * Tests FileMac, which names a file by directory and name, creates it, and opens, reads, writes
 * and closes its data fork, returning orlix file status codes. SetUp makes a fresh directory with
 * mkdtemp for each test. TearDown removes the two file names the tests may create and then the
 * directory. A fork that is not open answers kFileNotOpenErr to reads, writes and close, and -1
 * for its size. So each test creates and opens the data fork before using it, and the last status
 * stays readable through getError.
 */
#include "settings/file_mac.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class FileMacTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX in place, so pattern holds the created path afterwards.
    char pattern[] = "/tmp/orlix-filemac-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::remove((dir_ + "/data.bin").c_str());
    std::remove((dir_ + "/new.bin").c_str());
    rmdir(dir_.c_str());
  }
  std::string dir_;
};

TEST_F(FileMacTest, NamesAndValidity) {
  FileMac none;
  EXPECT_FALSE(none.valid());
  EXPECT_FALSE(FileMac(dir_, "").valid());
  EXPECT_FALSE(FileMac(dir_ + "/").valid());
  // A 256-character name is too long, so the object is not valid.
  EXPECT_FALSE(FileMac(dir_, std::string(256, 'n')).valid());
  FileMac file(dir_ + "/data.bin");
  EXPECT_TRUE(file.valid());
  std::string directory, name;
  file.getFileInfo(directory, name);
  EXPECT_EQ(directory, dir_);
  EXPECT_EQ(name, "data.bin");
  EXPECT_EQ(file.getFileInfo(), dir_ + "/data.bin");
  EXPECT_FALSE(file.exists());
}

TEST_F(FileMacTest, CreateWriteReadClose) {
  FileMac file(dir_, "data.bin");
  EXPECT_EQ(file.createDataFork(), orlix::kFileNoErr);
  // The file now exists, so a second create reports a duplicate.
  EXPECT_EQ(file.createDataFork(), orlix::kFileDuplicateErr);
  EXPECT_TRUE(file.exists());

  char buffer[16] = {};
  long count = 4;
  // Fork operations on a closed fork.
  EXPECT_EQ(file.dataForkRead(buffer, &count), orlix::kFileNotOpenErr);
  EXPECT_EQ(file.dataForkWrite("x", 1), orlix::kFileNotOpenErr);
  EXPECT_EQ(file.closeDataFork(), orlix::kFileNotOpenErr);
  EXPECT_EQ(file.dataForkSize(), -1);

  ASSERT_EQ(file.openDataFork(fsRdWrPerm), orlix::kFileNoErr);
  EXPECT_TRUE(file.dataForkOpen());
  EXPECT_GE(file.getDataForkRefNum(), 0);
  EXPECT_EQ(file.dataForkWrite("0123456789", 10), orlix::kFileNoErr);
  EXPECT_EQ(file.dataForkSize(), 10);

  count = 4;
  EXPECT_EQ(file.dataForkRead(buffer, &count), orlix::kFileNoErr);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  count = 4;
  // Reading 4 bytes at offset 8 of the 10-byte fork finds only 2. count is lowered to 2, the
  // status is EOF, and getError keeps that EOF.
  EXPECT_EQ(file.dataForkReadWithOffset(buffer, &count, 8), orlix::kFileEOFErr);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(std::string(buffer, 2), "89");
  EXPECT_EQ(file.getError(), orlix::kFileEOFErr);

  EXPECT_EQ(file.closeDataFork(), orlix::kFileNoErr);
  EXPECT_FALSE(file.dataForkOpen());
  // After closing, the reference number goes back to -1, the same value a never-opened resource
  // fork gives.
  EXPECT_EQ(file.getDataForkRefNum(), -1);
}

TEST_F(FileMacTest, OpenFailuresAndResourceForks) {
  FileMac missing(dir_ + "/missing.bin");
  EXPECT_EQ(missing.openDataFork(fsRdPerm), orlix::kFileNotFoundErr);
  EXPECT_FALSE(missing.dataForkOpen());
  EXPECT_EQ(missing.getError(), orlix::kFileNotFoundErr);
  FileMac directory(dir_);
  // A directory cannot be opened as a data fork.
  EXPECT_NE(directory.openDataFork(fsRdPerm), orlix::kFileNoErr);
  EXPECT_NE(missing.OpenResourceFork(fsRdPerm), orlix::kFileNoErr);
  EXPECT_FALSE(missing.ResourceForkOpen());
  EXPECT_EQ(missing.GetResourceForkRefNum(), -1);
  EXPECT_FALSE(missing.Use());
}

}  // namespace
