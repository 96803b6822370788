// Prints through the real cupsd: the ticket travels by command jobs to the
// queue's command processor, the splicing filter puts every fragment at its
// site, and the print server stand-in receives a job Ghostscript renders.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "crypto/key_config.h"
#include "filters/ticket_lookup.h"
#include "serverdata/command_job_seam.h"
#include "cups_sandbox_env.h"
#include "jobticket/injection_site.h"
#include "orlixpde/model_support.h"
#include "host/memory_host.h"
#include "panel/pde_data.h"
#include "panel/print_path.h"
#include "ppdx/kav_ppd.h"
#include "util/plugin_identity.h"

namespace orlix::cups_test {
namespace {

namespace fs = std::filesystem;

// Every print in this file uses this one-page sample, and kChoices feeds both the command-line
// prints and ExpectedFragments, so the fragments expected match what the tool sends.
const std::string kSamples = ORLIX_SAMPLES_DIR;
const std::string kDocument = kSamples + "/one-page.ps";
const std::vector<std::pair<std::string, std::string>> kChoices = {
    {"VXDuplex", "DuplexNoTumble"}, {"VXStaple", "TopLeft"}, {"Notes1", "Deliver to room 4.12"}};
constexpr char kWatermark[] = "0,0,0,200,200,200,0,0,0,450,0,0,72,Helvetica,DRAFT";

// The ticket the panel builds for kChoices, on the memory host.
std::vector<TicketFragment> ExpectedFragments() {
  std::string error;
  EXPECT_TRUE(UseKeyFile(kSamples + "/demo-keys.conf", &error)) << error;
  MemoryHost host;
  ScopedCurrentHost installed(host);
  std::unique_ptr<KAVPPD> ppd = orlixpde::LoadModel("test", kSamples + "/orlix-x7500.ppd");
  EXPECT_TRUE(ppd && orlixpde::ApplySettings("test", *ppd, kChoices));
  PDEData data(ppd.get(), host.printer().Name(), host.GetPrintSession());
  data.watermarks().Add(kWatermark);
  // Index 0 of the list is selected, so the watermark chosen here must agree with the one the
  // command line passes with --watermark.
  data.watermarks().Select(0);
  return RunPrintPath(data, host.GetPrintSession(), host.GetPrintSettings()).fragments;
}

// Counts overlapping matches, because the search resumes one byte after each hit. For example,
// Count("aaa", "aa") is 2.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

// Fragments are searched as whole lines. For example, "%%KAVDriver" becomes "%%KAVDriver\n", a
// text already ending in a newline is left as it is, and an empty text stays empty.
std::string WithLF(std::string text) {
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SandboxRunning()) GTEST_SKIP() << "the CUPS sandbox does not run here";
  }

  // A ticket file in the sandbox's ticket folder, owned by `uid`.
  std::string PlantTicket(const std::string& name, const std::string& text, uid_t uid) {
    const std::string path = TicketFolder() + name;
    std::ofstream(path) << text;
    ::chmod(path.c_str(), 0600);
    // A group of -1 leaves the file's group unchanged. The owner decides whether the filter
    // accepts the ticket (see the lp-owned and foreign cases below).
    EXPECT_EQ(::chown(path.c_str(), uid, static_cast<gid_t>(-1)), 0);
    // Each planted file is unlinked in TearDown, whether or not the filter has already removed it.
    planted_.push_back(path);
    return path;
  }
  void TearDown() override {
    for (const std::string& path : planted_) ::unlink(path.c_str());
  }

  // Prints the sample through the queue with `options`; the document the server got.
  std::string PrintWithOptions(const std::vector<std::pair<std::string, std::string>>& options) {
    const std::vector<std::string> before = ServerDocuments();
    const int job = SubmitFile(kDocument, options);
    EXPECT_GT(job, 0) << cupsLastErrorString();
    // WaitForJobState returns 6 when no final state comes within its bound, so a stalled job fails
    // here rather than hanging.
    EXPECT_EQ(WaitForJobState(job), IPP_JSTATE_COMPLETED);
    return WaitForNewDocument(before).value_or("");
  }

  std::vector<std::string> planted_;
};

// `orlixpde print --watermark`: a text the watermark's font prints whole
// reaches the print server as typed (Latin 9, the euro sign at 0x80 of the
// re-encoded font); one with a character the font has no place for is
// refused with the character named, and nothing is printed.
TEST_F(PrintTest, AWatermarkPrintsAsTypedOrNotAtAll) {
  struct Case {
    const char* text;
    // A refused case has no hex text, and its expected message names the character the font cannot
    // place.
    const char* hex;    // as printed; empty: refused
    const char* named;
  } const cases[] = {
      {"Entw\xC3\xBCrfe 5 \xE2\x82\xAC", "456E7477FC72666520352080", ""},
      {"Entwurf \xE7\xB4\x99", "", "(U+7D19)"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> before = ServerDocuments();
    const std::vector<std::string> command = {std::string(ORLIX_BUILD_DIR) + "/tools/orlixpde", "print", "-d", kQueue,
                                              "--keys", kSamples + "/demo-keys.conf", "--watermark",
                                              std::string("0,0,0,200,200,200,0,0,0,450,0,0,72,Helvetica,") + c.text,
                                              kDocument};
    std::string output;
    const int status = RunProgram(command, &output);
    // A non-empty hex marks a case that must print.
    if (*c.hex != 0) {
      ASSERT_EQ(status, 0) << output;
      const std::optional<std::string> received = WaitForNewDocument(before);
      ASSERT_TRUE(received);
      // The watermark text reaches the server as a PostScript hexadecimal string in the /Watermark
      // definition.
      EXPECT_NE(received->find(std::string("/Watermark <") + c.hex + "> def"), std::string::npos) << c.text;
      continue;
    }
    EXPECT_NE(status, 0) << output;
    EXPECT_NE(output.find("cannot be printed as written"), std::string::npos) << output;
    EXPECT_NE(output.find(c.named), std::string::npos) << output;
    // Besides the error message, a refusal must leave the server's document list exactly as it was
    // before.
    EXPECT_EQ(ServerDocuments(), before) << "printed although refused";
  }
}

TEST_F(PrintTest, TicketIsSplicedAtEverySiteAndTheJobRenders) {
  // Run as root, the test needs the Ghostscript binary that the rendering step at the end calls.
  if (::geteuid() == 0 && !fs::exists("/usr/bin/gs")) GTEST_SKIP() << "Ghostscript is not installed";
  const std::vector<std::string> before = ServerDocuments();
  std::vector<std::string> command = {std::string(ORLIX_BUILD_DIR) + "/tools/orlixpde", "print", "-d", kQueue,
                                      "--keys", kSamples + "/demo-keys.conf", "--watermark", kWatermark};
  for (const auto& [key, value] : kChoices) {
    command.push_back("-o");
    command.push_back(key + "=" + value);
  }
  command.push_back(kDocument);
  std::string output;
  ASSERT_EQ(RunProgram(command, &output), 0) << output;
  EXPECT_NE(output.find("completed"), std::string::npos) << output;
  const std::optional<std::string> received = WaitForNewDocument(before);
  ASSERT_TRUE(received);
  const std::string& doc = *received;

  const std::size_t end_comments = doc.find("%%EndComments");
  const std::size_t begin_setup = doc.find("%%BeginSetup");
  // The search for %%EndSetup starts at %%BeginSetup, so it finds the end of that same setup
  // section.
  const std::size_t end_setup = doc.find("%%EndSetup", begin_setup);
  ASSERT_NE(end_comments, std::string::npos);
  ASSERT_NE(begin_setup, std::string::npos);
  ASSERT_NE(end_setup, std::string::npos);
  // With a single %%EndComments, the header fragments below cannot be matched in a second header.
  EXPECT_EQ(Count(doc, "%%EndComments"), 1u);
  EXPECT_LT(end_setup, doc.find("%%Page:"));

  const std::vector<TicketFragment> fragments = ExpectedFragments();
  // Each cursor moves past the last match, so the fragments of one region must appear in the
  // document in ticket order.
  std::size_t header_pos = 0, setup_pos = begin_setup;
  std::map<std::string, std::size_t> ours;  // feature blocks the ticket brings itself
  for (const TicketFragment& f : fragments) {
    const std::string text = WithLF(f.data);
    for (std::size_t p = f.data.find("%%BeginFeature: "); p != std::string::npos; p = f.data.find("%%BeginFeature: ", p + 1)) {
      // The offset 16 is the length of "%%BeginFeature: ". From "%%BeginFeature: *VXDuplex
      // DuplexTumble" this takes "*VXDuplex" and counts one block of the ticket's own for it.
      ++ours[f.data.substr(p + 16, f.data.find(' ', p + 16) - p - 16)];
    }
    switch (f.site) {
      case kSiteJobNoteComment:
      case kSiteDriverComment:
      case kSiteLayoutComment: {
        // A fragment that is not found gives npos, which fails the check below and leaves the
        // cursor where it was.
        const std::size_t at = doc.find(text, header_pos);
        EXPECT_LT(at, end_comments) << "site " << f.site << ": " << f.data;
        if (at != std::string::npos) header_pos = at + text.size();
        break;
      }
      case kSitePageSize:
      case kSiteFeature: {
        const std::size_t at = doc.find(text, setup_pos);
        EXPECT_LT(at, end_setup) << "site " << f.site << ": " << f.data.substr(0, 80);
        if (at != std::string::npos) setup_pos = at + text.size();
        break;
      }
      case kSitePreparseEnd:
        // The marker fragment must occupy the bytes that end exactly at %%EndSetup.
        EXPECT_EQ(doc.compare(end_setup - text.size(), text.size(), text), 0) << "the marker ends the setup";
        break;
      // Fragments of the other sites are not placed in the document text, so they are not looked
      // for here.
      default:
        break;
    }
  }
  // Of each suppressed keyword only the ticket's own blocks are left.
  for (const TicketFragment& f : fragments) {
    if (f.site != kSiteSuppressFeature) continue;
    // For a suppressed keyword the fragment's data is the keyword itself. The trailing space keeps
    // a keyword from also counting longer keywords that start with it.
    EXPECT_EQ(Count(doc, "%%BeginFeature: " + f.data + " "), ours[f.data]) << f.data;
  }

  const std::string file = std::string(ORLIX_BUILD_DIR) + "/cups-sandbox/received-test.ps";
  std::ofstream(file, std::ios::binary) << doc;
  std::string gs_output;
  // The job counts as rendered when Ghostscript exits with 0 and prints no "Error". The 36 dpi
  // resolution keeps the render small.
  EXPECT_EQ(RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r36",
                        "-sOutputFile=" + file + ".png", file},
                       &gs_output),
            0)
      << gs_output;
  EXPECT_EQ(gs_output.find("Error"), std::string::npos) << gs_output;
}

TEST_F(PrintTest, AJobNamingNoTicketPrintsUnchangedAndABadTicketStopsItsJob) {
  const passwd* lp = ::getpwnam("lp");
  ASSERT_NE(lp, nullptr);
  // The job option under this key carries the ticket reference that the splicing filter looks up.
  const std::string key = CreatePostscriptDataFileKey();
  // A job with no ticket reference is the baseline: it prints, and it has no driver comment.
  const std::string plain = PrintWithOptions({});
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(plain.find("%%KAVDriver"), std::string::npos);

  // This process's user is the jobs' user.
  const std::string user = cupsUser();
  const std::string good_xml = TicketXml({{kSiteDriverComment, "%%KAVDriver"}});
  const std::string damaged_id = NewUUIDString(), foreign_id = NewUUIDString(), missing_id = NewUUIDString();
  // The damaged ticket is owned like a good one, so only its content makes the job fail.
  PlantTicket(TicketFileName(user, damaged_id), "<plist><array><integer>81", lp->pw_uid);
  // This file is well-formed but has a different owner, so the filter must decline to use it.
  const std::string foreign = PlantTicket(TicketFileName(user, foreign_id), good_xml, 65534);
  struct Case {
    const char* name;
    std::string reference;
    const char* message;
  };
  const Case cases[] = {
      {"damaged", damaged_id, "damaged"},
      {"not the filter's file", foreign_id, "not used"},
      {"missing", missing_id, "no ticket"},
      {"a path", "/etc/passwd", "not a ticket id"},
      {"climbing", TicketFolder() + "../tickets/" + TicketFileName(user, damaged_id), "not a ticket id"},
  };
  const std::vector<std::string> before = ServerDocuments();
  for (const Case& c : cases) {
    const int job = SubmitFile(kDocument, {{key, c.reference}});
    ASSERT_GT(job, 0) << cupsLastErrorString();
    EXPECT_EQ(WaitForJobState(job), IPP_JSTATE_STOPPED) << c.name;
    EXPECT_NE(JobMessage(job).find(c.message), std::string::npos) << c.name << ": " << JobMessage(job);
    // Each stopped job is cancelled before the next case is submitted.
    cupsCancelJob2(CUPS_HTTP_DEFAULT, kQueue, job, 0);
  }
  // Nothing reached the server, the queue goes on, and a file we may not
  // touch stays.
  EXPECT_EQ(PrintWithOptions({}), plain);
  // Exactly one new document arrived, this last print, so none of the stopped jobs sent anything.
  EXPECT_EQ(ServerDocuments().size(), before.size() + 1);
  EXPECT_TRUE(fs::exists(foreign));
  // The damaged ticket has been removed even though its job stopped.
  EXPECT_FALSE(fs::exists(TicketFolder() + TicketFileName(user, damaged_id)));

  // The same ticket, when it is this user's and ours, is used and removed.
  const std::string ours_id = NewUUIDString();
  // With the lp owner the same ticket text is accepted: its comment is spliced in and the file is
  // removed.
  const std::string ours = PlantTicket(TicketFileName(user, ours_id), good_xml, lp->pw_uid);
  const std::string spliced = PrintWithOptions({{key, ours_id}});
  EXPECT_NE(spliced.find("%%KAVDriver"), std::string::npos);
  EXPECT_FALSE(fs::exists(ours));
}

}  // namespace
}  // namespace orlix::cups_test
