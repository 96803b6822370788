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

TEST(JobNoteTextTest, ApplicationTextKeepsUtf8AndDropsStrayBytes) {
  EXPECT_EQ(ApplicationTextToUTF8("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(ApplicationTextToUTF8("a\xFF" "b\xC3"), "ab");
  char out[32];
  ConvertTextFromApplicationToUTF8("x\xE2\x82\xAC", out);
  EXPECT_STREQ(out, "x\xE2\x82\xAC");
}

}  // namespace
}  // namespace orlix
