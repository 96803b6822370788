// Grammar of the vendor extension lines, driven through the parser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "constraints/ui_constraints.h"
#include "ppd_test_support.h"
#include "ppdx/model_options.h"
#include "ppdx/option_tree.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_custom_page_size_control.h"
#include "ppdx/ppd_objects/controls/ppdx_float_range_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/controls/ppdx_range_control.h"
#include "ppdx/ppd_objects/controls/ppdx_special_option.h"
#include "util/log.h"

namespace {

using orlix::ParsePPDText;
using orlix::testing::ErrorCodes;

// Every parse opens with these header lines; kTree follows them, and each test's body comes last.
const std::string kHead =
    "*PPD-Adobe: \"4.3\"\n*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n";

// Page "Page" with scroll pane "Pane" and roll-down "Roll".
const std::string kTree =
    "*%KAVPropPage Page/Main Page: \"True\"\n"
    "*%KAVGroupName Pane/Pane: \"True\"\n"
    "*%KAVGroupName Roll/Finishing: \"True\"\n"
    "*%KAVGroupName Plain/Plain: \"True\"\n"
    "*%KAVParent Pane/Page: \"True|Scrollpane\"\n"
    "*%KAVParent Roll/Pane: \"True|Rolldown\"\n";

// Parses the header, the page tree and then body as one text, so bodies can hang controls on Page,
// Pane, Roll or Plain without declaring them.
std::unique_ptr<KAVPPD> Parse(const std::string& body) { return ParsePPDText(kHead + kTree + body); }

class VendorKeywordsTest : public orlix::testing::PPDTest {
 protected:
  // Options(3) is set before each test; the hierarchy and orphan checks below rely on hidden pages
  // and group-less controls being kept under it, while the strict case passes 2 to ParsePPDText
  // explicitly.
  void SetUp() override {
    PPDTest::SetUp();
    KAVPPD::Options(3);
  }
  // Both settings are class-wide, so they are restored after every test; ExtensionsSupport goes
  // back to all bits set because the extension-level test lowers it case by case.
  void TearDown() override {
    KAVPPD::Options(0);
    KAVPPD::ExtensionsSupport(0xFFFFFFFFu);
    PPDTest::TearDown();
  }
};

TEST_F(VendorKeywordsTest, HierarchyFromPagesGroupsAndParents) {
  // Besides the shared tree, this body adds a hidden page, a repeated page, a parent line for an
  // undeclared group, a roll-down hung on a page, a repeated group name and a parent that does not
  // exist.
  auto ppd = Parse(
      "*%KAVPropPage Hidden/Hidden: \"App\"\n"
      "*%KAVPropPage Page/Again: \"True\"\n"
      "*%KAVParent Ghost/Pane: \"True|Rolldown\"\n"   // no group name: ignored
      "*%KAVParent Plain/Page: \"True|Rolldown\"\n"   // parent is a page, not a pane
      "*%KAVGroupName Roll/Dup: \"True\"\n"
      "*%KAVParent Plain/Nowhere: \"True|Scrollpane\"\n");
  // The errors come in line order: Page/Again is a duplicate, Ghost has no group name, Roll/Dup is
  // a duplicate and Nowhere is no known parent; Plain under the page Page raises no code but is
  // not attached either.
  EXPECT_EQ(ErrorCodes(*ppd),
            (std::vector<int>{PPDErr_Duplicate, PPDErr_ParentParsingNoParent, PPDErr_Duplicate,
                              PPDErr_ParentParsingNoParent}));
  PPDXProperty* page = ppd->GetProperties()->Find("Page", true);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->DisplayName(), "Main Page");
  auto* pane = page->GetScrollDown();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->DisplayName(), "Pane ");  // group names get a blank
  // Only Roll hangs under the pane; neither Ghost nor Plain was attached by the refused parent
  // lines.
  ASSERT_EQ(pane->RollDowns().TotalCount(), 1u);
  EXPECT_STREQ(pane->RollDowns().All()[0]->Keyword(), "Roll");
  // The value "App" on Hidden's page line yields a page that is invisible and kept out of the
  // print properties but shown in the application.
  PPDXProperty* hidden = ppd->GetProperties()->Find("Hidden", true);
  ASSERT_NE(hidden, nullptr);  // parse hidden is on
  EXPECT_FALSE(hidden->IsVisible());
  EXPECT_FALSE(hidden->ShowInPrintProp());
  EXPECT_TRUE(hidden->ShowInApp());
  // The unused group name "Plain" becomes an orphan group at the end.
  EXPECT_NE(ppd->GetGroups()->Find("Plain", true), nullptr);
}

TEST_F(VendorKeywordsTest, GrammarErrors) {
  // Each case is parsed alone behind the shared header and tree; errors lists the codes expected
  // in the order raised, and an empty list means the text is accepted.
  struct Case {
    const char* body;
    std::vector<int> errors;
  } cases[] = {
      {"*%KAVPropPage :\n", {PPDErr_PropPageParsing}},
      {"*%KAVGroupName :\n", {PPDErr_GroupNameParsing}},
      {"*%KAVSubGroupName :\n", {PPDErr_SubGroupNameParsing}},
      {"*%KAVParent :\n", {PPDErr_ParentParsing}},
      {"*%KAVParent Roll\n", {PPDErr_ParentParsing}},
      {"*%KAVFlags :\n", {PPDErr_ControlParsing}},
      {"*%KAVFlags *X: \"True\"\n*CloseUI: *X\n", {PPDErr_ControlParsing}},
      {"*%KAVFlags *X: \"True\"\n*%KAVGroup *Y Roll\n*OpenUI *X/X: Boolean\n", {}},
      {"*%KAVFlags *X: \"True\"\n*%KAVGroup : Roll\n", {PPDErr_GroupParsing}},
      {"*%KAVFlags *X: \"True\"\n*%KAVGroup *X Roll\n*CloseUI: *X\n", {PPDErr_GroupParsing}},
      {"*%KAVFlags *X: \"True\"\n*%KAVGroup *X Roll\n*OpenUI *X: PickOne\n*CloseUI: *X\n",
       {PPDErr_InvalidOpenUIType}},
      {"*%KAVFlags *X: \"True\"\n*%KAVGroup *X Roll\n*OpenUI *X/X: PickSome\n",
       {PPDErr_InvalidOpenUIType}},
      {"*%KAVFlags *X: \"True\"\n*OpenUI :\n", {PPDErr_OpenUIParsing}},
      {"*%KAVFlags *X: \"True\"\n*%KAVGroup *X Roll\n*%KAVRange *Y/Y: (1;9;1;1) \"x\"\n",
       {PPDErr_RangeParsing}},
      {"*%KAVFlags *X: \"True\"\n*%KAVGroup *X Roll\n*%KAVRange *X/X: 1;9;1;1 \"x\"\n",
       {PPDErr_RangeParsing}},
      {"*%KAVFlags *X: \"True\"\n*%KAVGroup *X Roll\n*%KAVRange *X/X: (1;9;1)\n",
       {PPDErr_RangeParsing}},
      {"*%KAVFlags *X: \"True\"\n*%KAVGroup *X Roll\n*%KAVJobNote *Y/Y: \"8\"\n",
       {PPDErr_JobNoteParsing}},
      {"*%KAVJobNote :\n", {PPDErr_JobNoteParsing}},
      {"*UIConstraints: *A X\n", {PPDErr_BadConstraint}},
      {"*UIConstraints: *A\n", {}},
      {"*%VXShortcut *VX_PROP_WATERMARK\n", {PPDErr_BadShortcut}},
      {"*%VXShortcut *Missing\n", {PPDErr_BadShortcut}},
      {"*%KAVFlags *X: \"True\"\n*OpenUIKAV *X/X: PickOne\n*X A: \"a\"\n*CloseUIKAV: *X\n",
       {PPDErr_OpenUIKAVParsing2}},
      {"*%KAVFlags *X: \"True\"\n*OpenUIKAV *X/X: PickOne\n*X A: \"a\"\n",
       {PPDErr_OpenUIKAVParsing2, PPDErr_OpenUIKAVParsing1}},
  };
  // Some cases pass on purpose: a *%KAVGroup naming another keyword before the OpenUI, and a
  // constraint line with one keyword only; an OpenUIKAV block left open raises two codes, Parsing2
  // first.
  for (const Case& c : cases) {
    // End of document is class-wide state (a static call), so it is cleared before each parse and
    // every case starts from a fresh stream.
    PPDStream::ClearEndOfDocument();
    auto ppd = Parse(c.body);
    EXPECT_EQ(ErrorCodes(*ppd), c.errors) << c.body;
  }
}

// A second block for a keyword is refused, whichever kind of control took
// the keyword first, also among thousands of controls.
TEST_F(VendorKeywordsTest, SecondBlockForAKeywordIsADuplicate) {
  // Builds a complete Boolean block (flags, group, open, default, two choices, close) for keyword,
  // which carries its leading '*'.
  auto boolean = [](const std::string& keyword) {
    // substr(1) drops the '*' for the default line: for "*B7" the line is "*DefaultB7: True".
    return "*%KAVFlags " + keyword + ": \"True\"\n*%KAVGroup " + keyword + " Roll\n*OpenUI " + keyword + "/B: Boolean\n*Default" +
           keyword.substr(1) + ": True\n" + keyword + " True/On: \"\"\n" + keyword + " False/Off: \"\"\n*CloseUI: " + keyword + "\n";
  };
  std::string many;
  // 3000 distinct keywords, *B0 to *B2999, so the duplicate check runs among many controls.
  for (int i = 0; i < 3000; ++i) many += boolean("*B" + std::to_string(i));
  // After them come a second block for *B1234, a special option taking *S, a Boolean block for
  // that same *S, and a fresh keyword *New.
  auto ppd = Parse(many + boolean("*B1234") + "*%KAVSpecialOption *S: 1\n" + boolean("*S") + boolean("*New"));
  // Two duplicates: the repeated *B1234, and the Boolean *S, refused because the special option
  // took the keyword first.
  EXPECT_EQ(ErrorCodes(*ppd), (std::vector<int>{PPDErr_Duplicate, PPDErr_Duplicate}));
  EXPECT_NE(ppd->GetControls()->FindBoolean("*New"), nullptr);
  EXPECT_EQ(ppd->GetControls()->FindBoolean("*S"), nullptr);
  EXPECT_NE(ppd->GetControls()->FindSpecialOption("*S"), nullptr);
  // 3000 from the loop plus *New; neither refused block added a control.
  EXPECT_EQ(ppd->GetControls()->BooleanCount(), 3001u);
}

TEST_F(VendorKeywordsTest, PopupBlock) {
  // A PickOne block with Setup on its flags line, an order line, a default, and a choice whose
  // code runs over two lines before an *End line.
  auto ppd = Parse(
      "*%KAVFlags *VXDuplex: \"True|Setup\"\n"
      "*%KAVGroup *VXDuplex Roll\n"
      "*OpenUI *VXDuplex/Two-Sided: PickOne\n"
      "*OrderDependency: 10 AnySetup *VXDuplex\n"
      "*DefaultVXDuplex: Long\n"
      "*VXDuplex None/Off: \"<</Duplex false>> setpagedevice\"\n"
      "*VXDuplex Long/Long Edge: \"<</Duplex true>>\n setpagedevice\"\n"
      "*End\n"
      "*CloseUI: *VXDuplex\n"
      "*ModelName: \"After\"\n");
  // The order line and the *End line inside the block raise no error.
  EXPECT_EQ(ErrorCodes(*ppd), std::vector<int>{});
  auto* popup = ppd->GetControls()->FindPopup("*VXDuplex", true);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->DisplayName(), "Two-Sided");
  EXPECT_TRUE(popup->IsSetup());
  EXPECT_EQ(popup->ItemCount(), 2u);
  EXPECT_STREQ(popup->GetDefaultKeyword(), "Long");
  EXPECT_STREQ(popup->GetKeywordLocalName("Long"), "Long Edge");
  // The group line put the popup under Roll, so it has a parent.
  EXPECT_NE(popup->GetParent(), nullptr);
  std::string out;
  // PostScript writes only the default choice, Long: its code keeps its inner line break and is
  // wrapped in BeginFeature and EndFeature lines naming keyword and choice.
  popup->PostScript(&out);
  EXPECT_EQ(out,
            "%%BeginFeature: *VXDuplex Long\n<</Duplex true>>\n setpagedevice\n%%EndFeature\n");
  // The ModelName line after the close is still read, so the *End line did not end the parse.
  EXPECT_STREQ(ppd->ModelName(), "After");
}

// The piece before a choice line's colon: the keyword ends at the first
// blank or tab, the choice at the first slash (blanks around it dropped),
// and the translation is the rest as it stands (a slash in it stays).
TEST_F(VendorKeywordsTest, ChoiceLineShapes) {
  auto ppd = Parse(
      "*%KAVFlags *M: \"True\"\n*%KAVGroup *M Roll\n*OpenUI *M/M: PickOne\n*DefaultM: A\n"
      "*M\tA/Tab: \"a\"\n"
      "*M   B  /  Spaced  : \"b\"\n"
      "*M D/With/Slash: \"d\"\n"
      "*M \tE\t/E: \"e\"\n"
      "*M F: \"f\"\n"
      "*CloseUI: *M\n"
      "*%KAVFlags *B: \"True\"\n*%KAVGroup *B Roll\n*OpenUI *B/B: Boolean\n*DefaultB: True\n"
      "*B  True /  Yes : \"1\"\n*B\tFalse/No/Not: \"0\"\n*CloseUI: *B\n");
  // None of the odd spacings, tabs or extra slashes raises an error.
  EXPECT_EQ(ErrorCodes(*ppd), std::vector<int>{});
  auto* m = ppd->GetControls()->FindPopup("*M", true);
  ASSERT_NE(m, nullptr);
  struct Case {
    const char* choice;
    const char* name;
  };
  // Traced from the lines above: "*M   B  /  Spaced  " gives choice B and translation "  Spaced",
  // losing only the blanks before the colon; " \tE\t" trims to E; F has no slash, so its
  // translation is empty.
  const Case cases[] = {{"A", "Tab"}, {"B", "  Spaced"}, {"D", "With/Slash"}, {"E", "E"}, {"F", ""}};
  ASSERT_EQ(m->ItemCount(), std::size(cases));
  for (const Case& c : cases) {
    ASSERT_NE(m->GetKeywordLocalName(c.choice), nullptr) << c.choice;
    EXPECT_STREQ(m->GetKeywordLocalName(c.choice), c.name) << c.choice;
  }
  auto* b = ppd->GetControls()->FindBoolean("*B", true);
  ASSERT_NE(b, nullptr);
  // The same rules on a Boolean: "  True /  Yes " gives True with "  Yes", and "False/No/Not"
  // splits at the first slash only.
  EXPECT_STREQ(b->TrueDisplayText(), "  Yes");
  EXPECT_STREQ(b->FalseDisplayText(), "No/Not");
}

TEST_F(VendorKeywordsTest, PopupDefaultsAndFatalErrors) {
  // PickMany with no default line: a warning code, and the first choice, A, becomes the default.
  auto noDefault = Parse(
      "*%KAVFlags *M: \"True\"\n*%KAVGroup *M Roll\n*OpenUI *M/M: PickMany\n"
      "*M A/A: \"a\"\n*M B/B: \"b\"\n*CloseUI: *M\n");
  EXPECT_EQ(ErrorCodes(*noDefault), std::vector<int>{PPDErr_NoDefaultValueFlag});
  auto* m = noDefault->GetControls()->FindPopup("*M", true);
  ASSERT_NE(m, nullptr);
  // Multiple selection follows from the PickMany type on the open line.
  EXPECT_TRUE(m->CanSelectMultipleItems());
  EXPECT_STREQ(m->GetDefaultKeyword(), "A");

  // Two default lines are a fatal popup error: parsing stops there, so the page Later is never
  // read and the model is not valid.
  auto twoDefaults = Parse(
      "*%KAVFlags *M: \"True\"\n*%KAVGroup *M Roll\n*OpenUI *M/M: PickOne\n"
      "*DefaultM: A\n*DefaultM: B\n*M A/A: \"a\"\n*CloseUI: *M\n*%KAVPropPage Later/L: \"True\"\n");
  EXPECT_EQ(ErrorCodes(*twoDefaults), std::vector<int>{PPDErr_PopupParsing});
  EXPECT_TRUE(IsErrorFatal(FirstError(twoDefaults->GetErrors())));
  EXPECT_EQ(twoDefaults->GetProperties()->Find("Later", true), nullptr);  // parse stopped
  EXPECT_FALSE(twoDefaults->IsValidPPD());

  // A block that is never closed also raises the popup error.
  auto open = Parse("*%KAVFlags *M: \"True\"\n*%KAVGroup *M Roll\n*OpenUI *M/M: PickOne\n*M A/A: \"a\"\n");
  EXPECT_EQ(ErrorCodes(*open), std::vector<int>{PPDErr_PopupParsing});

  // Without orphans, a popup without group is refused.
  auto strict = ParsePPDText(kHead + "*%KAVFlags *M: \"True\"\n*OpenUI *M/M: PickOne\n"
                                     "*DefaultM: A\n*M A/A: \"a\"\n*CloseUI: *M\n",
                             2);
  EXPECT_EQ(ErrorCodes(*strict), std::vector<int>{PPDErr_NoParent});
  // With orphans it is kept, with an invalid-parent warning.
  auto orphans = Parse("*%KAVFlags *M: \"True\"\n*OpenUI *M/M: PickOne\n"
                       "*DefaultM: A\n*M A/A: \"a\"\n*CloseUI: *M\n");
  EXPECT_EQ(ErrorCodes(*orphans), std::vector<int>{PPDErr_InvalidParent});
  EXPECT_NE(orphans->GetControls()->FindPopup("*M", true), nullptr);
}

TEST_F(VendorKeywordsTest, BooleanBlock) {
  auto ppd = Parse(
      "*%KAVFlags *VXStaple: \"True\"\n*%KAVGroup *VXStaple Roll\n"
      "*OpenUI *VXStaple/Staple: Boolean\n*DefaultVXStaple: True\n"
      "*VXStaple True/On: \"1 staple\"\n*VXStaple False/Off: \"0 staple\"\n*CloseUI: *VXStaple\n");
  EXPECT_EQ(ErrorCodes(*ppd), std::vector<int>{});
  auto* b = ppd->GetControls()->FindBoolean("*VXStaple", true);
  ASSERT_NE(b, nullptr);
  // IsTrue reflects the default line, True.
  EXPECT_TRUE(b->IsTrue());
  EXPECT_STREQ(b->TrueDisplayText(), "On");
  EXPECT_STREQ(b->FalseDisplayText(), "Off");
  // Choice code gains a trailing newline: "0 staple" is stored as "0 staple\n".
  EXPECT_EQ(b->FalseCode(), "0 staple\n");

  // A bad choice drops the control; the parse goes on after the close line.
  auto bad = Parse(
      "*%KAVFlags *B: \"True\"\n*%KAVGroup *B Roll\n*OpenUI *B/B: Boolean\n*DefaultB: False\n"
      "*B Maybe/Maybe: \"x\"\n*CloseUI: *B\n*%KAVPropPage After/After: \"True\"\n");
  // Maybe is neither True nor False, so the whole Boolean is dropped with one error, while the
  // page After, past the close line, is still parsed.
  EXPECT_EQ(ErrorCodes(*bad), std::vector<int>{PPDErr_BooleanParsing});
  EXPECT_EQ(bad->GetControls()->FindBoolean("*B", true), nullptr);
  EXPECT_NE(bad->GetProperties()->Find("After", true), nullptr);
}

TEST_F(VendorKeywordsTest, RangesWithAndWithoutCode) {
  // An integer range with empty code and a float range with code.
  auto ppd = Parse(
      "*%KAVFlags *VXCopies: \"True\"\n*%KAVGroup *VXCopies Roll\n"
      "*%KAVRange *VXCopies/Copies: (1;999;1;1) \"\"\n"
      "*%KAVFlags *VXGamma: \"True\"\n*%KAVGroup *VXGamma Roll\n"
      "*%KAVFloatRange *VXGamma/Gamma: (0.5;2.0;0.25;1.0) \"<*VXGamma> g\"\n");
  // NoPostscript is raised by the empty "" on *VXCopies, the only error; that control is still
  // made, with empty code.
  EXPECT_EQ(ErrorCodes(*ppd), std::vector<int>{PPDErr_NoPostscript});
  auto* r = ppd->GetControls()->FindRangeControl("*VXCopies", true);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->MinVal(), 1);
  EXPECT_EQ(r->MaxVal(), 999);
  EXPECT_TRUE(r->Code().empty());
  auto* f = ppd->GetControls()->FindFloatRangeControl("*VXGamma", true);
  ASSERT_NE(f, nullptr);
  // The third number, 0.25, is the increment; the first two bound the range, as 1 and 999 do for
  // copies.
  EXPECT_FLOAT_EQ(f->Increment(), 0.25f);
  // The <*VXGamma> placeholder stays as written, and a newline is appended.
  EXPECT_EQ(f->Code(), "<*VXGamma> g\n");
}

TEST_F(VendorKeywordsTest, JobNotes) {
  auto ppd = Parse(
      "*%KAVGroupName NPVXNotes/Notes: \"True\"\n"
      "*%KAVFlags *VXAccount: \"True|Command\"\n*%KAVGroup *VXAccount Roll\n"
      "*%KAVJobNote *VXAccount/Account: \"32|Alpha|Numeric|MinLength4|Bogus\"\n"
      "*%DefaultVXAccount: \"1234\"\n"
      "*%VXAccount: \"(<*VXAccount>) account\"\n"
      "*%KAVFlags *VXPin: \"True\"\n*%KAVGroup *VXPin Plain\n"
      "*%KAVJobNote *VXPin/PIN: \"8|Numeric|MinLength12|Password\"\n"
      "*ModelName: \"Kept\"\n"
      "*%KAVJobNote *Notes1/Notes 1: \"64|Remembered|MinLength4\"\n"
      "*%Default: \"Hello\"\n"
      "*%KAVJobNote *Notes2/Notes 2: \"64\"\n"
      "*%Notes2: \"%%Notes: <*Notes2>\"\n"
      "*%KAVJobNote *Instruc/Instructions: \"64\"\n"
      "*ModelName: \"Also kept\"\n");
  EXPECT_EQ(ErrorCodes(*ppd), std::vector<int>{});
  PPDXControls* controls = ppd->GetControls();
  auto* account = controls->FindJobNote("*VXAccount", true);
  ASSERT_NE(account, nullptr);
  // 32 is the first field of the note's value; MinLength4 sets the minimum of 4.
  EXPECT_EQ(account->MaxLength(), 32);
  EXPECT_EQ(account->MinLength(), 4);
  // Three bits are expected; the unknown word Bogus adds no error, as the empty error list shows.
  EXPECT_EQ(account->Flags(), 0x1u | 0x2u | 0x400000u);
  // The notes come from the *%DefaultVXAccount line, the code from the *%VXAccount line.
  EXPECT_STREQ(account->GetNotes(), "1234");
  EXPECT_EQ(account->Code(), "(<*VXAccount>) account\n");
  // IsCommand matches the Command word on the flags line.
  EXPECT_TRUE(account->IsCommand());
  EXPECT_NE(account->GetParent(), nullptr);
  auto* pin = controls->FindJobNote("*VXPin", true);
  ASSERT_NE(pin, nullptr);
  // MinLength12 is kept even though it exceeds the maximum of 8.
  EXPECT_EQ(pin->MinLength(), 12);
  EXPECT_TRUE(pin->IsOrphan());  // a plain group is no home for a note
  // Stand-alone notes: digits after MinLength are not read; one line looked at.
  auto* notes1 = controls->FindJobNote("*Notes1", true);
  ASSERT_NE(notes1, nullptr);
  // *Notes1 stands alone, with no flags or group line; its notes come from the bare *%Default line
  // after it.
  EXPECT_EQ(notes1->Flags(), 0x10u);
  EXPECT_STREQ(notes1->GetNotes(), "Hello");
  // Notes2 takes its code from the *%Notes2 line that follows it.
  EXPECT_EQ(controls->FindJobNote("*Notes2", true)->Code(), "%%Notes: <*Notes2>\n");
  EXPECT_STREQ(ppd->ModelName(), "Also kept");  // the line after *Instruc was given back
}

// A job note declared a second time, in any form, is refused: the model
// keeps the first, and the job carries one note of that keyword.
TEST_F(VendorKeywordsTest, SecondDeclarationOfAJobNoteIsADuplicate) {
  // block declares *Notes1 with flags, group and code; alone is a single job-note line; popup
  // claims *Notes1 as a PickOne.
  const std::string block = "*%KAVFlags *Notes1: \"True\"\n*%KAVGroup *Notes1 Roll\n"
                            "*%KAVJobNote *Notes1/Block: \"16\"\n*%Notes1: \"%%Notes: <*Notes1>\"\n";
  const std::string alone = "*%KAVJobNote *Notes1/Alone: \"64\"\n";
  const std::string popup = "*%KAVFlags *Notes1: \"True\"\n*%KAVGroup *Notes1 Roll\n*OpenUI *Notes1/P: PickOne\n"
                            "*DefaultNotes1: A\n*Notes1 A/A: \"\"\n*CloseUI: *Notes1\n";
  struct Case {
    const char* name;
    std::string ppd;
    std::size_t first_max;  // the maximum length of the note kept, 0 for a popup
    std::size_t errors;     // a refused block leaves its job-note line to be refused too
  } cases[] = {{"alone twice", alone + "*%KAVJobNote *Notes1/Again: \"8\"\n", 64, 1},
               {"block, then alone", block + alone, 16, 1},
               {"alone, then block", alone + block, 64, 2},
               {"popup, then alone", popup + alone, 0, 1}};
  for (const Case& c : cases) {
    // The notes group name is declared first in every case, as in JobNotes above.
    auto ppd = Parse("*%KAVGroupName NPVXNotes/Notes: \"True\"\n" + c.ppd);
    // Only Duplicate codes are expected; alone-then-block has two, one for the block and one for
    // its job-note line.
    EXPECT_EQ(ErrorCodes(*ppd), std::vector<int>(c.errors, PPDErr_Duplicate)) << c.name;
    PPDXControls* controls = ppd->GetControls();
    // When a popup holds the keyword, no job note is made at all.
    if (c.first_max == 0) {
      EXPECT_EQ(controls->JobNoteCount(), 0u) << c.name;
      continue;
    }
    ASSERT_EQ(controls->JobNoteCount(), 1u) << c.name;
    // MaxLength tells which declaration was kept: 64 for the stand-alone line, 16 for the block.
    EXPECT_EQ(controls->FindJobNote("*Notes1", true)->MaxLength(), static_cast<int64_t>(c.first_max)) << c.name;
  }
}

TEST_F(VendorKeywordsTest, ExtensionLevelLimitsJobNoteFlags) {
  // level is passed to ExtensionsSupport; created says whether the flag word is accepted at that
  // level.
  struct Case {
    uint32_t level;
    const char* flag;
    bool created;
  } cases[] = {{0, "Member", true},     {0, "OnOfSwitch", false}, {1, "SecPrint", true},
               {1, "Command", false},   {2, "Negative", true},    {2, "Encrypt", false},
               {7, "PopupJN", true}};
  for (const Case& c : cases) {
    // Class-wide setting, restored by TearDown.
    KAVPPD::ExtensionsSupport(c.level);
    auto ppd = Parse(std::string("*%KAVJobNote *N/N: \"8|") + c.flag + "\"\n");
    // A word beyond the level drops the note and raises an error; an accepted word gives a note
    // and no error.
    EXPECT_EQ(ppd->GetControls()->FindJobNote("*N", true) != nullptr, c.created) << c.flag;
    EXPECT_EQ(ErrorCodes(*ppd).empty(), c.created) << c.flag;
  }
}

TEST_F(VendorKeywordsTest, CustomPageSizeSpecialOptionsAndShortcuts) {
  // Captures log output for the ParseSpecialOption check below.
  orlix::ScopedLogCapture log;
  auto ppd = Parse(
      "*%KAVGroupName NPPaperSource/Paper: \"True\"\n"
      "*%ParamCustomPrintSize Width: 1 points 72 1000\n"
      "*%ParamCustomPrintSize Height: 2 points 144 2000\n"
      "*%KAVSpecialOption *VXUTF8_Version: 7\n"
      "*%KAVSpecialOption *DMT_Injection: True\n"
      "*DMT_X0000: 2\n"
      "\n*DMT_X0001: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaDATA\n"
      "*DMT_X0002: bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbDATA\n"
      "*ModelName: \"After block\"\n"
      "*%VXShortcut *VXUTF8_Version\n");
  // The two *%ParamCustomPrintSize lines build one control named *CustomPrintSize, reading the
  // last two numbers of each line as minimum and maximum.
  auto* size = ppd->GetControls()->FindCustomPageSize("*CustomPrintSize", true);
  ASSERT_NE(size, nullptr);
  EXPECT_FLOAT_EQ(size->MinWidth(), 72);
  EXPECT_FLOAT_EQ(size->MaxWidth(), 1000);
  EXPECT_FLOAT_EQ(size->MinHeight(), 144);
  EXPECT_FLOAT_EQ(size->MaxHeight(), 2000);
  EXPECT_EQ(ppd->GetControls()->CustomPageSizeCount(), 1u);
  auto* utf8 = ppd->GetControls()->FindSpecialOption("*VXUTF8_Version", true);
  ASSERT_NE(utf8, nullptr);
  // The value 7 is kept as text, and the special option is not visible.
  EXPECT_STREQ(utf8->GetValue(), "7");
  EXPECT_FALSE(utf8->IsVisible());
  // The *DMT_Injection special option with value True makes no control; the parser logs it
  // instead.
  EXPECT_EQ(ppd->GetControls()->FindSpecialOption("*DMT_Injection", true), nullptr);
  // Parsing resumes at *ModelName after the *DMT_X lines and the blank line between them.
  EXPECT_STREQ(ppd->ModelName(), "After block");
  EXPECT_TRUE(log.sink().Contains("KAVPPD::ParseSpecialOption True"));
  EXPECT_EQ(ppd->GetShortcuts()->Count(), 1u);   // in the list, although
  EXPECT_EQ(ppd->GetShortcuts()->First(), nullptr);  // iteration skips special options
}

TEST_F(VendorKeywordsTest, ConstraintLinesReachTheStore) {
  auto ppd = Parse(
      "*%KAVFlags *A: \"True\"\n*%KAVGroup *A Roll\n*OpenUI *A/A: PickOne\n*DefaultA: X\n"
      "*A X/X: \"x\"\n*A Z/Z: \"z\"\n*CloseUI: *A\n"
      "*%KAVFlags *B: \"True\"\n*%KAVGroup *B Roll\n*OpenUI *B/B: PickOne\n*DefaultB: Y\n"
      "*B Y/Y: \"y\"\n*B W/W: \"w\"\n*B None/None: \"\"\n*CloseUI: *B\n"
      "*UIConstraints: *A X *B Y\n"
      "*%KAVUIConstraints: *A Z *B\n"
      "*%KAVUIRequires: *A X *B W\n");
  EXPECT_EQ(ErrorCodes(*ppd), std::vector<int>{});
  EXPECT_TRUE(ppd->IsKVConstrained("*A", "X"));   // B is Y
  EXPECT_TRUE(ppd->IsKVConstrained("*A", "Z"));   // whole option B
  // B's current choice moves from its default Y to None.
  ppd->GetControls()->FindPopup("*B", true)->SetCurrentControlWithCFString("None");
  EXPECT_FALSE(ppd->IsKVConstrained("*A", "Z"));  // None is skipped in the expansion
  EXPECT_FALSE(ppd->IsKVConstrained("*A", "X"));  // requires lines are not checked
}

}  // namespace
