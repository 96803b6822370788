// The job notes as they go into the ticket: named-note comments, feature
// code, encryption, the user-authentication tag and the layout comments.
#include "jobticket/kav_job_note_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "crypto/credential_token.h"
#include "crypto/key_config.h"
#include "jobticket/job_note_cipher.h"
#include "jobticket/print_model_support.h"
#include "ppdx/model_options.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "support/run_program.h"
#include "util/log.h"

namespace orlix {
namespace {

using testing::Note;
using testing::PrintPPD;
using testing::Special;

// These are the counting blocks of the cipher test plus a master key; the LDAP tests show that the
// user-authentication token needs that master key.
KeyConfig FullKeys() {
  KeyConfig config;
  config.master_key.emplace();
  config.jobnote_keys.emplace();
  config.jobnote_ivs.emplace();
  for (std::size_t i = 0; i < kMasterKeySize; ++i) (*config.master_key)[i] = static_cast<uint8_t>(0xA0 + i);
  for (std::size_t i = 0; i < kJobNoteKeyBlockSize; ++i) (*config.jobnote_keys)[i] = static_cast<uint8_t>(i);
  for (std::size_t i = 0; i < kJobNoteVectorBlockSize; ++i) (*config.jobnote_ivs)[i] = static_cast<uint8_t>(0x80 + i);
  return config;
}

// The base fixture supplies model_, host_, Parse and MakeTicket. These helpers find a note, read
// its PostScript and run one full output pass.
class JobNoteListTest : public testing::PrintModelTest {
 protected:
  PPDXJobNote* NoteOf(const char* keyword) { return model_->GetControls()->FindJobNote(keyword, true); }
  // When called after Run, the code reflects whatever text the output pass left in the note.
  std::string CodeOf(const char* keyword) {
    std::string code;
    NoteOf(keyword)->PostScript(&code);
    return code;
  }
  // Each call builds a fresh list and ticket, expects status 0 and returns the fragments in the
  // order they were added; with_settings false passes no print settings.
  std::vector<TicketFragment> Run(bool with_settings = true) {
    KAVJobTicket ticket = MakeTicket();
    // Passing true makes each listed note report notesOn, as ControlBarNotesAreNotListed shows.
    KAVJobNoteList list(model_.get(), true);
    list.setOrientation(orientation_);
    EXPECT_EQ(list.outInjectionData(&ticket, with_settings ? host_.GetPrintSettings() : nullptr), 0);
    return ticket.Fragments();
  }
  // This value is handed to setOrientation; LayoutComments changes it for each case.
  int orientation_ = 1;
};

// A named note yields its %%KAVCustom comment first and then its code; a note that is not named
// yields its code only.
TEST_F(JobNoteListTest, NamedNoteAddsItsCommentThenItsCode) {
  Parse(PrintPPD(Note("*Notes1", "64", "/N1 (<*Notes1>) def") + Note("*Notes9", "64", "/N9 (<*Notes9>) def") +
                 Note("*Notes2", "64", "/N2 (<*Notes2>) def")));
  NoteOf("*Notes1")->SetNotes("Hello");
  NoteOf("*Notes9")->SetNotes("plain");
  const std::vector<TicketFragment> ticket = Run();

  const std::string code1 = CodeOf("*Notes1");
  ASSERT_FALSE(code1.empty());
  // *Notes2 has no text and is skipped; *Notes9 is no named note.
  std::vector<TicketFragment> expected = {{kSiteJobNoteComment, "%%KAVCustom1: Hello\n"},
                                          {kSiteFeature, code1},
                                          {kSiteFeature, CodeOf("*Notes9")}};
  EXPECT_EQ(ticket, expected);
}

// A note's text may hold line breaks (a pasted address); none of them may
// start a line of the job: in comment lines a line break becomes a blank, in
// PostScript strings an escape, and Ghostscript reads back the very text.
TEST_F(JobNoteListTest, NoteTextNeverStartsALineOfTheJob) {
  // The text has parentheses, a backslash, a lone LF, a lone CR, a CR LF and a forged comment
  // line.
  const std::string text = "a)b\\c(\nforged\r%%KAVCustom2: x\r\nend";
  // The four notes cover a plain comment line, a comment inside a template, a PostScript string
  // and a hexadecimal string.
  Parse(PrintPPD(Note("*Notes1", "64") + Note("*Notes2", "64", "%%Notes2: <*Notes2>") +
                 Note("*VXDSUserName", "64", "(<*VXDSUserName>) print") + Note("*VXAccount", "64", "<*VXAccount> print")));
  for (const char* keyword : {"*Notes1", "*Notes2", "*VXDSUserName", "*VXAccount"}) {
    ASSERT_NE(NoteOf(keyword), nullptr) << keyword;
    NoteOf(keyword)->SetNotes(text.c_str());
  }
  const std::vector<TicketFragment> ticket = Run();
  std::string job = "%!PS\n";
  int custom2_lines = 0;
  for (const TicketFragment& f : ticket) {
    // Each fragment is split at every CR or LF, and no line may begin with a piece of the note
    // that came after one of its breaks.
    std::size_t start = 0;
    while (start < f.data.size()) {
      // find_first_of gives npos when no break is left; min clamps it, so the last line runs to
      // the end.
      const std::size_t end = std::min(f.data.find_first_of("\r\n", start), f.data.size());
      const std::string line = f.data.substr(start, end - start);
      for (const char* forged : {"forged", "%%KAVCustom2: x", "end"}) {
        EXPECT_NE(line.rfind(forged, 0), 0u) << "a line starts with note text: " << line;
      }
      // Only the genuine %%KAVCustom2 comment of *Notes2 may start a line.
      custom2_lines += line.rfind("%%KAVCustom2:", 0) == 0;
      start = end + 1;
    }
    // Only feature code goes into the PostScript file, because the comments are not PostScript.
    if (f.site == kSiteFeature) job += f.data;
  }
  EXPECT_EQ(custom2_lines, 1);
  // Each break, whether CR, LF or CR LF, becomes one blank: "(\nforged" gives "( forged" and
  // "\r\nend" gives " end".
  const std::string one_line = "a)b\\c( forged %%KAVCustom2: x end";
  EXPECT_EQ(ticket[0], (TicketFragment{kSiteJobNoteComment, "%%KAVCustom1: " + one_line + "\n"}));
  EXPECT_EQ(CodeOf("*Notes2"), "%%BeginFeature: *Notes2 " + one_line + "\n%%Notes2: " + one_line + "\n%%EndFeature\n");

  const std::string file = ::testing::TempDir() + "note-lines.ps";
  {
    std::ofstream out(file, std::ios::binary);
    out << job;
  }
  std::string printed, errors;
  // -dNODISPLAY runs the job with no output device, and printed collects what the print operators
  // write.
  ASSERT_EQ(orlix_test::RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dNODISPLAY", file}, &printed, &errors), 0)
      << errors;
  // The *VXDSUserName code and the *VXAccount code each print the note once, so the text appears
  // twice with its breaks intact.
  EXPECT_EQ(printed, text + text) << "the string and the hexadecimal string each read back as the note";
}

// Paths go to the server as UTF-8 from version 3 on, except while the popup
// job notes are marked as not UTF-8 and popup notes are about (or not yet
// set up).
TEST_F(JobNoteListTest, MailboxPathBecomesUtf8UnlessPopupNotesSayOtherwise) {
  // A case is converted unless notUTF8 is set and either a popup note exists or the state is not
  // initialized: {true, false, true} converts, while {true, true, true} and {true, false, false}
  // do not.
  struct Case {
    bool not_utf8, popup_note, initialized;
    bool converted;
  } cases[] = {
      {false, false, true, true},  {false, true, false, true}, {true, false, true, true},
      {true, true, true, false},   {true, false, false, false},
  };
  for (const Case& c : cases) {
    Parse(PrintPPD(Special("*VXUTF8_Version", "3") + Note("*VXMailboxName", "64")));
    NoteOf("*VXMailboxName")->SetNotes("Caf\xE9");  // Latin-1, as the PPD declares
    PopupJobNoteState& popup = PopupJobNotes();
    // The popup state is shared, so it is saved and restored for later cases. It only has to hold
    // while the constructor runs, because that is when the path is converted.
    const PopupJobNoteState saved = popup;
    popup.notUTF8 = c.not_utf8;
    popup.popupNoteExists = c.popup_note;
    popup.initialized = c.initialized;
    KAVJobNoteList list(model_.get(), true);
    popup = saved;
    EXPECT_STREQ(NoteOf("*VXMailboxName")->GetNotes(), c.converted ? "Caf\xC3\xA9" : "Caf\xE9")
        << c.not_utf8 << c.popup_note << c.initialized;
  }
}

// With no user-name note the tag carries no token, and the password's own code is not emitted.
TEST_F(JobNoteListTest, PasswordWithoutUserNameAddsTheBareTag) {
  Parse(PrintPPD(Note("*VXUserAuthPwd", "64|Password", "/P (<*VXUserAuthPwd>) def")));
  NoteOf("*VXUserAuthPwd")->SetNotes("secret");
  const std::vector<TicketFragment> ticket = Run();
  EXPECT_EQ(ticket, (std::vector<TicketFragment>{{kSiteJobNoteComment, "%%KAVUATag: "}}));
}

// With nup false no comments are written. The cases fit this reading: orientation 1 or 3 counts as
// portrait and 2 or 4 as landscape, and the result is swapped when rows and columns differ. So 2 x
// 1 at 1 gives Landscape, while 2 x 2 at 1 stays Portrait.
TEST_F(JobNoteListTest, LayoutComments) {
  struct Case {
    bool nup;
    int rows, columns, orientation;
    std::vector<std::string> lines;
  } cases[] = {
      {false, 2, 1, 1, {}},
      {true, 2, 1, 1, {"%%MacCoreNUp: true\n", "%%Orientation: Landscape\n"}},
      {true, 2, 3, 3, {"%%MacCoreNUp: true\n", "%%Orientation: Landscape\n"}},
      {true, 2, 1, 2, {"%%MacCoreNUp: true\n", "%%Orientation: Portrait\n"}},
      {true, 2, 2, 1, {"%%MacCoreNUp: true\n", "%%Orientation: Portrait\n"}},
      {true, 2, 2, 4, {"%%MacCoreNUp: true\n", "%%Orientation: Landscape\n"}},
      {true, 0, 0, 1, {"%%MacCoreNUp: true\n", "%%Orientation: Portrait\n"}},  // missing: 1 x 1
  };
  Parse(PrintPPD(""));
  for (const Case& c : cases) {
    // The settings are cleared for each case, so a case without rows or columns really lacks that
    // key.
    host_.settings().Clear();
    host_.settings().SetValue("com.apple.print.PrintSettings.PMLayoutNUp", PlistValue(c.nup));
    if (c.rows > 0) host_.settings().SetValue("com.apple.print.PrintSettings.PMLayoutRows", PlistValue(c.rows));
    if (c.columns > 0) {
      host_.settings().SetValue("com.apple.print.PrintSettings.PMLayoutColumns", PlistValue(c.columns));
    }
    orientation_ = c.orientation;
    EXPECT_EQ(At(Run(), kSiteLayoutComment), c.lines) << c.rows << "x" << c.columns << " o" << c.orientation;
  }
}

// With false the notes stay off and the user-name flag is set. A new list built with true turns
// the notes on and clears the flag again. *VXControlBar is never counted.
TEST_F(JobNoteListTest, ControlBarNotesAreNotListed) {
  Parse(PrintPPD(Note("*VXControlBar", "64") + Note("*Notes1", "64")));
  KAVJobNoteList list(model_.get(), false);
  EXPECT_EQ(list.count(), 1u);
  EXPECT_EQ(list.find("*VXControlBar"), nullptr);
  ASSERT_NE(list.find("*Notes1"), nullptr);
  EXPECT_FALSE(list.find("*Notes1")->notesOn());
  EXPECT_TRUE(UserNameAlreadyInitialised());
  EXPECT_TRUE(KAVJobNoteList(model_.get(), true).find("*Notes1")->notesOn());
  EXPECT_FALSE(UserNameAlreadyInitialised());
}

TEST_F(JobNoteListTest, NullTicketIsRefused) {
  Parse(PrintPPD(Note("*Notes1", "64")));
  // A null ticket gives -50.
  EXPECT_EQ(KAVJobNoteList(model_.get(), true).outInjectionData(nullptr, nullptr), -50);
}

TEST_F(JobNoteListTest, EncryptedNoteCarriesOnlyItsCipherText) {
  Parse(PrintPPD(Note("*DeptPassword", "16|Encrypt", "/D (<*DeptPassword>) def")));
  NoteOf("*DeptPassword")->SetNotes("4321");
  ScopedKeyConfig keys(FullKeys());
  const std::vector<TicketFragment> ticket = Run();

  // With both pointers null and the mark false, this is DES under key offset 0, the same cipher
  // text the list must have put in the ticket.
  const std::string hex = *EncryptJobNoteText("4321", nullptr, nullptr, false);
  ASSERT_EQ(ticket.size(), 2u);
  EXPECT_EQ(ticket[0], (TicketFragment{kSiteJobNoteComment, "%%DeptPassword: " + hex + "\n"}));
  EXPECT_EQ(ticket[1].site, kSiteFeature);
  EXPECT_NE(ticket[1].data.find(hex), std::string::npos);
  // Neither the plain text nor its hexadecimal form may reach any fragment.
  EXPECT_FALSE(AnyFragmentContains(ticket, "4321"));
  EXPECT_FALSE(AnyFragmentContains(ticket, "34333231"));  // nor its hexadecimal form
  EXPECT_STREQ(NoteOf("*DeptPassword")->GetNotes(), "4321");  // the plain text is put back
}

// Without keys, encryption gives no value. Both encrypted notes are therefore left out entirely,
// while the plain note keeps its comment, and the log names each keyword but never its text.
TEST_F(JobNoteListTest, EncryptedNoteWithoutKeysIsLeftOut) {
  Parse(PrintPPD(Note("*DeptPassword", "16|Encrypt", "/D (<*DeptPassword>) def") +
                 Note("*VXPin", "8|AESEncrypt", "/PIN (<*VXPin>) def") + Note("*Notes1", "64")));
  NoteOf("*DeptPassword")->SetNotes("4321");
  NoteOf("*VXPin")->SetNotes("9876");
  NoteOf("*Notes1")->SetNotes("kept");
  ScopedKeyConfig keys{KeyConfig()};
  ScopedLogCapture log;
  const std::vector<TicketFragment> ticket = Run();

  EXPECT_EQ(At(ticket, kSiteJobNoteComment), std::vector<std::string>{"%%KAVCustom1: kept\n"});
  // The second and fourth strings are the hexadecimal forms of the two secrets.
  for (const char* secret : {"4321", "34333231", "9876", "39383736"}) {
    EXPECT_FALSE(AnyFragmentContains(ticket, secret)) << secret;
    EXPECT_FALSE(log.sink().Contains(secret)) << secret;
  }
  EXPECT_TRUE(log.sink().Contains("*DeptPassword left out"));
  EXPECT_TRUE(log.sink().Contains("*VXPin left out"));
}

// Both LDAP and copier authentication are on, and the user name holds a slash before a colon,
// which the output pass doubles.
class LdapJobNoteTest : public JobNoteListTest {
 protected:
  void SetUp() override {
    JobNoteListTest::SetUp();
    Parse(PrintPPD(Special("*KAVAuthenticateWithLDAP", "True") + Special("*CopierUserAuth", "True") +
                   Note("*VXUserAuthName", "64", "/U (<*VXUserAuthName>) def") +
                   Note("*VXUserAuthPwd", "64|Password", "/P (<*VXUserAuthPwd>) def")));
    NoteOf("*VXUserAuthName")->SetNotes("dom/:bob");
    NoteOf("*VXUserAuthPwd")->SetNotes("pw");
  }
};

TEST_F(LdapJobNoteTest, UserAndPasswordBecomeTheTag) {
  ScopedKeyConfig keys(FullKeys());
  const std::vector<TicketFragment> ticket = Run();

  // The output pass rewrites the note's own text with the adjusted name.
  EXPECT_STREQ(NoteOf("*VXUserAuthName")->GetNotes(), "dom//:bob");
  const std::vector<std::string> comments = At(ticket, kSiteJobNoteComment);
  ASSERT_EQ(comments.size(), 2u);
  // The first job-note comment is empty; the second one carries the tag.
  EXPECT_EQ(comments[0], "");
  const std::string head = "%%KAVUATag: ";
  ASSERT_EQ(comments[1].rfind(head, 0), 0u);
  ASSERT_EQ(comments[1].back(), '\n');
  // The token lies between the head and the final newline.
  const std::string token = comments[1].substr(head.size(), comments[1].size() - head.size() - 1);

  char* user = nullptr;
  char* password = nullptr;
  char* domain = nullptr;
  UAL_DomainType type = 0;
  // 0 means success; the call allocates the three strings, which are released with AUTH_freeBuffer
  // below.
  ASSERT_EQ(UAL_UnpackAndDecrypt(token.c_str(), &user, &password, &domain, &type, nullptr), 0);
  EXPECT_STREQ(user, "dom//:bob");
  EXPECT_STREQ(password, "pw");
  // No domain was given, so the domain is empty and the type is the user type.
  EXPECT_STREQ(domain, "");
  EXPECT_EQ(type, kUALDomainTypeUser);
  AUTH_freeBuffer(&user);
  AUTH_freeBuffer(&password);
  AUTH_freeBuffer(&domain);

  // With the copier option both notes' own code follows.
  EXPECT_EQ(At(ticket, kSiteFeature).size(), 2u);
}

// Without a master key the token cannot be made. The tag stays bare, the password's code is
// dropped so pw reaches no fragment, and the failure is logged.
TEST_F(LdapJobNoteTest, WithoutMasterKeyTheTagStaysEmpty) {
  KeyConfig keys_without_master = FullKeys();
  keys_without_master.master_key.reset();
  ScopedKeyConfig keys(keys_without_master);
  ScopedLogCapture log;
  const std::vector<TicketFragment> ticket = Run();
  EXPECT_EQ(At(ticket, kSiteJobNoteComment), (std::vector<std::string>{"", "%%KAVUATag: "}));
  EXPECT_EQ(At(ticket, kSiteFeature).size(), 1u);  // the user name's code only
  EXPECT_FALSE(AnyFragmentContains(ticket, "pw"));
  EXPECT_TRUE(log.sink().Contains("token cannot be made"));
}

}  // namespace
}  // namespace orlix
