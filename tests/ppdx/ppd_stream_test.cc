/*
 * Tests PPDStream, a reader over a caller's byte buffer. GetLine ends a line at LF, CR or a 0xFF
 * byte, cuts it at 255 bytes and returns false when no terminator ended the line. An end-of-PPD
 * comment line sets a flag that every stream shares until ClearEndOfDocument is called. The
 * character calls, status and copying are checked directly, and SkipRun is compared with a
 * byte-by-byte scan over a stop table.
 */
#include "ppdx/ppd_stream.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ppd_test_support.h"
#include "util/log.h"

namespace {

using orlix::testing::PPDTest;

struct LineRead {
  std::string line;
  bool result;
};

// Reads until the stream is at its end or max_reads lines have been taken, so a stream that never
// ends still stops.
std::vector<LineRead> ReadLines(const std::string& text, int max_reads = 10) {
  PPDStream stream(text.data(), static_cast<long>(text.size()));
  std::vector<LineRead> reads;
  char line[256];
  for (int i = 0; i < max_reads && !stream.AtEnd(); ++i) {
    bool r = stream.GetLine(line);
    reads.push_back({line, r});
  }
  return reads;
}

class PPDStreamTest : public PPDTest {};

// Worked example: 300 x's come back as 255 bytes with false, since no terminator ended the cut,
// and then the other 45 with true; a 0xFF byte likewise ends its line with false.
TEST_F(PPDStreamTest, LineEndsAndCuts) {
  std::string l300(300, 'x');
  std::string l255(255, 'y');
  struct Case {
    std::string text;
    std::vector<LineRead> expected;
  } cases[] = {
      {"a\nb\n", {{"a", true}, {"b", true}}},
      {"a\r\nb", {{"a", true}, {"", true}, {"b", false}}},  // CR LF: an extra empty line
      {"a\rb\r", {{"a", true}, {"b", true}}},
      {l300 + "\n", {{l300.substr(0, 255), false}, {std::string(45, 'x'), true}}},
      {l255 + "\nz\n", {{l255, true}, {"z", true}}},
      {"ab\xff" "cd\n", {{"ab", false}, {"cd", true}}},
      // A CR or 0xFF byte first met lines after the start still ends its line.
      {"a\nb\n" + l255 + "\nc\rd\n", {{"a", true}, {"b", true}, {l255, true}, {"c", true}, {"d", true}}},
      {"a\nb\nc\xff" "d\n", {{"a", true}, {"b", true}, {"c", false}, {"d", true}}},
  };
  for (const Case& c : cases) {
    std::vector<LineRead> got = ReadLines(c.text);
    ASSERT_EQ(got.size(), c.expected.size()) << c.text.substr(0, 20);
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].line, c.expected[i].line) << c.text.substr(0, 20) << " #" << i;
      EXPECT_EQ(got[i].result, c.expected[i].result) << c.text.substr(0, 20) << " #" << i;
    }
  }
}

// A line cut at exactly 255 bytes reads as false yet leaves the stream Good and at its end, while
// a short unterminated line reports EndOfFile.
TEST_F(PPDStreamTest, StatusAfterALine) {
  char line[256];
  std::string ended = "ab\n";
  PPDStream first(ended.data(), static_cast<long>(ended.size()));
  EXPECT_TRUE(first.GetLine(line));
  EXPECT_TRUE(first.Good());
  std::string open = "ab";
  PPDStream second(open.data(), static_cast<long>(open.size()));
  EXPECT_FALSE(second.GetLine(line));
  EXPECT_STREQ(line, "ab");
  EXPECT_TRUE(second.EndOfFile());
  std::string full(255, 'q');
  PPDStream third(full.data(), static_cast<long>(full.size()));
  EXPECT_FALSE(third.GetLine(line));  // cut: no terminator after 255 bytes
  EXPECT_EQ(std::string(line), full);
  EXPECT_TRUE(third.Good());
  EXPECT_TRUE(third.AtEnd());
}

TEST_F(PPDStreamTest, ByteFFIsLogged) {
  orlix::ScopedLogCapture capture;
  ReadLines("ab\xff\n");
  // The log names the index where the 0xFF byte stood, which is 2 after "ab".
  EXPECT_TRUE(capture.sink().Contains("PPDStream::GetLine theChar == EOF, i 2"));
}

// The end line itself reads as true with an empty line; from then on every GetLine, on this stream
// or a new one, returns false until the flag is cleared, after which the second stream reads
// normally.
TEST_F(PPDStreamTest, EndMarkerStopsEveryStreamUntilCleared) {
  orlix::ScopedLogCapture capture;
  std::string text = "*% End of PPD file for X\n*Next: 1\n";
  PPDStream stream(text.data(), static_cast<long>(text.size()));
  char line[256];
  EXPECT_TRUE(stream.GetLine(line));
  EXPECT_STREQ(line, "");
  EXPECT_TRUE(PPDStream::EndOfDocumentSeen());
  EXPECT_FALSE(stream.GetLine(line));
  EXPECT_STREQ(line, "");
  std::string other = "*Other: 2\n";
  PPDStream second(other.data(), static_cast<long>(other.size()));
  EXPECT_FALSE(second.GetLine(line));
  EXPECT_TRUE(capture.sink().Contains("FIT208051"));
  PPDStream::ClearEndOfDocument();
  EXPECT_TRUE(second.GetLine(line));
  EXPECT_STREQ(line, "*Other: 2");
}

TEST_F(PPDStreamTest, CharactersStatusAndConstruction) {
  PPDStream empty;
  EXPECT_TRUE(empty.Good());
  EXPECT_EQ(empty.PeekChar(), -1);
  // A null buffer or a zero length gives a Bad stream, while a default one is Good but has nothing
  // to peek.
  EXPECT_TRUE(PPDStream(nullptr, 4).Bad());
  EXPECT_TRUE(PPDStream("x", 0).Bad());

  const char text[] = " \t\xe9z";
  PPDStream s(text, 4);
  s.SkipWhiteSpace();
  // PeekChar widens through signed char, so 0xE9 compares equal to a negative value.
  EXPECT_EQ(s.PeekChar(), static_cast<signed char>('\xe9'));  // signed widening
  char c;
  EXPECT_TRUE(s.GetChar(c));
  EXPECT_TRUE(s.GetChar(c));
  EXPECT_EQ(c, 'z');
  EXPECT_FALSE(s.GetChar(c));
  // A failed GetChar at the end stores 0xFF in its argument.
  EXPECT_EQ(static_cast<unsigned char>(c), 0xFF);
  EXPECT_TRUE(s.EndOfFile());

  // A copy keeps the end-of-file state; Setup rebinds it to a buffer and starts it again at the
  // first byte.
  PPDStream copy = s;
  EXPECT_TRUE(copy.EndOfFile());
  copy.Setup(text, 4);
  EXPECT_TRUE(copy.Good());
  EXPECT_EQ(copy.PeekChar(), ' ');
}

}  // namespace

namespace {

// The run reader against a plain byte-by-byte scan: every length around the
// sixteen-byte steps, the stop byte at every place, `max` short of it, runs
// that start at the stream's first byte and further in, a set listed for
// the block test and one too large to list. The bytes sit at the end of
// their buffer, so a read past the stream would be seen by the sanitizer
// build.
TEST(PPDStreamRunTest, SkipRunStopsWhereAByteScanStops) {
  const StopBytes listed = MakeStopBytes(std::string_view(":/\n\r\0", 5));
  const StopBytes unlisted = MakeStopBytes(std::string_view(":/;()|\"'\n\r\0", 11));
  ASSERT_TRUE(listed.listed);
  ASSERT_FALSE(unlisted.listed);
  for (const StopBytes* stop : {&listed, &unlisted}) {
    for (std::size_t prefix : {0, 5, 20}) {
      for (std::size_t length = 0; length <= 40; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {  // at == length: no stop byte
          for (char byte : {':', '\0', '\r', static_cast<char>(0xFF)}) {
            std::vector<char> bytes(prefix + length, 'a');
            if (at < length) bytes[prefix + at] = byte;
            // max is the run length, or one short of the stop byte's place, so the limit is also
            // reached before the stop byte.
            for (std::size_t max : {length, at > 0 ? at - 1 : 0}) {
              PPDStream stream(bytes.data(), static_cast<long>(bytes.size()));
              // Advances one byte at a time to the run's start, so SkipRun begins either at the
              // stream's first byte or further in.
              for (char c; stream.Cursor() < bytes.data() + prefix;) stream.GetChar(c);
              const char* run = bytes.data() + prefix;
              std::size_t expected = 0;
              // The reference count is the number of bytes, up to min(max, length), that are not
              // marked in the stop table.
              while (expected < std::min(max, length) &&
                     !stop->table[static_cast<unsigned char>(run[expected])])
                ++expected;
              ASSERT_EQ(stream.SkipRun(max, *stop), expected)
                  << "prefix " << prefix << " length " << length << " at " << at << " max "
                  << max << " byte " << int(byte) << (stop->listed ? " listed" : " table");
              // SkipRun must move the cursor by exactly the count it returns.
              ASSERT_EQ(stream.Cursor(), run + expected);
            }
          }
        }
      }
    }
  }
}

}  // namespace
