// Line ends, the end of the document and the look-ahead of the PPD reader:
// CR LF and lone CR parse like LF; GetLine's false result ends every block
// reader with the block's own error; a look-ahead survives a chunk reload.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ppd_test_support.h"
#include "ppdx/model_snapshot.h"
#include "ppdx/ppd_file.h"
#include "ppdx/ppd_file_stream.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "ppdx/ppd_objects/ppdx_groups.h"

namespace {

using orlix::ParsePPDText;
using orlix::testing::ErrorCodes;
using orlix::testing::PPDTest;
using orlix::testing::WithHeader;

class LineEndTest : public PPDTest {};

std::string ReadSample(const char* name) {
  std::ifstream in(std::string(ORLIX_SAMPLES_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text with every LF replaced by `end`.
std::string WithLineEnds(const std::string& text, const std::string& end) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += end;
    } else {
      out += c;
    }
  }
  return out;
}

// The model, its errors and the feature code of every control.
std::string Everything(KAVPPD& ppd) {
  std::string out = orlix::ModelSnapshot(ppd);
  PPDXControls* controls = ppd.GetControls();
  for (PPDXControl* c : controls->All()) {
    std::string code;
    c->PostScript(&code);
    out += std::string(c->Keyword() ? c->Keyword() : "") + " code: " + code + "\n";
  }
  return out;
}

// A block of each kind, a stand-alone job note with a default and one with
// its code, code over several lines (with a comment line and an empty
// line), a query whose code runs over lines inside a block, and the
// compressed customization block.
const char kBlocks[] =
    "*PPD-Adobe: \"4.3\"\n"
    "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*%VXVersion: 7.1\n"
    "*%KAVPropPage NPPage/Page: True\n"
    "*%KAVGroupName NPPane/Pane: True\n*%KAVParent NPPane/NPPage: True|Scrollpane\n"
    "*%KAVGroupName NPRoll/Roll: True\n*%KAVParent NPRoll/NPPane: True|Rolldown\n"
    "*%KAVGroupName NPVXNotes/Notes: True\n*%KAVParent NPVXNotes/NPPane: True|Rolldown\n"
    "*OpenGroup: InstallableOptions/Installed\n"
    "*%KAVFlags *Tray: Setup\n*OpenUI *Tray/Tray: PickOne\n*DefaultTray: No\n"
    "*Tray No/Not here: \"\"\n*Tray Yes/Here: \"\"\n*CloseUI: *Tray\n"
    "*CloseGroup: InstallableOptions\n"
    "*%KAVFlags *Duplex: Dynamic|Command\n*%KAVGroup *Duplex: NPRoll\n"
    "*OpenUI *Duplex/Two-sided: PickOne\n*OrderDependency: 50 AnySetup *Duplex\n"
    "*DefaultDuplex: None\n"
    "*?Duplex: \"\n  save currentpagedevice /Duplex get\n  {(DuplexNoTumble)}{(None)} ifelse = flush\nrestore\n\"\n"
    "*End\n"
    "*Duplex None/Off: \"<</Duplex false>>setpagedevice\"\n"
    "*Duplex DuplexNoTumble/Long edge: \"<</Duplex true\n*% a comment line\n\n /Tumble false>>setpagedevice\"\n"
    "*CloseUI: *Duplex\n"
    "*%KAVFlags *Staple\n*%KAVGroup *Staple: NPRoll\n*OpenUI *Staple/Staple: Boolean\n"
    "*DefaultStaple: False\n*Staple True/On: \"1 staple\"\n*Staple False/Off: \"0 staple\"\n"
    "*CloseUI: *Staple\n"
    "*%KAVFlags *Copies\n*%KAVGroup *Copies: NPRoll\n"
    "*%KAVRange *Copies/Copies: (1;999;1;1) \"<</NumCopies <*Copies>>>setpagedevice\"\n"
    "*%KAVFlags *Gamma\n*%KAVGroup *Gamma: NPRoll\n"
    "*%KAVFloatRange *Gamma/Gamma: (0.5;3.0;0.1;1.0) \"/G <*Gamma> def\"\n"
    "*%KAVFlags *Account\n*%KAVGroup *Account: NPVXNotes\n"
    "*%KAVJobNote *Account/Account: \"16|Numeric|MinLength4\"\n"
    "*%Default: \"1234\"\n*%Account: \"(<*Account>) account\"\n"
    "*%KAVJobNote *Notes1/Notes: \"64|Remembered\"\n*%Default: Hello\n"
    "*%KAVJobNote *Notes2/More notes: \"64\"\n*%Notes2: \"%%Note\n(<*Notes2>)\"\n"
    "*%KAVJobNote *Notes3/Last notes: \"64\"\n"
    "*%VXShortcut *Duplex\n*%VXShortcut *Notes1\n"
    "*UIConstraints: *Duplex DuplexNoTumble *Staple True\n"
    "*%KAVSpecialOption *VXUTF8_Version: 7\n"
    "*%KAVSpecialOption *DMT_Injection: True\n*DMT_X0000: 2\n"
    "*DMT_X0001: 0123456789012345678901234567890data\n"
    "*DMT_X0002: 0123456789012345678901234567890data\n"
    "*%ParamCustomPrintSize Width: 1 points 72 1000\n"
    "*% End of PPD file\n";

TEST_F(LineEndTest, CRLFAndLoneCRParseLikeLF) {
  struct Fixture {
    const char* name;
    std::string text;
  } fixtures[] = {
      {"sample", ReadSample("orlix-x7500.ppd")},
      {"blocks", kBlocks},
  };
  for (const Fixture& f : fixtures) {
    PPDStream::ClearEndOfDocument();
    std::string lf_text = WithLineEnds(f.text, "\n");
    auto lf = ParsePPDText(lf_text, 3);
    const std::string expected = Everything(*lf);
    ASSERT_GT(lf->GetControls()->All().size(), 8u) << f.name;
    for (const char* end : {"\r\n", "\r"}) {
      PPDStream::ClearEndOfDocument();
      auto other = ParsePPDText(WithLineEnds(f.text, end), 3);
      EXPECT_EQ(Everything(*other), expected) << f.name << (end[1] ? " CR LF" : " CR");
    }
  }
  // What the blocks fixture must hold, so that equal models mean something.
  PPDStream::ClearEndOfDocument();
  auto ppd = ParsePPDText(WithLineEnds(kBlocks, "\r\n"), 3);
  EXPECT_EQ(ErrorCodes(*ppd), std::vector<int>{});
  PPDXPopupControl* duplex = ppd->GetControls()->FindPopup("*Duplex", true);
  ASSERT_NE(duplex, nullptr);
  EXPECT_EQ(duplex->ItemCount(), 2u);  // the query's lines are no choices
  PPDXJobNote* account = ppd->GetControls()->FindJobNote("*Account", true);
  ASSERT_NE(account, nullptr);
  EXPECT_STREQ(account->GetNotes(), "1234");
  PPDXJobNote* notes1 = ppd->GetControls()->FindJobNote("*Notes1", true);
  ASSERT_NE(notes1, nullptr);
  EXPECT_STREQ(notes1->GetNotes(), "Hello");
  EXPECT_NE(ppd->GetControls()->FindJobNote("*Notes3", true), nullptr);
}

// GetLine's false result (a last line without line end, a line over 255
// bytes) ends the document in every reader: the block ends with its own
// error and nothing after that line is read.
TEST_F(LineEndTest, FalseResultEndsEveryBlock) {
  const std::string long_line = "*% " + std::string(300, 'x') + "\n";
  const std::string after = "*%KAVPropPage NPAfter/After: True\n";
  struct Case {
    const char* name;
    std::string body;
    std::vector<int> errors;
    bool fatal_last;
  } cases[] = {
      {"popup closed by the unterminated last line",
       "*%KAVFlags *P\n*OpenUI *P/P: PickOne\n*DefaultP: A\n*P A/A: \"\"\n*CloseUI: *P",
       {PPDErr_PopupParsing}, true},
      {"popup cut by a long line",
       "*%KAVFlags *P\n*OpenUI *P/P: PickOne\n*DefaultP: A\n" + long_line + "*CloseUI: *P\n" + after,
       {PPDErr_PopupParsing}, true},
      {"boolean closed by the unterminated last line",
       "*%KAVFlags *B\n*OpenUI *B/B: Boolean\n*DefaultB: True\n*B True/On: \"\"\n*CloseUI: *B",
       {PPDErr_BooleanParsing}, false},
      {"boolean cut by a long line",
       "*%KAVFlags *B\n*OpenUI *B/B: Boolean\n" + long_line + "*CloseUI: *B\n" + after,
       {PPDErr_BooleanParsing}, false},
      {"unsupported block cut by a long line",
       "*%KAVFlags *U\n*OpenUIKAV *U/U: PickOne\n" + long_line + "*CloseUIKAV: *U\n" + after,
       {PPDErr_OpenUIKAVParsing2, PPDErr_OpenUIKAVParsing1}, true},
      {"control block whose next line is cut", "*%KAVFlags *C\n" + long_line + after, {}, false},
      {"range whose code is cut",
       "*%KAVFlags *R\n*%KAVGroup *R: NPVXNotes\n*%KAVRange *R/R: (1;9;1;1) \"1\n" + long_line + after,
       {PPDErr_NoPostscript, PPDErr_InvalidParent}, false},  // a group that is no roll-down
      {"group job note whose default is cut",
       "*%KAVFlags *N\n*%KAVGroup *N: NPVXNotes\n*%KAVJobNote *N/N: \"8\"\n" + long_line + after,
       {}, false},
      {"quoted value cut at the end", "*%KAVSpecialOption *S: 1\n*ModelName: \"M\n" + long_line + after,
       {}, false},
  };
  for (const Case& c : cases) {
    PPDStream::ClearEndOfDocument();
    auto ppd = ParsePPDText(WithHeader(c.body), 3);
    EXPECT_EQ(ErrorCodes(*ppd), c.errors) << c.name;
    EXPECT_EQ(ppd->GetProperties()->Find("NPAfter", true), nullptr) << c.name;
    if (!c.errors.empty()) {
      PPDXErrors* errors = ppd->GetErrors();
      bool fatal = false;
      for (PPDXErrorObj* e = FirstError(errors); e; e = NextError(errors))
        if (e->Code() == c.errors.back()) fatal = e->IsFatal();
      EXPECT_EQ(fatal, c.fatal_last) << c.name;
    }
  }
}

// The stand-alone job note looks at one following line. Wherever the
// 1,000,000-byte chunk boundary falls around that line, the line is used
// or left for the parse, and nothing after it is lost.
TEST_F(LineEndTest, LookAheadSurvivesChunkBoundary) {
  const std::size_t boundary = PPDFileStream::kChunkSize;
  struct Case {
    const char* name;
    std::string looked_at;  // the line after the note, with its line end
    long offset;            // where the boundary falls from the line's start
    const char* notes;      // the note's text afterwards
    bool code;              // whether the line gave the note its code
  } cases[] = {
      {"default, boundary inside", "*%Default: Hello\n", 5, "Hello", false},
      {"default, boundary at the start", "*%Default: Hello\n", 0, "Hello", false},
      {"default, boundary before the line end", "*%Default: Hello\n", 16, "Hello", false},
      {"default, boundary after the line end", "*%Default: Hello\n", 17, "Hello", false},
      {"code, boundary inside", "*%Note: \"(<*Note>)\"\n", 9, nullptr, true},
      {"other line, boundary inside", "*%KAVPropPage NPOther/Other: True\n", 7, nullptr, false},
      {"other line, boundary at the start", "*%KAVPropPage NPOther/Other: True\n", 0, nullptr, false},
      {"other line, boundary before the line end", "*%KAVPropPage NPOther/Other: True\n", 33, nullptr,
       false},
      {"CR LF, boundary between CR and LF", "*%KAVPropPage NPOther/Other: True\r\n", 34, nullptr,
       false},
  };
  for (const Case& c : cases) {
    PPDStream::ClearEndOfDocument();
    const std::string note = "*%KAVJobNote *Note/Note: \"32\"\n";
    std::string text = WithHeader("");
    // Comment filler up to the looked-at line's start at boundary - offset.
    const std::size_t start = boundary - static_cast<std::size_t>(c.offset);
    while (text.size() + 100 + note.size() <= start) text += "*%" + std::string(97, 'f') + "\n";
    text += "*%" + std::string(start - note.size() - text.size() - 3, 'g') + "\n";
    text += note;
    ASSERT_EQ(text.size(), start) << c.name;
    text += c.looked_at;
    text += "*%KAVPropPage NPAfter/After: True\n";

    auto ppd = orlix::ParsePPDText(text, 3);
    EXPECT_EQ(ErrorCodes(*ppd), std::vector<int>{}) << c.name;
    PPDXJobNote* n = ppd->GetControls()->FindJobNote("*Note", true);
    ASSERT_NE(n, nullptr) << c.name;
    if (c.notes) {
      EXPECT_STREQ(n->GetNotes(), c.notes) << c.name;
    } else {
      EXPECT_EQ(n->GetNotes(), nullptr) << c.name;
    }
    EXPECT_EQ(!n->Code().empty(), c.code) << c.name;
    if (std::string(c.looked_at).find("NPOther") != std::string::npos) {
      EXPECT_NE(ppd->GetProperties()->Find("NPOther", true), nullptr) << c.name;
    }
    EXPECT_NE(ppd->GetProperties()->Find("NPAfter", true), nullptr) << c.name;
  }
}

}  // namespace
