// The popup job-note record store and the legacy text conversion.
#include "serverdata/pde_data_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "host/memory_host.h"
#include "serverdata/command_job_seam.h"
#include "serverdata/diagnostics.h"
#include "serverdata/ppd_msg_hdlr.h"
#include "serverdata/section_test_support.h"

namespace {

std::string g_destination;
// Registered by address in SetUp, so the store calls it on each read or write and sees any change
// a test makes to g_destination, such as clearing it.
std::string Destination() { return g_destination; }

class PDEDataStoreTest : public ::testing::Test {
 protected:
  // Each test starts from a PPD with no PopupJnData section, which the first check in
  // EmptyForeignAndMissingSections relies on.
  void SetUp() override {
    g_destination = dir_.Write("queue.ppd", orlix_test::MinimalPpd(""));
    orlix::SetDestinationPPDSource(&Destination);
  }
  void TearDown() override { orlix::SetDestinationPPDSource(nullptr); }

  // The queue's PPD after a filter answered with the section `text`.
  void StoreSection(const std::string& text) {
    orlix::ScopedDiagnosticCapture messages;
    // Commit only prints "PPD:" update messages, so its path can be empty. The captured messages
    // become PPD lines, and the file is rewritten with only those lines, as the scheduler would
    // store them.
    CPPDMsgHdlr("", "PopupJnData").Commit(std::string_view(text));
    std::ofstream(g_destination) << orlix_test::MinimalPpd(orlix_test::PpdLinesFromMessages(messages.text()));
  }

  std::string Records(std::initializer_list<std::pair<std::string, std::string>> entries) {
    orlix::PlistDictionary d;
    for (const auto& [user, text] : entries) d.Set(user, orlix::PlistValue(text));
    return orlix::ToPlistXml(orlix::PlistValue(d));
  }

  orlix_test::TempDir dir_;
  orlix::MemoryHost host_;
  // Declared after host_, which must exist first. While it is installed, commands from
  // VXPDEDataWrite land in host_.SentCommands() for the checks below.
  orlix::ScopedCurrentHost installed_{host_};
  std::string me_ = orlix::CurrentLoginName();
};

TEST_F(PDEDataStoreTest, ReadsTheCurrentUsersEntry) {
  StoreSection(Records({{me_, "Room 4.12 – Zürich"}, {"someone-else", "theirs"}}));
  char buffer[64];
  std::size_t length = 0;
  // Returns 0 on success. length counts bytes without the terminator: 21 here, since the dash
  // takes three bytes and the umlaut two.
  EXPECT_EQ(VXPDEDataRead("ignored", buffer, sizeof buffer, &length), 0);
  EXPECT_STREQ(buffer, "Room 4.12 – Zürich");
  EXPECT_EQ(length, std::strlen("Room 4.12 – Zürich"));
}

TEST_F(PDEDataStoreTest, EmptyForeignAndMissingSections) {
  std::string text = "x";
  // With no section yet, the read succeeds with empty text. A section that is not a property list,
  // a dictionary without this user, and an empty PPD path each return 1 instead.
  EXPECT_EQ(VXPDEDataRead(nullptr, &text), 0);  // no section yet
  EXPECT_EQ(text, "");
  StoreSection("this is not a property list");
  EXPECT_EQ(VXPDEDataRead(nullptr, &text), 1);
  EXPECT_EQ(text, "");
  StoreSection(Records({{"someone-else", "theirs"}}));
  EXPECT_EQ(VXPDEDataRead(nullptr, &text), 1);
  g_destination.clear();
  EXPECT_EQ(VXPDEDataRead(nullptr, &text), 1);
  EXPECT_EQ(VXPDEDataWrite(nullptr, "x", 1), 1);
  EXPECT_TRUE(host_.SentCommands().empty());
}

TEST_F(PDEDataStoreTest, AWriteKeepsTheOtherUsersEntries) {
  StoreSection(Records({{me_, "old"}, {"b-user", "B's"}}));
  ASSERT_EQ(VXPDEDataWrite(nullptr, "new text", 0), 0);
  ASSERT_EQ(host_.SentCommands().size(), 1u);
  EXPECT_EQ(host_.SentCommands()[0].job_title, "command_PopupJnData");
  // The sent text is the whole dictionary with only this user's entry replaced. A write therefore
  // reads, edits and resends the full section.
  EXPECT_EQ(host_.SentCommands()[0].text, Records({{me_, "new text"}, {"b-user", "B's"}}));
}

// Entries of any type another program keeps beside the users' texts, dates
// included, survive a write.
TEST_F(PDEDataStoreTest, AWriteKeepsEntriesOfEveryType) {
  orlix::PlistDictionary d;
  d.Set("b-user", orlix::PlistValue("B's"));
  d.Set("updated", orlix::PlistValue(orlix::PlistDate{756216000, 0}));
  d.Set("count", orlix::PlistValue(2));
  d.Set("blob", orlix::PlistValue(orlix::PlistData{0x00, 0x7F}));
  StoreSection(orlix::ToPlistXml(orlix::PlistValue(d)));
  ASSERT_EQ(VXPDEDataWrite(nullptr, "Réunion €", 0), 0);
  d.Set(me_, orlix::PlistValue("Réunion €"));
  ASSERT_EQ(host_.SentCommands().size(), 1u);
  // Compared as parsed values rather than XML text, so the date, integer and data entries must
  // keep their type and value but not their exact XML form.
  EXPECT_EQ(orlix::FromPlistXml(host_.SentCommands()[0].text), orlix::PlistValue(d));
}

TEST_F(PDEDataStoreTest, AWriteOverAForeignSectionStartsAFreshDictionary) {
  StoreSection("garbage");
  ASSERT_EQ(VXPDEDataWrite(nullptr, "mine", 0), 0);
  EXPECT_EQ(host_.SentCommands().at(0).text, Records({{me_, "mine"}}));
}

TEST_F(PDEDataStoreTest, LongTextIsCutToTheCallersBuffer) {
  StoreSection(Records({{me_, "abcdé"}}));
  char buffer[6];
  std::size_t length = 0;
  // "abcdé" is 6 bytes and needs 7 with the terminator. Five bytes would fit in 6 but would split
  // é, so the read stops at 4.
  EXPECT_EQ(VXPDEDataRead(nullptr, buffer, sizeof buffer, &length), 0);
  EXPECT_STREQ(buffer, "abcd");  // not half of the é
  EXPECT_EQ(length, 4u);
}

TEST(MacRomanToUTF8, ConvertsFromTheLegacyEncodings) {
  EXPECT_STREQ(macRomanToUTF8("caf\x8E"), "café");
  orlix::SetPopupJobNotesJapanese(true);
  EXPECT_STREQ(macRomanToUTF8("\x93\x8C\x8B\x9E"), "東京");
  EXPECT_STREQ(macRomanToUTF8("\x93"), "[conv from MR or SJ failed]");
  // Reset, because the mode is set through a free function and would otherwise carry into later
  // conversions.
  orlix::SetPopupJobNotesJapanese(false);
  std::string longText(200, '\x8E');  // 400 bytes of UTF-8
  EXPECT_STREQ(macRomanToUTF8(longText.c_str()), "[MR or SJ conv to UTF8 failed]");
  const char* first = macRomanToUTF8("a");
  macRomanToUTF8("b");
  // Each call reuses the one buffer, so a caller must copy a result before converting again.
  EXPECT_STREQ(first, "b");  // one buffer for the process
}

}  // namespace
