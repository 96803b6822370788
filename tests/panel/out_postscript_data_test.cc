// The job's feature code as PDEData writes it into the ticket: the order and
// sites of a complete ticket of the sample PPD, and the steps that depend on
// the panel's state.
#include "panel/pde_data.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "crypto/key_config.h"
#include "jobticket/feature_blocks.h"
#include "jobticket/print_model_support.h"
#include "panel/print_path.h"
#include "ppdx/ppd_objects/controls/ppdx_custom_page_size_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/ppdx_control.h"
#include "util/log.h"
#include "util/plugin_identity.h"

namespace orlix {
namespace {

using testing::Note;
using testing::Popup;
using testing::PrintPPD;
using testing::Special;

// Builds fixed job-note key bytes 0, 1, 2 and so on, and vector bytes from 0x80 upwards, so a run
// depends on no stored key material.
KeyConfig CountingKeys() {
  KeyConfig config;
  config.jobnote_keys.emplace();
  config.jobnote_ivs.emplace();
  for (std::size_t i = 0; i < kJobNoteKeyBlockSize; ++i) (*config.jobnote_keys)[i] = static_cast<uint8_t>(i);
  for (std::size_t i = 0; i < kJobNoteVectorBlockSize; ++i) (*config.jobnote_ivs)[i] = static_cast<uint8_t>(0x80 + i);
  return config;
}

// A fragment by its site and a short label: the keyword for suppressed
// options, the keyword of a feature block, else the start of the first line.
struct Label {
  // The injection site of the fragment, compared as a plain number in the expected lists.
  PostScriptInjectionSite site;
  std::string text;
  bool operator==(const Label&) const = default;
};
// Lets gtest print a Label as "site text" when EXPECT_EQ on vectors of labels fails.
std::ostream& operator<<(std::ostream& out, const Label& label) { return out << label.site << " " << label.text; }

// For example "%%BeginFeature: *VXDuplex None\n" gives "*VXDuplex". Other text gives at most 24
// characters of its first line, so the watermark fragment shows as "%%KAV Begin Watermark re".
// Empty text, or text that starts with a newline, gives "".
Label LabelOf(const TicketFragment& f) {
  if (f.site == kSiteSuppressFeature) return {f.site, f.data};
  const std::string head = "%%BeginFeature: ";
  if (f.data.rfind(head, 0) == 0) {
    // When neither a blank nor a newline follows the keyword, find_first_of gives npos and substr
    // keeps the rest of the text.
    return {f.site, f.data.substr(head.size(), f.data.find_first_of(" \n", head.size()) - head.size())};
  }
  return {f.site, f.data.substr(0, std::min(f.data.find('\n'), std::size_t{24}))};
}

class OutPostscriptDataTest : public testing::PrintModelTest {
 protected:
  PPDXControl* Control(const char* keyword) { return model_->GetControls()->Find(keyword, nullptr, true); }
  void Set(const char* keyword, const std::string& value) {
    // The ASSERT returns only from Set, so the test keeps going after a missing keyword.
    ASSERT_NE(Control(keyword), nullptr) << keyword;
    Control(keyword)->SetCurrentControlWithCFString(value);
  }
  // Every run uses a new ticket and requires OutPostscriptData to return 0. The caller gets the
  // fragments in the order they were added.
  std::vector<TicketFragment> Run(PDEData& data) {
    KAVJobTicket ticket = MakeTicket();
    EXPECT_EQ(data.OutPostscriptData(ticket, host_.GetPrintSession()), 0);
    return ticket.Fragments();
  }
  // A new PDEData for queue "q" means no panel state carries over from an earlier run.
  std::vector<TicketFragment> Run() {
    PDEData data(model_.get(), "q", host_.GetPrintSession());
    return Run(data);
  }
};

TEST_F(OutPostscriptDataTest, CompleteTicketOfTheSamplePPD) {
  std::ifstream in(ORLIX_SAMPLES_DIR "/orlix-x7500.ppd", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  Parse(text.str());
  Set("*Notes1", "Hello");
  Set("*VXDeptPassword", "1234");
  // The counting keys apply only while this object lives, which covers the print path below.
  ScopedKeyConfig keys(CountingKeys());
  // These two layout settings lead to the "%%MacCoreNUp: true" and "%%Orientation: Landscape"
  // fragments in the expected list.
  host_.settings().SetValue("com.apple.print.PrintSettings.PMLayoutNUp", PlistValue(true));
  host_.settings().SetValue("com.apple.print.PrintSettings.PMLayoutRows", PlistValue(2));
  PDEData data(model_.get(), "q", host_.GetPrintSession());
  // One watermark is added and selected; it shows up as the "%%KAV Begin Watermark" fragment
  // before the print size.
  data.watermarks().Add("0,10,20,255,0,0,x,1,x,450,x,x,72,Helvetica,Hi");
  data.watermarks().Select(0);

  const PrintedTicket printed = RunPrintPath(data, host_.GetPrintSession(), host_.GetPrintSettings());

  // First every option but the page size is taken from the print system...
  std::vector<Label> expected;
  // The suppression labels follow the model's control order and leave out *PageSize.
  for (PPDXControl* control : model_->GetControls()->All()) {
    if (std::string(control->Keyword()) != "*PageSize") expected.push_back({kSiteSuppressFeature, control->Keyword()});
  }
  // ...then the first control (a special option: no code), the source
  // application, the other options in model order with the page size at its
  // own site, the colour option, the layout comments and job notes, the
  // watermark, the print size and the trailing markers.
  const std::vector<Label> rest = {
      {81, ""},
      {81, "*VXSourceAppType"},
      {81, ""},
      {81, "*VXOptionalTray"},
      {81, "*VXFinisher"},
      {70, "*PageSize"},
      {81, ""},
      {81, "*InputSlot"},
      {81, "*VXDuplex"},
      {81, "*VX_PAPER_ORIENTATION"},
      {81, "*VXCopies"},
      {81, "*VXCollate"},
      {81, "*MediaType"},
      {81, "*VXStaple"},
      {81, "*VXPunch"},
      {81, "*VXFold"},
      {81, "*VXOffsetStack"},
      {81, "*VXColorMode"},
      {81, "*VXGamma"},
      {81, "*VXBrightness"},
      {81, "*VXDisplayJobTracking"},
      {81, "*VXAccountSetting"},
      {81, "*VXAccountShowLast"},
      {81, "*VXOutProfile"},
      {504, "%%MacCoreNUp: true"},
      {504, "%%Orientation: Landscape"},
      {30, "%%KAVCustom1: Hello"},
      {81, "*Notes1"},
      {81, "*Instruc"},
      {81, "*VXDeptPassword"},
      {81, "%%KAV Begin Watermark re"},
      {81, "*VXPrintSize"},
      {501, "%%KAVDriver"},
      {71, "%%EndOrlixPreparse1: Tru"},
      {501, "%%VXUTF8_Version: 7 "},
  };
  // The expected list is the suppressions followed by the fixed tail, and the comparison checks
  // both order and sites.
  expected.insert(expected.end(), rest.begin(), rest.end());
  std::vector<Label> actual;
  for (const TicketFragment& f : printed.fragments) actual.push_back(LabelOf(f));
  EXPECT_EQ(actual, expected);
  // The password control gets its own fragment, yet "1234" appears in none of the fragment texts.
  EXPECT_FALSE(AnyFragmentContains(printed.fragments, "1234"));

  // The ticket is named in the settings by its id, the option values are
  // stored, and the queue is sent one command, titled with the id, carrying
  // the XML of exactly these fragments.
  EXPECT_EQ(printed.key, CreatePostscriptDataFileKey());
  EXPECT_TRUE(printed.error.empty()) << printed.error;
  // 36 characters is the length of the id part of the command title.
  ASSERT_EQ(printed.path.size(), 36u) << printed.path;
  EXPECT_EQ(DeliveredTicketId(host_.GetPrintSettings()), printed.path);
  EXPECT_EQ(host_.settings().GetValue(printed.key), PlistValue(printed.path));
  EXPECT_EQ(host_.settings().GetValue("*VXDuplex"), PlistValue("None"));
  ASSERT_EQ(host_.SentCommands().size(), 1u);
  EXPECT_EQ(host_.SentCommands()[0].job_title, "Command_WritePSTemp" + printed.path);
  // The XML sent to the queue must parse back to exactly the fragments the print path returned.
  EXPECT_EQ(ParseTicketXml(host_.SentCommands()[0].text), printed.fragments);
}

// A failed send or a failed or stopped queue job must put the reason in error and must leave no
// ticket key in the settings.
TEST_F(OutPostscriptDataTest, ATicketTheQueueDidNotWriteFailsThePrintAndNamesNothing) {
  Parse(PrintPPD(Popup("*VXDuplex", "None", {"None/Off: \"d\""})));
  PDEData data(model_.get(), "q", host_.GetPrintSession());
  struct Case {
    const char* name;
    int send_status;
    std::string wait_error;
    const char* expected;
  };
  // A send that fails gives the driver's own "did not take" text. The two wait errors must have
  // their message passed through.
  const Case cases[] = {
      {"not queued", kHostFailed, "", "did not take"},
      {"failed in the queue", kHostOk, "command job q-5 was aborted: disk full", "disk full"},
      {"stopped queue", kHostOk, "printer 'q' is stopped: maintenance", "maintenance"},
  };
  for (const Case& c : cases) {
    host_.printer().SetSendStatus(c.send_status);
    host_.printer().SetCommandWaitError(c.wait_error);
    const PrintedTicket printed = RunPrintPath(data, host_.GetPrintSession(), host_.GetPrintSettings());
    EXPECT_NE(printed.error.find(c.expected), std::string::npos) << c.name << ": " << printed.error;
    EXPECT_FALSE(host_.settings().GetValue(CreatePostscriptDataFileKey())) << c.name;
  }
  // The host is put back so later tests see sends succeed.
  host_.printer().SetSendStatus(kHostOk);
  host_.printer().SetCommandWaitError("");
}

// A well-formed id is sent with empty text under its command title. "../not-an-id" is refused, so
// only one command goes out.
TEST(PrintPathTicketId, DiscardSendsTheEmptyTextUnderTheIdsTitle) {
  MemoryHost host;
  ScopedCurrentHost installed(host);
  DiscardDeliveredTicket(&host.printer(), "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
  DiscardDeliveredTicket(&host.printer(), "../not-an-id");
  ASSERT_EQ(host.SentCommands().size(), 1u);
  EXPECT_EQ(host.SentCommands()[0].job_title, "Command_WritePSTemp0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
  EXPECT_TRUE(host.SentCommands()[0].text.empty());
}

TEST_F(OutPostscriptDataTest, OlderSystemsWriteTheTicketThemselvesAndSendNothing) {
  // mkdtemp fills in the X's to make a unique directory. The folder is given to the host with a
  // trailing slash.
  char pattern[] = "/tmp/orlix-print-path-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  host_.SetTemporaryFolder(dir.string() + "/");
  host_.SetSystemMinorRelease(6);
  Parse(PrintPPD(Popup("*VXDuplex", "None", {"None/Off: \"d\""})));
  PDEData data(model_.get(), "q", host_.GetPrintSession());
  const PrintedTicket printed = RunPrintPath(data, host_.GetPrintSession(), host_.GetPrintSettings());

  // On release 6 the ticket is written as a file whose path starts with the temp folder and
  // "Orlix.temp".
  ASSERT_EQ(printed.path.rfind(dir.string() + "/Orlix.temp", 0), 0u) << printed.path;
  std::ifstream in(printed.path, std::ios::binary);
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_EQ(ParseTicketXml(written.str()), printed.fragments);
  // The file must have mode 0644: owner read and write, group and others read only.
  EXPECT_EQ(std::filesystem::status(printed.path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  EXPECT_TRUE(host_.SentCommands().empty());
  std::filesystem::remove_all(dir);
}

// Collate gets a fragment only when it is the first control, where it lands third in the ticket.
// The orientation control's code is replaced by kOrientationFalseBlock, third among the
// feature-site texts.
TEST_F(OutPostscriptDataTest, CollateOnlyAsFirstControlAndOrientationReplaced) {
  const std::string collate = Popup("*Collate", "True", {"True/On: \"c\"", "False/Off: \"\""});
  const std::string orientation = Popup("*VXOrientation", "P", {"P/P: \"o\""});
  Parse(PrintPPD(collate + orientation));
  std::vector<TicketFragment> first = Run();
  EXPECT_EQ(LabelOf(first[2]), (Label{81, "*Collate"}));
  EXPECT_EQ(At(first, kSiteFeature)[2], kOrientationFalseBlock);

  Parse(PrintPPD(orientation + collate));
  std::vector<TicketFragment> later = Run();
  for (const TicketFragment& f : later) EXPECT_NE(LabelOf(f), (Label{81, "*Collate"}));
}

// Without the flag there is one page-size fragment and the feature code ends with
// kSameAsPageSizeBlock. With the custom flag set there is no page-size fragment and the print size
// comes last.
TEST_F(OutPostscriptDataTest, CustomPageSizeFlagKeepsPageSizeOut) {
  Parse(PrintPPD(Popup("*VXDuplex", "None", {"None/Off: \"\""}) +
                 Popup("*PageSize", "A4", {"A4/A4: \"a4\"", "Letter/Letter: \"l\""}) +
                 Popup("*VXPrintSize", "A4", {"A4/A4: \"p\""})));
  std::vector<TicketFragment> plain = Run();
  EXPECT_EQ(At(plain, kSitePageSize).size(), 1u);
  EXPECT_EQ(At(plain, kSiteFeature).back(), kSameAsPageSizeBlock);

  PDEData data(model_.get(), "q", host_.GetPrintSession());
  data.setCustomPageSize(true);
  std::vector<TicketFragment> custom = Run(data);
  EXPECT_TRUE(At(custom, kSitePageSize).empty());
  // The feature text is wrapped in a site-81 fragment only so LabelOf can pull out its keyword.
  EXPECT_EQ(LabelOf({81, At(custom, kSiteFeature).back()}), (Label{81, "*VXPrintSize"}));
}

// The scale keeps its default of 100. The custom size 600.5 by 800.4 points goes out as 601 by
// 800, so each side is rounded to the nearest whole number.
TEST_F(OutPostscriptDataTest, ScaleAndCustomPrintSize) {
  Parse(PrintPPD("*%KAVFlags *VXScale: Dynamic\n*%KAVGroup *VXScale: R\n"
                 "*%KAVRange *VXScale/Scale: (25;400;1;100) \"<*VXScale> s\"\n" +
                 Popup("*VXPrintSize", "A4", {"A4/A4: \"\"", "CustomPrintSize/Custom: \"\""}) +
                 "*%ParamCustomPrintSize Width: 1 points 72 1296\n*%ParamCustomPrintSize Height: 2 points 72 1944\n" +
                 Special("*VXCustomPgSzRoundingOff", "True")));
  Set("*VXPrintSize", "CustomPrintSize");
  auto* size = model_->GetControls()->FindCustomPageSize("*CustomPrintSize", true);
  ASSERT_NE(size, nullptr);
  size->SetWidth(600.5f);
  size->SetHeight(800.4f);
  std::vector<std::string> code = At(Run(), kSiteFeature);
  EXPECT_NE(std::find(code.begin(), code.end(), ScaleBlock(100)), code.end());
  EXPECT_NE(std::find(code.begin(), code.end(), CustomPrintSizeBlock(601, 800)), code.end());
}

// With two-way on, each note goes out as a dynamic option carrying its value twice. For
// *VXSimulation the leading hex text comes out as raw bytes in both copies, and the second copy
// has the escaped form shown in escaped.
TEST_F(OutPostscriptDataTest, ColourOptionsTravelAsDynamicOptionsWithTwoWay) {
  Parse(PrintPPD(Note("*VXSimulation", "255") + Note("*VXOutProfile", "255")));
  model_->GetControls()->FindJobNote("*VXSimulation", true)->SetNotes("EFBBBFab(c)d(e)");
  model_->GetControls()->FindJobNote("*VXOutProfile", true)->SetNotes("ab(c)");
  PDEData data(model_.get(), "q", host_.GetPrintSession());
  data.SetIPAddressEnabled(true);
  std::vector<std::string> code = At(Run(data), kSiteFeature);
  const std::string marked = "\xEF\xBB\xBF" "ab(c)d(e)";
  const std::string escaped = "\xEF\xBB\xBF" "ab\\050c\\051d(e)";
  EXPECT_NE(std::find(code.begin(), code.end(),
                      DynamicOptionBlock("*VXSimulation", marked, "*VXSimulation", escaped)),
            code.end());
  EXPECT_NE(std::find(code.begin(), code.end(), DynamicOptionBlock("*VXOutProfile", "ab(c)", "*VXOutProfile", "ab(c)")),
            code.end());

  // Without two-way the server's answer is dropped.
  data.SetIPAddressEnabled(false);
  Run(data);
  EXPECT_STREQ(model_->GetControls()->FindJobNote("*VXSimulation", true)->GetNotes(), "");
}

// With two-way on and no catalog value there are no *VXPC lines at all. Setting slot 1 adds name
// and PPD-size lines but no "-1" media id, and turning two-way off removes them again.
TEST_F(OutPostscriptDataTest, PaperCatalogSlots) {
  Parse(PrintPPD(Popup("*VXPrintSize", "A4", {"A4/A4: \"\""}), "*%VXVersion: 3.2\n"));
  PDEData data(model_.get(), "q", host_.GetPrintSession());
  data.SetIPAddressEnabled(true);
  std::vector<std::string> none = At(Run(data), kSiteFeature);
  EXPECT_EQ(std::count_if(none.begin(), none.end(), [](const std::string& s) { return s.find("*VXPC") != std::string::npos; }),
            0);

  data.SetPaperCatalogValue(1, L"Glossy");
  std::vector<std::string> code = At(Run(data), kSiteFeature);
  EXPECT_NE(std::find(code.begin(), code.end(), FeatureLine("*VXPCName", "Glossy")), code.end());
  EXPECT_NE(std::find(code.begin(), code.end(), FeatureLine("*VXPCPPDSize", "A4")), code.end());
  EXPECT_EQ(std::find(code.begin(), code.end(), FeatureLine("*VXPCMID", "-1")), code.end());

  data.SetIPAddressEnabled(false);
  std::vector<std::string> off = At(Run(data), kSiteFeature);
  EXPECT_EQ(std::find(off.begin(), off.end(), FeatureLine("*VXPCName", "Glossy")), off.end());
}

// Lists added as slip, pad, mixed, cover come out as mixed, pad, slip, cover. The entry with an
// empty key is dropped, and the wide é becomes the UTF-8 bytes C3 A9.
TEST_F(OutPostscriptDataTest, ServerListsInOrder) {
  Parse(PrintPPD(""));
  PDEData data(model_.get(), "q", host_.GetPrintSession());
  data.slipSheetList().Add(L"SlipSheet_Tray", L"2");
  data.padCoverList().Add(L"PadCover_On", L"True");
  data.mixedMediaList().Add(L"*RangeProp1", L"1-3");
  data.mixedMediaList().Add(L"", L"skipped");
  data.coverPageList().Add(L"CoverPage_Front", L"\u00E9");
  std::vector<std::string> code = At(Run(data), kSiteFeature);
  // Feature text 0 comes before the list lines, so only indexes 1 to 4 are compared.
  const std::vector<std::string> lines(code.begin() + 1, code.begin() + 5);
  EXPECT_EQ(lines, (std::vector<std::string>{FeatureLine("*RangeProp1", "1-3"), FeatureLine("*PadCover_On", "True"),
                                             FeatureLine("*SlipSheet_Tray", "2"),
                                             FeatureLine("*CoverPage_Front", "\xC3\xA9")}));
}

// The File destination puts the mailbox path in the ticket without a leading slash. The queue gets
// the same path with a leading slash under Command_PSVXDestination.
TEST_F(OutPostscriptDataTest, FileDestinationSendsTheMailboxPath) {
  Parse(PrintPPD(Popup("*VXDestination", "Printer", {"Printer/Printer: \"\"", "File/File: \"\""}) +
                 Note("*VXMailboxName", "64")));
  Set("*VXDestination", "File");
  Set("*VXMailboxName", "box1");
  std::vector<TicketFragment> fragments = Run();
  EXPECT_EQ(At(fragments, kSiteDestinationPath), std::vector<std::string>{"Library/Caches/KAV/box1"});
  EXPECT_EQ(host_.SentCommands(),
            (std::vector<SentCommand>{{"Command_PSVXDestination", "/Library/Caches/KAV/box1"}}));
}

// Job-note text from a Latin-1 PPD reaches the ticket and the mailbox path
// as the same characters in UTF-8, and the model keeps it undamaged.
TEST_F(OutPostscriptDataTest, Latin1JobNoteTextReachesTicketAndMailboxPath) {
  // The default byte E9 in the PPD becomes C3 A9 in the ticket, in the queue command and in both
  // job notes.
  Parse(PrintPPD(Special("*VXUTF8_Version", "3") +
                 Popup("*VXDestination", "File", {"Printer/Printer: \"\"", "File/File: \"\""}) +
                 Note("*VXMailboxName", "64") + "*%Default: Caf\xE9\n" + Note("*Notes1", "64|UTF8") +
                 "*%Default: Caf\xE9\n"));
  std::vector<TicketFragment> fragments = Run();
  const std::string cafe = "Caf\xC3\xA9";
  EXPECT_EQ(At(fragments, kSiteDestinationPath), std::vector<std::string>{"Library/Caches/KAV/" + cafe});
  EXPECT_EQ(host_.SentCommands(),
            (std::vector<SentCommand>{{"Command_PSVXDestination", "/Library/Caches/KAV/" + cafe}}));
  EXPECT_EQ(At(fragments, kSiteJobNoteComment), std::vector<std::string>{"%%KAVCustom1: " + cafe + "\n"});
  for (const char* keyword : {"*VXMailboxName", "*Notes1"})
    EXPECT_EQ(static_cast<PPDXJobNote*>(Control(keyword))->GetNotes(), cafe) << keyword;
}

// Each refused name leaves out the path fragment and the command, and logs "mailbox name refused".
// "team/box..1" is kept because ".." is not a whole path part there.
TEST_F(OutPostscriptDataTest, MailboxNamesThatLeaveTheFolderAreRefused) {
  Parse(PrintPPD(Popup("*VXDestination", "File", {"File/File: \"\""}) + Note("*VXMailboxName", "64")));
  ScopedLogCapture log;
  for (const char* name : {"../../etc", "a/../../b", "/abs", "x\ny", ".."}) {
    Set("*VXMailboxName", name);
    EXPECT_TRUE(At(Run(), kSiteDestinationPath).empty()) << name;
  }
  EXPECT_TRUE(host_.SentCommands().empty());
  EXPECT_TRUE(log.sink().Contains("mailbox name refused"));
  Set("*VXMailboxName", "team/box..1");
  EXPECT_EQ(At(Run(), kSiteDestinationPath), std::vector<std::string>{"Library/Caches/KAV/team/box..1"});
}

// Without *VXUTF8_Version the driver comment and the preparse end are the last two fragments. In
// the complete ticket above, a *VXUTF8_Version fragment follows them.
TEST_F(OutPostscriptDataTest, WithoutUtf8VersionTheTicketEndsWithThePreparseMarker) {
  Parse(PrintPPD(""));
  std::vector<TicketFragment> fragments = Run();
  ASSERT_GE(fragments.size(), 2u);
  EXPECT_EQ(fragments[fragments.size() - 2], (TicketFragment{kSiteDriverComment, kDriverCommentBlock}));
  EXPECT_EQ(fragments.back(), (TicketFragment{kSitePreparseEnd, kPreparseEndBlock}));
}

TEST_F(OutPostscriptDataTest, OldLayoutHostInLandscapeGetsTheNUpReset) {
  Parse(PrintPPD(Popup("*VXDuplex", "None", {"None/Off: \"\""})));
  // Traced cases: InDesign 5.0.4 with orientation 2 and 3.1 with orientation 4 get the reset.
  // InDesign 6.0, InDesign 4 with orientation 3, and another application do not.
  struct Case {
    const char* bundle;
    const char* version;
    int orientation;
    bool reset;
  } cases[] = {{"com.adobe.InDesign", "5.0.4", 2, true},  {"com.adobe.InDesign", "6.0", 2, false},
               {"com.adobe.InDesign", "4", 3, false},     {"com.adobe.InDesign", "3.1", 4, true},
               {"com.example.Editor", "1.0", 2, false}};
  for (const Case& c : cases) {
    host_.SetApplicationIdentity({c.bundle, c.version, "Editor"});
    PDEData data(model_.get(), "q", host_.GetPrintSession());
    data.setOrientation(c.orientation);
    std::vector<std::string> code = At(Run(data), kSiteFeature);
    // When the reset is added it is feature text 1, which moves the source-application block from
    // index 1 to index 2.
    EXPECT_EQ(code[1] == kNUpResetBlock, c.reset) << c.bundle << " " << c.version;
    EXPECT_EQ(code[c.reset ? 2 : 1], SourceAppTypeBlock("Editor"));
  }
}

// A client library that cannot be loaded leaves the relay job-id note unset, still null. The
// default path is restored afterwards.
TEST_F(OutPostscriptDataTest, RelayUploadWithoutLibraryDoesNothing) {
  Parse(PrintPPD(Special("*Stalwart", "True") + Note("*VXUserName", "64") + Note("*VXRelayJobId", "64")));
  SetRelayClientLibraryPath("/nonexistent/librl2client.so");
  PDEData data(model_.get(), "q", host_.GetPrintSession());
  data.SetIPAddressEnabled(true);
  Run(data);
  EXPECT_STREQ(model_->GetControls()->FindJobNote("*VXRelayJobId", true)->GetNotes(), nullptr);
  SetRelayClientLibraryPath(kDefaultRelayClientLibrary);
}

// The workflow step against a stand-in client library: the session is
// opened with the panel's credentials, the job is created in mode 2 only
// and its id lands in both id notes, and the session is always closed.
TEST_F(OutPostscriptDataTest, RelayUploadCreatesTheJobOnTheWorkflowServer) {
  // RTLD_NOW resolves the stub's symbols at once. The two dlsym calls fetch its call record and
  // its reset.
  void* stub = dlopen(ORLIX_WORKFLOW_CLIENT_STUB, RTLD_NOW | RTLD_LOCAL);  // keeps its record alive
  ASSERT_NE(stub, nullptr) << dlerror();
  auto calls = reinterpret_cast<const char* (*)()>(dlsym(stub, "WorkflowStubCalls"));
  auto reset = reinterpret_cast<void (*)()>(dlsym(stub, "WorkflowStubReset"));
  ASSERT_TRUE(calls && reset);
  SetRelayClientLibraryPath(ORLIX_WORKFLOW_CLIENT_STUB);
  host_.SetTemporaryFolder("/tmp/");
  host_.settings().SetValue("com.apple.print.JobInfo.PMJobName", PlistValue("Report"));
  struct Case {
    const char* name;
    int mode;
    const char* user;
    const char* workflow;
    const char* expected;
    const char* jobId;
  };
  // Mode 2 with alice opens, creates the job from "/tmp/Flow.xml" and closes, with job-42 in both
  // notes. Mode 1 only opens and closes. For nobody the record stops after open. A workflow of
  // "../Flow" is opened and closed but not created.
  const Case cases[] = {
      {"create", 2, "alice", "Flow",
       "open 10.0.0.5 alice pw english 0\ncreate session Folder Report /tmp/Flow.xml\nclose\n", "job-42"},
      {"open only", 1, "alice", "Flow", "open 10.0.0.5 alice pw english 0\nclose\n", nullptr},
      {"no session", 2, "nobody", "Flow", "open 10.0.0.5 nobody pw english 0\n", nullptr},
      {"workflow names a folder", 2, "alice", "../Flow", "open 10.0.0.5 alice pw english 0\nclose\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parse(PrintPPD(Note("*VXUserName", "64") + Note("*VXUserPassword", "64") + Note("*VXIP", "64") +
                   Note("*VXWorkflowName", "64") + Note("*VXWorkflowFolder", "64") + Note("*VXRelayJobId", "64") +
                   Note("*VXRLNewJobID", "64")));
    Set("*VXUserName", c.user);
    Set("*VXUserPassword", "pw");
    Set("*VXIP", "10.0.0.5");
    Set("*VXWorkflowName", c.workflow);
    Set("*VXWorkflowFolder", "Folder");
    PDEData data(model_.get(), "q", host_.GetPrintSession());
    data.setPrintSettings(host_.GetPrintSettings());
    // The record is cleared before each upload so calls() shows only this case.
    reset();
    data.UploadRelayXMLFiles(c.mode);
    EXPECT_EQ(std::string(calls()), c.expected);
    for (const char* keyword : {"*VXRelayJobId", "*VXRLNewJobID"}) {
      const char* notes = model_->GetControls()->FindJobNote(keyword, true)->GetNotes();
      EXPECT_EQ(std::string(notes ? notes : ""), std::string(c.jobId ? c.jobId : "")) << keyword;
    }
  }
  // Without a user-name control nothing is opened.
  Parse(PrintPPD(Note("*VXIP", "64")));
  PDEData data(model_.get(), "q", host_.GetPrintSession());
  reset();
  data.UploadRelayXMLFiles(2);
  EXPECT_STREQ(calls(), "");
  // The default library path is set back before the stub is closed.
  SetRelayClientLibraryPath(kDefaultRelayClientLibrary);
  dlclose(stub);
}

TEST_F(OutPostscriptDataTest, TicketTakesControlCodeUpToItsLimit) {
  std::string big;
  // 30 lines of 40 x's and a newline make 1230 bytes, which the ASSERT below requires to exceed
  // kMaxControlFeatureCode.
  for (int i = 0; i < 30; ++i) big += std::string(40, 'x') + "\n";
  Parse(PrintPPD(Popup("*PageSize", "A4", {"A4/A4: \"a4\""}) + Popup("*VXBig", "X", {"X/X: \"" + big + "\""})));
  ASSERT_NE(Control("*VXBig"), nullptr);
  ASSERT_GT(Control("*VXBig")->PostScript(nullptr), kMaxControlFeatureCode);
  KAVJobTicket ticket = MakeTicket();
  ScopedLogCapture log;
  // Of the three adds only the page size is kept, and it lands at kSitePageSize rather than the
  // requested site. The oversized control is logged by keyword, and the null control adds nothing.
  ticket.Add(kSiteFeature, Control("*PageSize"));
  ticket.Add(kSiteFeature, Control("*VXBig"));
  ticket.Add(kSiteFeature, static_cast<PPDXControl*>(nullptr));
  ASSERT_EQ(ticket.Fragments().size(), 1u);
  EXPECT_EQ(ticket.Fragments()[0].site, kSitePageSize);
  EXPECT_TRUE(log.sink().Contains("*VXBig"));
}

// SavePPDForAllKeys stores the duplex value, but *VXSpotPriority and *vxgrayoverride are not
// written to the settings.
TEST_F(OutPostscriptDataTest, OptionValuesGoToThePrintSettings) {
  Parse(PrintPPD(Popup("*VXDuplex", "None", {"None/Off: \"\"", "Long/Long: \"\""}) +
                 Popup("*VXSpotPriority", "A", {"A/A: \"\""}) + Popup("*vxgrayoverride", "B", {"B/B: \"\""})));
  Set("*VXDuplex", "Long");
  KAVJobTicket ticket = MakeTicket();
  ticket.SavePPDForAllKeys(model_.get(), kPluginBundleIdentifier);
  EXPECT_EQ(host_.settings().GetValue("*VXDuplex"), PlistValue("Long"));
  EXPECT_FALSE(host_.settings().GetValue("*VXSpotPriority"));
  EXPECT_FALSE(host_.settings().GetValue("*vxgrayoverride"));
}

}  // namespace
}  // namespace orlix
