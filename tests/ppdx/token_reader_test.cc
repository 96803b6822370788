#include <cstring>
#include <string>
#include <string_view>

#include "ppd_test_support.h"
#include "ppdx/ppd_file_stream.h"
#include "ppdx/ppdx.h"

namespace {

using orlix::MemoryPPDFile;
using orlix::testing::PPDTest;

PPDStream Over(const std::string& text) { return PPDStream(text.data(), static_cast<long>(text.size())); }

class TokenReaderTest : public PPDTest {};

TEST_F(TokenReaderTest, NextToken) {
  struct Case {
    std::string text;
    const char* delimiters;
    bool strip;
    bool result;
    std::string token;
    std::string rest;  // what the stream still holds
  } cases[] = {
      {"*PageSize Letter", kMainKeywordDelimiters, true, true, "*PageSize", "Letter"},
      {"*PageSize: x", kMainKeywordDelimiters, true, true, "*PageSize", " x"},
      {"Letter/US Letter: \"x\"", kOptionKeywordDelimiters, true, true, "Letter", "US Letter: \"x\""},
      {"  value  \r\n", kEndofLineDelimiters, true, true, "value", "\n"},
      {"   ", kEndofLineDelimiters, true, true, "", ""},  // only blanks: true, empty
      {"   ", kMainKeywordDelimiters, true, false, "", "  "},  // the blank is a delimiter
      {"", kMainKeywordDelimiters, true, false, "", ""},
      {"ab\r\ncd", "", false, true, "ab", "cd"},       // CR LF dropped
      {"ab\rcd", "", false, true, "ab", "cd"},         // lone CR ends
      {"a|b", kFlagKeywordDelimiters, true, true, "a", "b"},
      {"(1;99;1;5)", kRangeStringDelimiters, true, false, "", "1;99;1;5)"},
      {"1;99", kRangeStringDelimiters, true, true, "1", "99"},
      {std::string(300, 'k'), "", false, true, std::string(255, 'k'), std::string(45, 'k')},
      {"a\r\r\nb", "", false, true, "a", "\r\nb"},              // CR before CR ends
      {"a b\nc", nullptr, false, true, "a b", "c"},              // no set: the line
      {"a:b", kEndofLineDelimiters, false, true, "a:b", ""},      // sets change per call
      {std::string(254, 'k') + "\r\n", "", false, true, std::string(254, 'k') + "\r", "\n"},  // full with CR
      // A NUL byte is read over, but readers see the token end there.
      {std::string("ab\0cd:e", 7), kMainKeywordDelimiters, true, true, "ab", "e"},
      {std::string(" \0x/y", 5), kOptionKeywordDelimiters, true, true, "", "y"},
      {std::string("a \0", 3), "", false, true, "a ", ""},
  };
  for (const Case& c : cases) {
    PPDStream s = Over(c.text);
    char buffer[256];
    EXPECT_EQ(PPDX::NextToken(s, buffer, c.delimiters, c.strip), c.result) << c.text;
    EXPECT_EQ(std::string(buffer), c.token) << c.text;
    std::string rest;
    char ch;
    while (s.GetChar(ch)) rest += ch;
    EXPECT_EQ(rest, c.rest) << c.text;

    // The view reader gives the same token, as bytes of the text itself.
    PPDStream v = Over(c.text);
    std::string_view view;
    EXPECT_EQ(PPDX::NextTokenView(v, &view, c.delimiters, c.strip), c.result) << c.text;
    EXPECT_EQ(view, c.token) << c.text;
    if (!view.empty()) {
      EXPECT_GE(view.data(), c.text.data()) << c.text;
      EXPECT_LE(view.data() + view.size(), c.text.data() + c.text.size()) << c.text;
    }
    if (!c.text.empty()) {
      EXPECT_EQ(v.Cursor(), c.text.data() + (c.text.size() - c.rest.size())) << c.text;
    }
  }
  PPDStream s = Over("x");
  EXPECT_FALSE(PPDX::NextToken(s, nullptr, "", false));
}

TEST_F(TokenReaderTest, StripAndMainKeyword) {
  char text[32] = " \t a b \t";
  PPDX::StripLeadingWhiteSpace(text);
  EXPECT_STREQ(text, "a b \t");
  PPDX::StripTrailingWhiteSpace(text);
  EXPECT_STREQ(text, "a b");
  char blanks[8] = "   ";
  PPDX::StripTrailingWhiteSpace(blanks);
  EXPECT_STREQ(blanks, " ");  // the first byte stays

  char option[256];
  PPDX::ParseMainKeyword("*PageSize/Letter/x", option);
  EXPECT_STREQ(option, "Letter/x");
  PPDX::ParseMainKeyword("*PageSize", option);
  EXPECT_STREQ(option, "");
}

// Runs a reader over the first line of `document` with the rest of the
// document published as the parse's file stream.
struct ReadResult {
  long count;
  std::string value;
  std::string next_line;  // the next line the parse would see
};

template <class Reader>
ReadResult ReadValue(const std::string& document, long limit, Reader reader) {
  MemoryPPDFile file(document);
  PPDFileStream fs(&file, true);
  PPDX model;
  model.PublishFileStream(&fs);
  char first[256];
  fs.GetLine(first);
  PPDStream line(first, static_cast<long>(std::strlen(first)));
  std::string buffer(static_cast<std::size_t>(limit) + 1, '#');
  ReadResult r;
  r.count = (model.*reader)(line, buffer.data(), limit);
  r.value = buffer;
  char next[256] = "";
  fs.GetLine(next);
  r.next_line = next;
  model.PublishFileStream(nullptr);
  return r;
}

std::string Terminated(const std::string& s) { return s.substr(0, s.find('\0')); }

TEST_F(TokenReaderTest, GetQuotedString) {
  struct Case {
    std::string document;
    long limit;
    long count;
    std::string value;
    std::string next_line;
  } cases[] = {
      {"*ModelName: \"Orlix X7500\"\n*Next: 1\n", 256, 12, "Orlix X7500", "*Next: 1"},
      {"*ModelName: \"\"\n*Next: 1\n", 256, 0, "", "*Next: 1"},
      {"*ModelName: \"abcdef\"\n", 4, 3, "abc", ""},
      // Split over lines: joined with LF; empty lines skipped.
      {"*Note: \"first\n\nsecond\" tail\n*Next: 1\n", 256, 12, "first\nsecond", "*Next: 1"},
      // A keyword line ends the value and is consumed.
      {"*Note: \"open\n*Next: 1\n*After: 2\n", 256, 5, "open", "*After: 2"},
      // Running out of lines gives 0.
      {"*Note: \"open\nmore\n", 256, 0, "open\nmore", ""},
  };
  for (const Case& c : cases) {
    ReadResult r = ReadValue(c.document, c.limit, &PPDX::GetQuotedString);
    EXPECT_EQ(r.count, c.count) << c.document;
    EXPECT_EQ(Terminated(r.value), c.value) << c.document;
    EXPECT_EQ(r.next_line, c.next_line) << c.document;
  }
}

TEST_F(TokenReaderTest, GetPostscriptString) {
  struct Case {
    std::string document;
    long limit;
    long count;
    std::string bytes;  // the first `count` bytes of the buffer
    std::string next_line;
  } cases[] = {
      {"*PageSize A4: \"<</PageSize[595 842]>>setpagedevice\"\n*N: 1\n", 4096, 36,
       "<</PageSize[595 842]>>setpagedevice\n", "*N: 1"},
      {"*Empty: \"\"\n*N: 1\n", 4096, 0, "", "*N: 1"},
      {"*NoQuote: x\n*N: 1\n", 4096, 0, "", "*N: 1"},
      {"*Duplex On: \"\n  <</Duplex true>> setpagedevice\"\n*End\n", 4096, 34,
       "\n  <</Duplex true>> setpagedevice\n", "*End"},
      // A comment line keeps the text after "*%"; another keyword ends the value.
      {"*X On: \"a\n*%b c\n*Other: 1\n*After: 2\n", 4096, 6, "a\nb c\n", "*After: 2"},
      // Overflow: an LF at limit - 1.
      {"*X On: \"abcdefgh\"\n", 5, 5, "abcd\n", ""},
      {"*X On: \"abc\"\n*N: 1\n", 4, 4, "abc\n", "*N: 1"},  // the quote right at the limit
      // The same on a continuation line: cut with bytes left, the quote at
      // the limit, and a line that fills the value up to it.
      {"*X On: \"ab\ncdefgh\"\n*N: 1\n", 6, 6, "ab\ncd\n", "*N: 1"},
      {"*X On: \"ab\ncd\"\n*N: 1\n", 6, 6, "ab\ncd\n", "*N: 1"},
      {"*X On: \"ab\ncd\nef\"\n*N: 1\n", 6, 6, "ab\ncd\n", "*N: 1"},
      {"*X On: \"ab\ncd\"\n*N: 1\n", 7, 6, "ab\ncd\n", "*N: 1"},
  };
  for (const Case& c : cases) {
    ReadResult r = ReadValue(c.document, c.limit, &PPDX::GetPostscriptString);
    EXPECT_EQ(r.count, c.count) << c.document;
    EXPECT_EQ(r.value.substr(0, static_cast<std::size_t>(std::max(r.count, 0L))), c.bytes)
        << c.document;
    EXPECT_EQ(r.next_line, c.next_line) << c.document;
  }

  // Within a line a 0xFF byte reads as its end: the value is not closed
  // there, and without a file stream to go on in it ends.
  PPDX model;
  const std::string text = "\"ab\xFF" "cd\"";
  PPDStream line = Over(text);
  char buffer[16];
  EXPECT_EQ(model.GetPostscriptString(line, buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "ab\n");
}

}  // namespace
