// Presets (this user's local presets, the automation file) and
// the popup job-notes prompt at print time.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "panel/pde_bundle.h"
#include "panel/pde_data.h"
#include "panel/string_tables.h"
#include "panel_fixture.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/model_options.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "serverdata/section_chunks.h"
#include "support/other_user.h"
#include "support/ppd_messages.h"
#include "util/user_notice.h"

namespace orlix::testing {
namespace {

TEST(AutomationPresets, NextName) {
  struct Case {
    const char* last;
    const char* next;
  };
  for (const Case& c : {Case{"", "Preset 01"}, Case{"Preset 01", "Preset 02"}, Case{"Preset 09", "Preset 10"},
                        Case{"Preset 10", "Preset 11"},
                        // Every "Preset " goes, not only the first.
                        Case{"Preset Preset 05", "Preset 06"}, Case{"Preset 1Preset 2", "Preset 13"}})
    EXPECT_EQ(PlistParser::NextPresetName(c.last), c.next) << c.last;
}

std::string AutomationFile(const std::string& marker, const std::string& last) {
  PlistDictionary settings;
  settings.Set("*VXDuplex", PlistValue("DuplexTumble"));
  settings.Set("*Notes1", PlistValue("from preset"));
  PlistDictionary preset;
  preset.Set("com.apple.print.preset.settings", PlistValue(settings));
  PlistDictionary file;
  file.Set("KAVKey", PlistValue(marker));
  file.Set("LastUsedPreset", PlistValue(last));
  file.Set("Preset 01", PlistValue(preset));
  return ToPlistXml(PlistValue(file));
}

TEST_F(PanelTest, AutomationFileAppliesOnePresetPerDialog) {
  WriteText(AutomationFilePath(), AutomationFile(kAutomationMarker, ""));
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Value("*VXDuplex"), "DuplexTumble");
  EXPECT_EQ(Value("*Notes1"), "from preset");
  EXPECT_EQ(*host_.settings().GetValue("*VXDuplex"), PlistValue("DuplexTumble"));
  auto stored = FromPlistXml(ReadText(AutomationFilePath()));
  ASSERT_TRUE(stored && stored->AsDictionary());
  EXPECT_EQ(*stored->AsDictionary()->Find("LastUsedPreset"), PlistValue("Preset 01"));
  // The next dialog moves on to a preset that does not exist: nothing applied.
  panel_.reset();
  ASSERT_NE(Open(), nullptr);
  stored = FromPlistXml(ReadText(AutomationFilePath()));
  EXPECT_EQ(*stored->AsDictionary()->Find("LastUsedPreset"), PlistValue("Preset 02"));
}

// Rotating the automation file keeps every entry of every type, dates
// included, and the permissions the file was given.
TEST_F(PanelTest, AutomationFileRotationKeepsEveryEntryAndTheMode) {
  PlistDictionary settings;
  settings.Set("*VXDuplex", PlistValue("DuplexTumble"));
  settings.Set("com.apple.print.PrintSettings.PMCopies", PlistValue(3));
  settings.Set("com.apple.print.PrintSettings.PMScale", PlistValue(0.5));
  settings.Set("com.apple.print.PrintSettings.PMCollate", PlistValue(true));
  settings.Set("com.apple.print.ticket.modDate", PlistValue(PlistDate{756216000, 0}));
  PlistDictionary preset;
  preset.Set("com.apple.print.preset.settings", PlistValue(settings));
  preset.Set("com.apple.print.preset.id", PlistValue(PlistData{0x01, 0x02, 0xFF}));
  PlistDictionary file;
  file.Set("KAVKey", PlistValue(kAutomationMarker));
  file.Set("LastUsedPreset", PlistValue(""));
  file.Set("Preset 01", PlistValue(preset));
  file.Set("Created", PlistValue(PlistDate{700000000, 0}));
  file.Set("History", PlistValue(PlistArray{PlistValue(PlistDate{1, 0}), PlistValue("Preset 01"), PlistValue(-2)}));
  WriteText(AutomationFilePath(), ToPlistXml(PlistValue(file)));
  ASSERT_EQ(::chmod(AutomationFilePath().c_str(), 0664), 0);

  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Value("*VXDuplex"), "DuplexTumble");
  std::optional<PlistValue> stored = FromPlistXml(ReadText(AutomationFilePath()));
  ASSERT_TRUE(stored && stored->AsDictionary());
  file.Set("LastUsedPreset", PlistValue("Preset 01"));
  EXPECT_EQ(*stored->AsDictionary(), file);
  struct stat info {};
  ASSERT_EQ(::stat(AutomationFilePath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0664u);
  // The preset's date reaches the host's settings as a date.
  EXPECT_EQ(*host_.settings().GetValue("com.apple.print.ticket.modDate"), PlistValue(PlistDate{756216000, 0}));
}

TEST_F(PanelTest, AutomationFileWithAnotherMarkerIsLeftAlone) {
  std::string marker = kAutomationMarker;
  marker.back() = '1';
  const std::string text = AutomationFile(marker, "");
  WriteText(AutomationFilePath(), text);
  ASSERT_NE(Open(), nullptr);
  EXPECT_NE(Value("*VXDuplex"), "DuplexTumble");
  EXPECT_EQ(ReadText(AutomationFilePath()), text);
}

// The presets the job-properties module edits are this user's own: kept in
// the user's configuration ("<queue>.presets.xml", 0600), never sent to the
// queue, whose PPD every user can fetch.
class LocalPresetsTest : public PanelTest {
 protected:
  std::string UserFile(const std::string& config_home) const { return config_home + "/orlixpde/Orlix.presets.xml"; }
  std::string UserFile() const { return UserFile(config_home_); }
  // The module's copy after the panel hands the presets over.
  std::string HandedOver() {
    panel_->readLocalPresetsDataFromDynamicPPD();
    return ReadText(panel_->LocalPresetsFilePath());
  }
  // The module edits its copy and the window closes.
  void EditAndStore(const std::string& presets) {
    WriteText(panel_->LocalPresetsFilePath(), presets);
    panel_->writeLocalJPPresetsToDynamicPPD();
  }
  void AddPPDSection(const std::string& bytes) {
    WriteText(ppd_path_, ReadText(ppd_path_) + testsupport::PpdLinesFromMessages(FormatPpdUpdateMessages(
                                                   "VXLocalJPPresets", EncodeSectionChunks(bytes))));
  }
};

TEST_F(LocalPresetsTest, KeptInTheUsersOwnFileNotTheQueue) {
  ASSERT_NE(Open(), nullptr);
  const std::string path = panel_->LocalPresetsFilePath();
  EXPECT_EQ(path, dir_ + "/KAV/JPData/Driver_ORX7500.PPD/Presets/presets.xml");
  // Nothing kept yet: an empty file is made for the module.
  EXPECT_EQ(HandedOver(), "");
  const std::string ppd = ReadText(ppd_path_);
  host_.printer().ClearCommands();
  EditAndStore("<presets/>");
  EXPECT_TRUE(host_.SentCommands().empty());
  EXPECT_EQ(ReadText(ppd_path_), ppd);
  EXPECT_EQ(ReadText(UserFile()), "<presets/>");
  struct stat info {};
  ASSERT_EQ(::stat(UserFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(info.st_uid, ::geteuid());
  ASSERT_EQ(::stat((config_home_ + "/orlixpde").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  // The next window is handed what was kept.
  WriteText(path, "stale");
  EXPECT_EQ(HandedOver(), "<presets/>");
  // A module that left no presets file changes nothing.
  std::filesystem::remove(path);
  panel_->writeLocalJPPresetsToDynamicPPD();
  EXPECT_EQ(ReadText(UserFile()), "<presets/>");
  EXPECT_TRUE(host_.SentCommands().empty());
}

// Two users with windows open on one queue: each store keeps only that
// user's presets, and neither sees the other's.
TEST_F(LocalPresetsTest, TwoUsersEachKeepTheirOwn) {
  const std::string alice = dir_ + "/alice-config";
  const std::string bob = dir_ + "/bob-config";
  auto as = [](const std::string& config_home) { ::setenv("XDG_CONFIG_HOME", config_home.c_str(), 1); };
  as(alice);
  ASSERT_NE(Open(), nullptr);
  std::unique_ptr<OrlixFeaturesPDE> alices = std::move(panel_);
  as(bob);
  ASSERT_NE(Open(), nullptr);
  std::unique_ptr<OrlixFeaturesPDE> bobs = std::move(panel_);
  host_.printer().ClearCommands();

  panel_ = std::move(alices);
  as(alice);
  EXPECT_EQ(HandedOver(), "");
  EditAndStore("<presets owner='alice' pin='secret-a'/>");
  alices = std::move(panel_);

  panel_ = std::move(bobs);
  as(bob);
  EXPECT_EQ(HandedOver(), "");  // not Alice's
  EditAndStore("<presets owner='bob'/>");

  EXPECT_EQ(ReadText(UserFile(alice)), "<presets owner='alice' pin='secret-a'/>");
  EXPECT_EQ(ReadText(UserFile(bob)), "<presets owner='bob'/>");
  EXPECT_EQ(ReadText(ppd_path_).find("alice"), std::string::npos);
  EXPECT_TRUE(host_.SentCommands().empty());
  as(alice);
  EXPECT_EQ(HandedOver(), "<presets owner='alice' pin='secret-a'/>");
  as(bob);
  EXPECT_EQ(HandedOver(), "<presets owner='bob'/>");
  as(config_home_);
  panel_.reset();
  alices.reset();
}

// Presets an older client stored in the queue's PPD are handed over while
// this user keeps none of their own; once the user stores, their file wins.
TEST_F(LocalPresetsTest, WithoutAUserFileThePPDsPresetsAreUsed) {
  AddPPDSection("<presets from='older client'/>");
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(HandedOver(), "<presets from='older client'/>");
  EXPECT_FALSE(std::filesystem::exists(UserFile()));
  EditAndStore("<presets from='me'/>");
  EXPECT_EQ(ReadText(UserFile()), "<presets from='me'/>");
  EXPECT_EQ(HandedOver(), "<presets from='me'/>");
  // An empty file of the user's is still the user's: no fallback.
  EditAndStore("");
  EXPECT_EQ(HandedOver(), "");
}

// A user file that others may write, or that is too odd to trust, is not
// handed to the module: the user is told.
TEST_F(LocalPresetsTest, AUserFileNotPrivateIsRefused) {
  AddPPDSection("<presets from='older client'/>");
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(HandedOver(), "<presets from='older client'/>");
  EditAndStore("<presets/>");
  ASSERT_EQ(::chmod(UserFile().c_str(), 0666), 0);
  WriteText(panel_->LocalPresetsFilePath(), "untouched");
  ScopedUserNoticeCapture notices;
  EXPECT_EQ(HandedOver(), "untouched");
  EXPECT_TRUE(notices.Contains("writable by others"));
}

// A configuration folder that cannot be written is reported.
TEST_F(LocalPresetsTest, StoreFailureIsReported) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  ASSERT_NE(Open(), nullptr);
  HandedOver();
  std::filesystem::create_directories(config_home_ + "/orlixpde");
  ::chmod((config_home_ + "/orlixpde").c_str(), 0500);
  ScopedUserNoticeCapture notices;
  EditAndStore("<presets/>");
  ::chmod((config_home_ + "/orlixpde").c_str(), 0700);
  EXPECT_TRUE(notices.Contains("local presets were not kept"));
  EXPECT_FALSE(std::filesystem::exists(UserFile()));
}

// The presets travel through this user's private folder only: a folder on
// the way that others may write, or a presets file of another account, is
// refused with a notice, and nothing is written or kept.
TEST_F(PanelTest, LocalPresetsRefuseFoldersAndFilesNotPrivate) {
  ASSERT_NE(Open(), nullptr);
  const std::string path = panel_->LocalPresetsFilePath();
  {
    ScopedUserNoticeCapture notices;
    std::filesystem::create_directories(dir_ + "/KAV/JPData");
    ::chmod((dir_ + "/KAV/JPData").c_str(), 0777);
    panel_->readLocalPresetsDataFromDynamicPPD();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(notices.Contains("open to other users"));
    ::chmod((dir_ + "/KAV").c_str(), 0700);
    ::chmod((dir_ + "/KAV/JPData").c_str(), 0700);
  }
  panel_->readLocalPresetsDataFromDynamicPPD();
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  struct Case {
    const char* name;
    std::function<bool()> spoil;  // false: cannot be set up here
    const char* notice;
  } cases[] = {
      {"writable by others", [&] { return ::chmod(path.c_str(), 0666) == 0; }, "writable by others"},
      {"a link", [&] {
         std::filesystem::remove(path);
         WriteText(dir_ + "/elsewhere.xml", "<presets/>");
         std::filesystem::create_symlink(dir_ + "/elsewhere.xml", path);
         return true;
       }, "not a regular file"},
      {"another user's", [&] {
         const auto other = testsupport::TestUser("orlixtest-b");
         return other && ::chown(path.c_str(), other->uid, other->gid) == 0;
       }, "owned by another user"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(path);
    WriteText(path, "<presets/>");
    ::chmod(path.c_str(), 0600);
    if (!c.spoil()) continue;
    ScopedUserNoticeCapture notices;
    host_.printer().ClearCommands();
    panel_->writeLocalJPPresetsToDynamicPPD();
    EXPECT_TRUE(host_.SentCommands().empty()) << c.name;
    EXPECT_FALSE(std::filesystem::exists(config_home_ + "/orlixpde/Orlix.presets.xml")) << c.name;
    EXPECT_TRUE(notices.Contains(c.notice)) << c.name;
  }
}

// A presets folder that cannot be written is reported, not passed over.
TEST_F(PanelTest, LocalPresetsWriteFailureIsReported) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  ASSERT_NE(Open(), nullptr);
  const std::string path = panel_->LocalPresetsFilePath();
  panel_->readLocalPresetsDataFromDynamicPPD();
  const std::string folder = path.substr(0, path.rfind('/'));
  ::chmod(folder.c_str(), 0500);
  ScopedUserNoticeCapture notices;
  panel_->readLocalPresetsDataFromDynamicPPD();
  ::chmod(folder.c_str(), 0700);
  EXPECT_TRUE(notices.Contains("local presets were not handed"));
}

class PopupPromptTest : public PanelTest {
 protected:
  void Prepare(bool tracking, int setting, bool showLast) {
    ASSERT_NE(Open(), nullptr);
    static_cast<PPDXBooleanControl*>(Control("*VXDisplayJobTracking"))->SetValue(tracking);
    static_cast<PPDXPopupControl*>(Control("*VXAccountSetting"))->SetValue(setting);
    static_cast<PPDXBooleanControl*>(Control("*VXAccountShowLast"))->SetValue(showLast);
  }
  std::string Record() {
    std::string record;
    store_.VXPDEDataRead("PopupJnData", &record);
    return record;
  }
};

TEST_F(PopupPromptTest, TrackingOffNeverPrompts) {
  Prepare(false, 1, false);
  EXPECT_TRUE(panel_->shouldPrint());
  EXPECT_TRUE(view_.popup_history().empty());
  EXPECT_EQ(Record().substr(0, 3), "010");
}

TEST_F(PopupPromptTest, SettingTwoPrintsWithoutPrompt) {
  Prepare(true, 2, false);
  EXPECT_TRUE(panel_->shouldPrint());
  EXPECT_TRUE(view_.popup_history().empty());
  EXPECT_EQ(Record().substr(0, 3), "120");
}

TEST_F(PopupPromptTest, AnswersAreAskedUntilEveryNoteIsFilledAndRemembered) {
  Prepare(true, 1, true);
  // First window: both notes, only the first answered; second: the other.
  view_.Script(PanelWindow::kPopupJobNotes2,
               [](ScriptedPanelView&, PanelEvents& e) { e.OnPopupJobNotesOK({"alice", ""}); });
  view_.Script(PanelWindow::kPopupJobNotes1, [](ScriptedPanelView&, PanelEvents& e) {
    EXPECT_EQ(e.OnPopupJobNoteTextChanged(0, "1234567890123456"), "123456789012");  // 12 characters at most
    e.OnPopupJobNotesOK({"123456"});
  });
  ASSERT_TRUE(panel_->shouldPrint());
  ASSERT_EQ(view_.popup_history().size(), 2u);
  EXPECT_EQ(view_.popup_history()[0].rows.size(), 2u);
  EXPECT_EQ(view_.popup_history()[0].title, "Accounting Information");
  ASSERT_EQ(view_.popup_history()[1].rows.size(), 1u);
  EXPECT_EQ(view_.popup_history()[1].rows[0].label, "Account Number");
  EXPECT_EQ(Value("*VXAcctUser"), "alice");
  EXPECT_EQ(Record(), "111*VXAcctUser\nalice\n*VXAcctID\n123456\n\n\n\n\n\n\n");

  // The next dialog reads the record back and shows the last answers.
  panel_.reset();
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Value("*VXAcctUser"), "alice");
}

TEST_F(PopupPromptTest, CancelStopsThePrint) {
  Prepare(true, 1, false);
  host_.printer().ClearCommands();
  view_.Script(PanelWindow::kPopupJobNotes2, [](ScriptedPanelView&, PanelEvents& e) { e.OnPopupJobNotesCancel(); });
  EXPECT_FALSE(panel_->shouldPrint());
  EXPECT_TRUE(host_.SentCommands().empty());
  EXPECT_FALSE(panel_->isDocumentPrinting());
}

TEST_F(PopupPromptTest, WithoutAPPDTitleTheWindowIsTitledInTheUsersLanguage) {
  Prepare(true, 1, false);
  PopupJobNotes().windowTitle.clear();  // a PPD without NPPopupAccounting
  std::vector<std::string> languages = PreferredLanguages();
  SetPDEBundlePath(SourceBundlePath());
  SetPreferredLanguages(TableLanguagesFor("de-DE"));
  view_.Script(PanelWindow::kPopupJobNotes2, [](ScriptedPanelView&, PanelEvents& e) { e.OnPopupJobNotesCancel(); });
  EXPECT_FALSE(panel_->shouldPrint());
  SetPreferredLanguages(languages);
  ASSERT_EQ(view_.popup_history().size(), 1u);
  EXPECT_EQ(view_.popup_history()[0].title, "Kostenstelle");
}

// The feature code written when the prompt closes leaves the notes' texts as
// the application gave them: a mailbox path is not turned into UTF-8 there.
TEST_F(PopupPromptTest, PromptsFeatureCodeLeavesNoteTextsUnconverted) {
  std::string text = ReadText(ppd_path_);
  text.insert(text.find("*%KAVFlags *VXAcctUser:"),
              "*%KAVGroup *VXMailboxName: NPAccountingRD\n"
              "*%KAVJobNote *VXMailboxName/Mailbox: \"64\"\n"
              "*%VXMailboxName: \"/VXMailboxName (<*VXMailboxName>) def\"\n");
  WriteText(ppd_path_, text);
  Prepare(true, 1, false);
  PPDXJobNote* mailbox = panel_->getPPDPtr()->GetControls()->FindJobNote("*VXMailboxName", true);
  ASSERT_NE(mailbox, nullptr);
  mailbox->SetNotes("Caf\xE9");  // Latin-1, as the PPD declares
  view_.Script(PanelWindow::kPopupJobNotes2,
               [](ScriptedPanelView&, PanelEvents& e) { e.OnPopupJobNotesOK({"alice", "123456"}); });
  ASSERT_TRUE(panel_->handlePopupJobnoteUI());
  EXPECT_STREQ(mailbox->GetNotes(), "Caf\xE9");
  EXPECT_FALSE(PopupJobNotes().notUTF8);  // only while that code is written
  // Any other feature code converts it.
  panel_->Sync(&host_);
  EXPECT_STREQ(mailbox->GetNotes(), "Caf\xC3\xA9");
}

}  // namespace
}  // namespace orlix::testing
