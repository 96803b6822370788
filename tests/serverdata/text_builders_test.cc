// CFileHdlr and CBuffer: collecting text and writing it out.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "section_test_support.h"
#include "serverdata/buffer.h"
#include "serverdata/file_hdlr.h"

namespace {

// Binary mode keeps the bytes exactly as committed, so the comparisons see line endings unchanged.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(FileHdlr, CollectsAndCommits) {
  orlix_test::TempDir dir;
  std::string path = dir.Write("Queue.bididata", "old content");
  CFileHdlr file(path);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(ReadFile(path), "");  // opening replaces the file

  EXPECT_EQ(file.Commit(), -1);  // nothing collected yet
  EXPECT_EQ(file.AddString("count="), 6);
  EXPECT_EQ(file.AddInt(-42), 3);
  EXPECT_EQ(file.AddString(" ratio="), 7);
  EXPECT_EQ(file.AddFloat(2.0 / 3.0), 8);  // 0.666667
  EXPECT_EQ(file.AddFloat(1e7), 5);        // 1e+07
  // The pieces are joined with no separator, so 0.666667 and 1e+07 run together; 6+3+7+8+5 gives
  // the 29 that Commit returns next.
  EXPECT_EQ(file.Buffer(), "count=-42 ratio=0.6666671e+07");
  EXPECT_EQ(file.Commit(), 29);
  // Commit empties the collected text, so later additions start a new piece.
  EXPECT_EQ(file.Buffer(), "");

  file.AddString("dropped");
  // Discard returns the length it dropped, 7 here, and writes nothing; with nothing pending the
  // second call returns -1.
  EXPECT_EQ(file.Discard(), 7);
  EXPECT_EQ(file.Discard(), -1);
  file.AddString("\nend\n");
  EXPECT_EQ(file.Commit(), 5);
  // Only the two committed pieces reach the file; "dropped" never does.
  EXPECT_EQ(ReadFile(path), "count=-42 ratio=0.6666671e+07\nend\n");
}

TEST(FileHdlr, PathOnlyAndUnopenableFilesNeverWrite) {
  orlix_test::TempDir dir;
  // With mode "r" the handler only keeps the path: it is not open and Commit returns -1.
  CFileHdlr path_only(dir.path() + "/kept", "r");
  EXPECT_FALSE(path_only.IsOpen());
  EXPECT_EQ(path_only.Path(), dir.path() + "/kept");
  path_only.AddString("x");
  EXPECT_EQ(path_only.Commit(), -1);

  CFileHdlr empty_path("");
  EXPECT_FALSE(empty_path.IsOpen());
  // A path whose folder does not exist cannot be opened either, so what is collected is never
  // written.
  CFileHdlr no_folder(dir.path() + "/missing/folder/file");
  EXPECT_FALSE(no_folder.IsOpen());
  no_folder.AddString("x");
  EXPECT_EQ(no_folder.Commit(), -1);
}

TEST(Buffer, BuildsWideAndNarrowText) {
  CBuffer buffer;
  // Counts are in wide characters, so the accented letter counts as one of the 6.
  EXPECT_EQ(buffer.AddString(L"Tray\u00e9@"), 6);
  EXPECT_EQ(buffer.AddInt(100), 3);
  EXPECT_EQ(buffer.AddString(L"@"), 1);
  EXPECT_EQ(buffer.AddFloat(0.5), 3);
  EXPECT_EQ(buffer.AddCString("narrow"), 6);
  EXPECT_EQ(buffer.GetStringData(), L"Tray\u00e9@100@0.5");
  // Narrow text added with AddCString is kept apart from the wide text.
  EXPECT_EQ(buffer.GetCStrData(), "narrow");
}

}  // namespace
