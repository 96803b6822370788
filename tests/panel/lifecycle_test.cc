// The panel's life in the print dialog: creation and refusal, restoring
// what an earlier dialog stored, printing, closing and the bookkeeping of
// the current panel.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "panel/bonjour_module_controller.h"
#include "panel/pde_data.h"
#include "panel_fixture.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "support/source_bundle.h"

namespace orlix::testing {
namespace {

// An unknown panel type gives no panels. The print panel type gives exactly one, and that panel
// becomes the current one.
TEST_F(PanelTest, PluginMakesOnePanelForThePrintPanelTypeOnly) {
  OrlixFeaturesPDEPlugIn plugin;
  EXPECT_TRUE(plugin.initWithBundle(SourceBundlePath()));
  EXPECT_TRUE(plugin.PDEPanelsForType("not-a-panel-type", &host_, &view_).empty());
  auto panels = plugin.PDEPanelsForType(kPrintPanelType, &host_, &view_);
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(CurrentOrlixFeaturesPDE(), panels[0].get());
  EXPECT_EQ(panels[0]->panelName(), "Orlix Features");
  EXPECT_EQ(panels[0]->panelKind(), "org.orlixpde.OrlixFeatures");
  EXPECT_FALSE(panels[0]->supportedPPDOptionKeys().empty());
  // The user's language goes to the queue first.
  ASSERT_FALSE(host_.SentCommands().empty());
  // The locale goes out before any other command, which is why it is checked at index 0.
  EXPECT_EQ(host_.SentCommands()[0], (SentCommand{"Command_LocaleCode", "en"}));
}

// The language goes to the queue only when the queue does not keep it
// already (its command processor's "<queue>.locale" beside the address
// list's lock): every print waits behind that job.
TEST_F(PanelTest, LanguageTheQueueKeepsIsNotSentAgain) {
  // The state directory is made fresh under the fixture's temp dir. Its bidi subdirectory is where
  // the panel looks for Orlix.locale and Orlix.lock.
  const std::string state = dir_ + "/state";
  ASSERT_EQ(::mkdir(state.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((state + "/bidi").c_str(), 0755), 0);
  const char* before = std::getenv("ORLIXPDE_STATE_DIR");
  // The caller's value is kept so the variable can be put back, or unset, after the loop.
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  setenv("ORLIXPDE_STATE_DIR", state.c_str(), 1);
  struct Case {
    const char* name;
    const char* locale;  // the file's text; null: no file
    bool lock;
    bool sent;
  };
  // Only the case with a locale file of "en" and the lock present skips the send. A missing file,
  // another language, or a missing lock each send the locale again.
  const Case cases[] = {
      {"nothing kept", nullptr, false, true},
      {"the same language and the lock", "en\n", true, false},
      {"another language", "ja\n", true, true},
      {"no lock yet", "en\n", false, true},
  };
  // Both files are unlinked before each case so one case's files do not leak into the next; unlink
  // errors on absent files are ignored.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink((state + "/bidi/Orlix.locale").c_str());
    ::unlink((state + "/bidi/Orlix.lock").c_str());
    if (c.locale) WriteText(state + "/bidi/Orlix.locale", c.locale);
    if (c.lock) WriteText(state + "/bidi/Orlix.lock", "");
    // The previous panel is dropped so Open builds a new one and runs the locale check again.
    panel_.reset();
    // Only commands sent after this count, that is by this Open, are searched for the locale
    // title.
    const std::size_t first = host_.SentCommands().size();
    ASSERT_NE(Open(), nullptr);
    bool sent = false;
    for (std::size_t i = first; i < host_.SentCommands().size(); ++i)
      sent |= host_.SentCommands()[i].job_title == "Command_LocaleCode";
    EXPECT_EQ(sent, c.sent);
  }
  if (saved) setenv("ORLIXPDE_STATE_DIR", saved->c_str(), 1);
  else unsetenv("ORLIXPDE_STATE_DIR");
}

// Each case edits one text span of the fixture's PPD and expects Open to refuse it. The "no vendor
// version" case deletes both version lines at once.
TEST_F(PanelTest, RefusesPPDsThatAreNotOurs) {
  struct Case {
    const char* name;
    std::string from, to;
  };
  const Case cases[] = {
      {"PC file name not served", "*PCFileName: \"ORX7500.PPD\"", "*PCFileName: \"ZZZ.PPD\""},
      {"no vendor version", "*%VXVersion: 7.20.14\n*%VXVersionMac: 7.20.14\n", ""},
  };
  const std::string original = ReadText(ppd_path_);
  for (const Case& c : cases) {
    std::string text = original;
    std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.name;
    // Only the first match is replaced, so each case changes a single place in the file.
    text.replace(at, c.from.size(), c.to);
    WriteText(ppd_path_, text);
    PPDStream::ClearEndOfDocument();
    EXPECT_EQ(Open(), nullptr) << c.name;
  }
  // A missing bundle counts as invalid too.
  WriteText(ppd_path_, original);
  // The PPD is put back first, so the bundle path is the only thing wrong for this last Open.
  SetPDEBundlePath(dir_ + "/no-bundle");
  EXPECT_EQ(Open(), nullptr);
}

// Values are saved, the window closes with true and the panel is destroyed. The next Open of the
// same PPD must then show the stored values instead of the defaults.
TEST_F(PanelTest, SettingsOfOneDialogComeBackInTheNext) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_TRUE(panel_->shouldRestore());
  Control("*VXDuplex")->SetCurrentControlWithCFString("DuplexTumble");
  Control("*MediaType")->SetCurrentControlWithCFString("Heavy");
  ASSERT_TRUE(panel_->saveValuesAndReturnError());
  panel_->printWindowWillClose(true);
  panel_.reset();

  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Value("*VXDuplex"), "DuplexTumble");
  EXPECT_EQ(Value("*MediaType"), "Heavy");
}

// PCFILENAME in the stored settings ties them to a PPD. A different name means the stored duplex
// value is ignored.
TEST_F(PanelTest, StoredSettingsOfAnotherPPDAreNotApplied) {
  PlistValue other("OTHER.PPD");
  host_.settings().SetValue("PCFILENAME", other);
  host_.settings().SetValue("*VXDuplex", PlistValue("DuplexTumble"));
  ASSERT_NE(Open(), nullptr);
  EXPECT_NE(Value("*VXDuplex"), "DuplexTumble");

  // Same PPD name in another case: restored.
  panel_.reset();
  // The sample PPD's file name in lower case still matches, so the comparison ignores case.
  host_.settings().SetValue("PCFILENAME", PlistValue("orx7500.ppd"));
  host_.settings().SetValue("*VXDuplex", PlistValue("DuplexTumble"));
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Value("*VXDuplex"), "DuplexTumble");
}

// The one command is titled "Command_WritePSTemp" followed by a 36-character ticket id, with the
// ticket's plist as its text.
TEST_F(PanelTest, PrintingSendsTheTicketToTheQueueOnNewerSystems) {
  ASSERT_NE(Open(), nullptr);
  host_.printer().ClearCommands();
  ASSERT_TRUE(panel_->shouldPrint());
  ASSERT_EQ(CommandTitles().size(), 1u);
  EXPECT_EQ(CommandTitles()[0].rfind("Command_WritePSTemp", 0), 0u);
  EXPECT_EQ(CommandTitles()[0].size(), std::string("Command_WritePSTemp").size() + 36);
  EXPECT_NE(host_.SentCommands()[0].text.find("<plist"), std::string::npos);
  EXPECT_TRUE(panel_->isDocumentPrinting());

  // A ticket the queue did not write: no print, and the user is told why.
  host_.printer().ClearCommands();
  // A wait error from the queue makes shouldPrint return false, and printError carries the queue's
  // message.
  host_.printer().SetCommandWaitError("printer 'q' is stopped: maintenance");
  EXPECT_FALSE(panel_->shouldPrint());
  EXPECT_NE(panel_->printError().find("maintenance"), std::string::npos) << panel_->printError();
  host_.printer().SetCommandWaitError("");

  host_.printer().ClearCommands();
  // On minor release 6 shouldPrint still succeeds but sends no command to the queue.
  host_.SetSystemMinorRelease(6);
  ASSERT_TRUE(panel_->shouldPrint());
  EXPECT_TRUE(host_.SentCommands().empty());
}

// A name of up to 38 characters is kept whole. The 52-character name is cut at the blank that
// falls at position 38, which leaves "Orlix Production Colour Printer X7500", 37 characters.
TEST_F(PanelTest, ModelNameIsCutAtABlankForTheField) {
  EXPECT_EQ(PrinterNameForField("Orlix X7500 PS"), "Orlix X7500 PS");
  const std::string exact38(38, 'x');
  EXPECT_EQ(PrinterNameForField(exact38), exact38);
  EXPECT_EQ(PrinterNameForField("Orlix Production Colour Printer X7500 Server Edition"),
            "Orlix Production Colour Printer X7500");
}

TEST_F(PanelTest, TabloidCustomPaperIsNamedByRelease) {
  PlistDictionary paper;
  paper.Set("com.apple.print.PaperInfo.PMCustomPaper", PlistValue(true));
  paper.Set("com.apple.print.PaperInfo.PMPaperName", PlistValue("tabloid"));
  host_.settings().SetValue("com.apple.print.subTicket.paper_info_ticket", PlistValue(paper));
  // The same custom paper named "tabloid" comes back unchanged on release 8 and as "Tabloid" on
  // release 9.
  for (auto [release, expected] : {std::pair{8, "tabloid"}, std::pair{9, "Tabloid"}}) {
    host_.SetSystemMinorRelease(release);
    ASSERT_NE(Open(), nullptr);
    panel_->willShow();
    EXPECT_TRUE(panel_->isCustomPageSize());
    EXPECT_EQ(panel_->customPapername(), expected) << release;
    panel_.reset();
  }
}

// Which panel stays current as panels come and go, in either order.
TEST_F(PanelTest, CurrentPanelBookkeeping) {
  // The newest panel is current and the one it replaced is kept as displaced.
  auto first = OrlixFeaturesPDE::initWithCallback(&host_, &view_);
  auto second = OrlixFeaturesPDE::initWithCallback(&host_, &view_);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(PanelState().current, second.get());
  EXPECT_EQ(PanelState().displaced, first.get());
  // Destroying the displaced panel clears displaced and leaves current alone.
  first.reset();
  EXPECT_EQ(PanelState().current, second.get());
  EXPECT_EQ(PanelState().displaced, nullptr);
  second.reset();
  EXPECT_EQ(PanelState().current, nullptr);

  // The newer panel goes first: the older one becomes current again rather
  // than the pointer dangling.
  first = OrlixFeaturesPDE::initWithCallback(&host_, &view_);
  // Here the newer panel is destroyed first, and current falls back to the older one.
  second = OrlixFeaturesPDE::initWithCallback(&host_, &view_);
  second.reset();
  EXPECT_EQ(PanelState().current, first.get());
  first.reset();
  EXPECT_EQ(PanelState().current, nullptr);

  // A third panel while two live sets the skip-next-teardown flag.
  first = OrlixFeaturesPDE::initWithCallback(&host_, &view_);
  second = OrlixFeaturesPDE::initWithCallback(&host_, &view_);
  auto third = OrlixFeaturesPDE::initWithCallback(&host_, &view_);
  EXPECT_TRUE(PanelState().skipNextTeardown);
  EXPECT_EQ(PanelState().current, third.get());
  first.reset();
  EXPECT_FALSE(PanelState().skipNextTeardown);
  second.reset();
  third.reset();
  EXPECT_EQ(PanelState().current, nullptr);
  EXPECT_EQ(PanelState().displaced, nullptr);
}

// Defaults puts the popup back to its PPD default keyword and leaves the popup state marked as
// done initializing.
TEST_F(PanelTest, DefaultsButtonResetsControls) {
  ASSERT_NE(Open(), nullptr);
  Control("*VXDuplex")->SetCurrentControlWithCFString("DuplexTumble");
  panel_->DefaultsButton();
  EXPECT_EQ(Value("*VXDuplex"), static_cast<PPDXPopupControl*>(Control("*VXDuplex"))->GetDefaultKeyword());
  EXPECT_TRUE(PanelState().popup.doneInitializing);
}

}  // namespace
}  // namespace orlix::testing
