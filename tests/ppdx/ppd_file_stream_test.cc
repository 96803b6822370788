#include "ppdx/ppd_file_stream.h"

#include <cstring>
#include <string>
#include <vector>

#include "ppd_test_support.h"
#include "ppdx/ppd_file.h"

namespace {

using orlix::MemoryPPDFile;
using orlix::testing::PPDTest;

class PPDFileStreamTest : public PPDTest {};

TEST_F(PPDFileStreamTest, LineAcrossChunkBoundaryComesBackWhole) {
  // Filler lines of 99 bytes + LF up to just before the boundary, then a
  // line that starts 10 bytes before it.
  const std::size_t boundary = PPDFileStream::kChunkSize;
  std::string text;
  while (text.size() + 100 <= boundary - 10) text += std::string(99, 'f') + "\n";
  text += std::string(boundary - 10 - text.size() - 1, 'g') + "\n";
  ASSERT_EQ(text.size(), boundary - 10);
  text += "*ModelName: \"split across\"\n*Last: 1\n";

  MemoryPPDFile file(text);
  PPDFileStream stream(&file, true);
  ASSERT_TRUE(stream.Good());
  char line[256];
  std::string split;
  std::string last;
  while (stream.GetLine(line)) {
    if (line[0] == '*' && split.empty()) split = line;
    else if (line[0] == '*') last = line;
  }
  EXPECT_EQ(split, "*ModelName: \"split across\"");
  EXPECT_EQ(last, "*Last: 1");
}

TEST_F(PPDFileStreamTest, EveryLineOfAThreeChunkFileComesBackWholeInOrder) {
  // Numbered lines of varying length, so that both chunk boundaries fall
  // inside a line; the last chunk is a short one.
  const std::size_t boundary = PPDFileStream::kChunkSize;
  std::string text;
  std::vector<std::string> lines;
  for (int i = 0; text.size() < 2 * boundary + 5000; ++i) {
    lines.push_back("*Line" + std::to_string(i) + ": \"" + std::string(static_cast<std::size_t>(i % 150), 'x') + "\"");
    text += lines.back() + "\n";
  }
  MemoryPPDFile file(text);
  PPDFileStream stream(&file, true);
  ASSERT_TRUE(stream.Good());
  char line[256];
  std::vector<std::string> read;
  while (stream.GetLine(line)) {
    read.emplace_back(line);
    ASSERT_EQ(stream.LineSize(), read.back().size()) << read.size();
  }
  EXPECT_EQ(read, lines);
}

TEST_F(PPDFileStreamTest, JoinedHalvesAreCutAt255Bytes) {
  const std::size_t boundary = PPDFileStream::kChunkSize;
  std::string text(boundary - 200, '\n');
  text += std::string(400, 'h') + "\n";
  MemoryPPDFile file(text);
  PPDFileStream stream(&file, true);
  char line[256];
  while (stream.GetLine(line)) {
  }
  EXPECT_EQ(std::string(line), std::string(255, 'h'));
}

TEST_F(PPDFileStreamTest, LastLineWithoutEndReturnsFalse) {
  MemoryPPDFile file("*A: 1\n*B: 2");
  PPDFileStream stream(&file, true);
  char line[256];
  EXPECT_TRUE(stream.GetLine(line));
  EXPECT_STREQ(line, "*A: 1");
  EXPECT_FALSE(stream.GetLine(line));
  EXPECT_STREQ(line, "*B: 2");
}

// LineSize is the stored line's length as a C string, on every path a line
// takes: NUL bytes inside it (in a file that has them and in one that does
// not), CR LF, a peeked line, the end marker, a line joined across chunks.
TEST_F(PPDFileStreamTest, LineSizeIsTheStoredLinesLength) {
  const std::size_t boundary = PPDFileStream::kChunkSize;
  std::string joined(boundary - 20, '\n');
  joined += std::string(30, 'j') + std::string(1, '\0') + "tail\n*After: 1\n";
  const std::string texts[] = {
      "*A: 1\n*B: 22\n\n*C: 333",
      std::string("*A: 1\n*Nul: ab\0cd\n\0\n*After: 22\n", 32),
      "*A: 1\r\n*B: 22\r*C\n*% End of PPD file\n*Never: 1\n",
      joined,
  };
  for (const std::string& text : texts) {
    PPDStream::ClearEndOfDocument();
    MemoryPPDFile file(text);
    PPDFileStream stream(&file, true);
    char line[256];
    for (int i = 0; i < 12; ++i) {
      SCOPED_TRACE(i);
      bool more = i % 3 == 1 ? stream.PeekLine(line) : stream.GetLine(line);
      EXPECT_EQ(stream.LineSize(), std::strlen(line)) << line;
      if (!more) break;
    }
  }
  PPDStream::ClearEndOfDocument();
}

TEST_F(PPDFileStreamTest, BadAndEmptyStreams) {
  EXPECT_TRUE(PPDFileStream(nullptr, true).Bad());
  PPDFile missing(std::string("/nonexistent/dir/missing.ppd"));
  EXPECT_TRUE(PPDFileStream(&missing, true).Bad());

  MemoryPPDFile file("*A: 1\n");
  PPDFileStream unbuffered(&file, false);
  char line[256];
  EXPECT_TRUE(unbuffered.Good());
  EXPECT_FALSE(unbuffered.GetLine(line));
  EXPECT_STREQ(line, "");
}

}  // namespace
