// Sections in the queue's PPD: "PPD:" update messages, and reading the
// attributes back through libcups from a PPD file.
#include <gtest/gtest.h>

#include <sstream>

#include "section_test_support.h"
#include "serverdata/diagnostics.h"
#include "serverdata/ppd_file_ptr.h"
#include "serverdata/ppd_msg_hdlr.h"
#include "serverdata/section_chunks.h"
#include "serverdata/section_data.h"

namespace {

using orlix::ScopedDiagnosticCapture;
using orlix_test::MinimalPpd;
using orlix_test::NoiseBytes;
using orlix_test::PpdLinesFromMessages;
using orlix_test::ProseBytes;
using orlix_test::TempDir;

// Runs ppdxWriteData, which prints its "PPD:" update lines to the diagnostics, and returns exactly
// what it printed.
std::string Messages(const char* key, const std::string& bytes) {
  ScopedDiagnosticCapture capture;
  EXPECT_TRUE(ppdxWriteData(key, bytes.data(), bytes.size()));
  return capture.text();
}

TEST(SectionPpd, KnownAnswerMessage) {
  // Each item is name=value on a "PPD: " line. The chunk after the last data chunk carries "" and
  // ends the section; that end chunk is all an empty input gets.
  EXPECT_EQ(Messages("VXTonerInfo", "hello"),
            "PPD: VXTonerInfo0000=eNrLSM3JyQcABiwCFQ== VXTonerInfo0001=\"\"\n");
  EXPECT_EQ(Messages("VXTonerInfo", ""), "PPD: VXTonerInfo0000=\"\"\n");
}

TEST(SectionPpd, TwentyChunksSpanSeveralLinesOfAtMost1024Bytes) {
  std::string bytes = NoiseBytes(20 * 158 - 20);  // a stored stream of 20 windows
  ASSERT_EQ(orlix::EncodeSectionChunks(bytes).size(), 20u);
  std::string messages = Messages("VXPresetsData", bytes);

  std::istringstream in(messages);
  std::string line;
  std::vector<std::string> items;
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    EXPECT_LE(line.size() + 1, 1024u);
    // Every line must start with "PPD: ". substr(4) keeps the space so the word split sees each
    // name=value item, and the name is the part before '='.
    ASSERT_EQ(line.rfind("PPD: ", 0), 0u) << line;
    std::istringstream words(line.substr(4));
    std::string item;
    while (words >> item) items.push_back(item.substr(0, item.find('=')));
  }
  EXPECT_GT(lines, 1);
  EXPECT_EQ(messages.back(), '\n');
  // 20 data chunks plus the empty end chunk give 21 names, in order, even though they span several
  // lines.
  ASSERT_EQ(items.size(), 21u);
  for (std::uint32_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i], orlix::ChunkName("VXPresetsData", i));
  // Chunk names are hex, so the end chunk after 20 data chunks is 0014, and it closes its line.
  EXPECT_NE(messages.find(" VXPresetsData0014=\"\"\n"), std::string::npos);
}

TEST(SectionPpd, LinesAreFilledUpTo1022Bytes) {
  // Items of 1 + 17 + 1 + 212 = 231 bytes: four fit after "PPD:" (928), a
  // fifth would not.
  std::string messages = Messages("VXPresetsData", NoiseBytes(158 * 6 - 20));
  std::string first = messages.substr(0, messages.find('\n'));
  // The first line holds exactly four items; the remaining two windows and the end chunk follow on
  // later lines.
  EXPECT_EQ(first.size(), 4 + 4 * 231u);
}

class SectionInPpdFile : public ::testing::Test {
 protected:
  std::string WritePpd(const std::string& body) { return dir_.Write("q.ppd", MinimalPpd(body)); }
  TempDir dir_;
};

TEST_F(SectionInPpdFile, RoundTripsThroughLibcups) {
  struct Case {
    const char* key;
    std::string bytes;
  };
  const Case cases[] = {{"VXEmpty", ""},
                        {"VXSmall", "PresetName=Office\n"},
                        {"VXOneWindow", NoiseBytes(147)},
                        {"VXLarge", ProseBytes(400000)},
                        {"VXNoise", NoiseBytes(30000)}};
  // Every case's messages become lines of one PPD that libcups parses, and each section must read
  // back whole beside the others. count starts at 99 so a call that left it untouched would show.
  std::string body;
  for (const Case& c : cases) body += PpdLinesFromMessages(Messages(c.key, c.bytes));
  orlix::PpdFilePtr ppd = orlix::OpenPpdFile(WritePpd(body).c_str());
  ASSERT_NE(ppd, nullptr);
  for (const Case& c : cases) {
    std::size_t count = 99;
    std::optional<std::string> back = ppdxReadData(ppd.get(), c.key, &count);
    ASSERT_TRUE(back.has_value()) << c.key;
    EXPECT_TRUE(*back == c.bytes) << c.key;
    EXPECT_EQ(count, c.bytes.size());
  }
  std::size_t count = 99;
  // A missing key reads as empty text with count 0, while a null PPD or a null key gives no value
  // at all.
  EXPECT_EQ(ppdxReadData(ppd.get(), "VXMissing", &count), "");
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(ppdxReadData(nullptr, "VXSmall", &count).has_value());
  EXPECT_FALSE(ppdxReadData(ppd.get(), nullptr, &count).has_value());
}

TEST_F(SectionInPpdFile, MessageHandlerReadsWideAndNarrowText) {
  std::wstring wide = L"2\nTray 1\nTray 2 \u00e9\U0001F5A8\n";
  // The section holds the raw bytes of the wchar_t array, four per character here, so the
  // character beyond U+FFFF stays one unit.
  std::string wide_bytes(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
  std::string body = PpdLinesFromMessages(Messages("VXPresetsList", wide_bytes)) +
                     PpdLinesFromMessages(Messages("VXPopupJnData", "<dict/>"));
  std::string path = WritePpd(body);

  CPPDMsgHdlr presets(path, "PresetsList");
  // The handler puts "VX" before its name; GetStringData reads the section's bytes back as wide
  // characters.
  EXPECT_EQ(presets.Key(), "VXPresetsList");
  EXPECT_EQ(presets.GetStringData(), wide);
  // The first Discard returns the number of wide characters; a second one returns -1.
  EXPECT_EQ(presets.Discard(), static_cast<long>(wide.size()));
  EXPECT_EQ(presets.Discard(), -1);
  EXPECT_EQ(CPPDMsgHdlr(path, "PopupJnData").GetCStringData(), "<dict/>");

  // A missing section, PPD or path gives empty text.
  EXPECT_EQ(CPPDMsgHdlr(path, "TrayInfo").GetStringData(), L"");
  EXPECT_EQ(CPPDMsgHdlr(dir_.path() + "/none.ppd", "PresetsList").GetStringData(), L"");
  EXPECT_EQ(CPPDMsgHdlr("", "PopupJnData").GetCStringData(), "");
}

TEST(SectionPpdHandler, CommitEmitsUpdateMessagesUnderTheKey) {
  ScopedDiagnosticCapture capture;
  // The path is never opened here, since Commit only prints messages.
  CPPDMsgHdlr handler("/unused.ppd", "PopupJnData");
  // Empty text of either width returns false and prints nothing, unlike ppdxWriteData, which
  // writes an end chunk for empty input.
  EXPECT_FALSE(handler.Commit(std::string_view()));
  EXPECT_FALSE(handler.Commit(std::wstring_view()));
  EXPECT_EQ(capture.text(), "");
  EXPECT_TRUE(handler.Commit(std::string_view("hello")));
  EXPECT_EQ(capture.text(), "PPD: VXPopupJnData0000=eNrLSM3JyQcABiwCFQ== VXPopupJnData0001=\"\"\n");

  // Wide text travels as its 4-byte characters.
  capture.Clear();
  EXPECT_TRUE(handler.Commit(std::wstring_view(L"ab")));
  // The bytes expected for L"ab": each character's low byte first, then three zeros.
  std::string bytes = std::string("a\0\0\0b\0\0\0", 8);
  std::vector<std::string> chunks = orlix::EncodeSectionChunks(bytes);
  // Commit's output equals chunk encoding followed by FormatPpdUpdateMessages under the "VX" key.
  EXPECT_EQ(capture.text(), orlix::FormatPpdUpdateMessages("VXPopupJnData", chunks));
}

}  // namespace
