// The text rules of the job notes: the directory-server user name and the
// UTF-8 form of application text.
#include "jobticket/job_note_text.h"

#include <gtest/gtest.h>

#include <string>

namespace orlix {
namespace {

TEST(JobNoteTextTest, LdapUserNameDoublesTheFirstSlashBeforeAColon) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"jsmith", "jsmith"},
      {"dom/:jsmith", "dom//:jsmith"},
      {"a/:b/:c", "a//:b/:c"},          // only the first one
      {"a//b/:c", "a//b/:c"},           // a "//" first: left alone
      {"a/b/:c", "a/b//:c"},            // a lone slash does not count
      {"/:x", "//:x"},
      {"trailing/", "trailing/"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AdjustLdapUserName(c.in), c.out) << c.in;
}

TEST(JobNoteTextTest, LdapUserNameIsCut) {
  EXPECT_EQ(AdjustLdapUserName(std::string(2000, 'u')).size(), kMaxUserNameBytes);
  EXPECT_EQ(AdjustLdapUserName(std::string(1022, 'u') + "/:x").size(), kMaxUserNameBytes);
}

TEST(JobNoteTextTest, ApplicationTextKeepsUtf8AndConvertsTheRestNeverDropping) {
  struct Case {
    const char* text;
    const char* encoding;
    const char* utf8;
  } cases[] = {
      {"caf\xC3\xA9", "ISOLatin1", "caf\xC3\xA9"},         // UTF-8 stays
      {"Caf\xE9", "ISOLatin1", "Caf\xC3\xA9"},              // the declared encoding
      {"Caf\x8E", "MacStandard", "Caf\xC3\xA9"},
      {"\x80 5", "WindowsANSI", "\xE2\x82\xAC 5"},
      {"\x82\xA0", "JIS83-RKSJ", "\xE3\x81\x82"},
      {"a\xFF" "b\xC3", nullptr, "a\xC3\xBF" "b\xC3\x83"},  // unknown: byte by byte
      {"\x81", "WindowsANSI", "\xC2\x81"},                  // not in the declared one either
  };
  for (const Case& c : cases) EXPECT_EQ(ApplicationTextToUTF8(c.text, c.encoding), c.utf8) << c.text;
  char out[32];
  ConvertTextFromApplicationToUTF8("x\xE2\x82\xAC", out);
  EXPECT_STREQ(out, "x\xE2\x82\xAC");
}

}  // namespace
}  // namespace orlix
