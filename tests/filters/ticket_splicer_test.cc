/*
 * Tests of the ticket splicer, through the one-call SpliceTicket and through a TicketSplicer fed
 * piece by piece and then finished. Most tests compare the exact bytes against a fixed DSC job,
 * kJob, so that each fragment's position and each dropped feature block can be seen. The
 * SpliceReport is checked for counts and warnings. Other tests cover jobs that are not DSC, sites
 * the splicer does not know, and sections the splicer must create because the job lacks them.
 */
#include "filters/ticket_splicer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "jobticket/injection_site.h"

namespace orlix {
namespace {

// The setup holds two feature blocks wrapped in "[{ ... } stopped cleartomark". Only the *VXDuplex
// one matches the suppress fragment in AllSites, so one block is expected to go and the other is
// expected to stay.
constexpr char kJob[] =
    "%!PS-Adobe-3.0\n"
    "%%Title: (t)\n"
    "%RBINumCopies: 1\n"
    "%%Pages: 1\n"
    "%%EndComments\n"
    "%%BeginProlog\n"
    "/x 1 def\n"
    "%%EndProlog\n"
    "%%BeginSetup\n"
    "[{\n%%BeginFeature: *VXDuplex None\n(job duplex) pop\n%%EndFeature\n} stopped cleartomark\n"
    "[{\n%%BeginFeature: *PageSize Letter\n(job size) pop\n%%EndFeature\n} stopped cleartomark\n"
    "%%EndSetup\n"
    "%%Page: 1 1\n"
    "showpage\n"
    "%%EOF\n";

// There are nine fragments, and two of them use kSiteFeature. The expected output shows both, in
// ticket order, with page size and preparse end between them. The suppress keyword and the
// destination path never appear as text, which is why 7 of the 9 are counted as spliced.
std::vector<TicketFragment> AllSites() {
  return {
      {kSiteDriverComment, "%%KAVDriver"},
      {kSiteFeature, "(ours 1) pop"},
      {kSiteJobNoteComment, "%%Note: 1\n"},
      {kSitePageSize, "(our size) pop"},
      {kSitePreparseEnd, "%%EndPreparse"},
      {kSiteFeature, "(ours 2) pop"},
      {kSiteLayoutComment, "%%Layout: 2up"},
      {kSiteSuppressFeature, "*VXDuplex"},
      {kSiteDestinationPath, "Library/Caches/KAV/box"},
  };
}

TEST(TicketSplicer, EverySiteAtItsPlaceInTicketOrder) {
  SpliceReport report;
  const std::string out = SpliceTicket(kJob, AllSites(), &report);
  // Driver, note and layout comments go just before %%EndComments. Feature, page size and preparse
  // fragments go just before %%EndSetup. The note already ends in "\n" and gets no second line
  // end. Only the lines from "%%BeginFeature: *VXDuplex" to its %%EndFeature are removed; the "[{"
  // and "} stopped cleartomark" around that block stay.
  EXPECT_EQ(out,
            "%!PS-Adobe-3.0\n"
            "%%Title: (t)\n"
            "%RBINumCopies: 1\n"
            "%%Pages: 1\n"
            "%%KAVDriver\n%%Note: 1\n%%Layout: 2up\n"
            "%%EndComments\n"
            "%%BeginProlog\n"
            "/x 1 def\n"
            "%%EndProlog\n"
            "%%BeginSetup\n"
            "[{\n} stopped cleartomark\n"
            "[{\n%%BeginFeature: *PageSize Letter\n(job size) pop\n%%EndFeature\n} stopped cleartomark\n"
            "(ours 1) pop\n(our size) pop\n(ours 2) pop\n%%EndPreparse\n"
            "%%EndSetup\n"
            "%%Page: 1 1\n"
            "showpage\n"
            "%%EOF\n");
  EXPECT_EQ(report.features_left_out, 1);
  EXPECT_EQ(report.fragments_spliced, 7);
  EXPECT_TRUE(report.warnings.empty());
}

TEST(TicketSplicer, MakesTheSetupAndEndCommentsWhereMissing) {
  struct Case {
    const char* name;
    const char* job;
    const char* expected;
  };
  // F is a setup-site fragment and %%D is a header-site fragment, so each case shows where the
  // splicer makes a missing %%BeginSetup/%%EndSetup pair or a missing %%EndComments.
  const std::vector<TicketFragment> fragments = {{kSiteFeature, "F"}, {kSiteDriverComment, "%%D"}};
  // The setup section is built right before the first %%Page:, whether a prolog or plain code
  // comes first. With no %%EndComments, the header is taken to end at the first line that is not a
  // comment, so "/a 1 def" follows the new sections. An input cut without a final line feed gets
  // one before the ticket text.
  const Case cases[] = {
      {"after the prolog", "%!PS\n%%EndComments\n%%BeginProlog\n%%EndProlog\n%%Page: 1 1\n",
       "%!PS\n%%D\n%%EndComments\n%%BeginProlog\n%%EndProlog\n%%BeginSetup\nF\n%%EndSetup\n%%Page: 1 1\n"},
      {"before the first page", "%!PS\n%%EndComments\n/a 1 def\n%%Page: 1 1\n",
       "%!PS\n%%D\n%%EndComments\n/a 1 def\n%%BeginSetup\nF\n%%EndSetup\n%%Page: 1 1\n"},
      {"header without end", "%!PS\n%%Pages: 1\n/a 1 def\n",
       "%!PS\n%%Pages: 1\n%%D\n%%EndComments\n%%BeginSetup\nF\n%%EndSetup\n/a 1 def\n"},
      {"header only, no final LF", "%!PS\n%%EndComments", "%!PS\n%%D\n%%EndComments\n%%BeginSetup\nF\n%%EndSetup\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpliceTicket(c.job, fragments), c.expected) << c.name;
  }
}

TEST(TicketSplicer, LeavesEmbeddedDocumentsAndOtherFeaturesAlone) {
  const std::string job =
      "%!PS\n%%EndComments\n%%BeginSetup\n%%EndSetup\n%%Page: 1 1\n"
      "%%BeginDocument: inner.eps\n%%BeginFeature: *VXDuplex X\ninner\n%%EndFeature\n%%EndDocument\n"
      "%%BeginFeature: *VXStaple X\nstaple\n%%EndFeature\n"
      "%%BeginFeature: *VXDuplex Y\nouter\n%%EndFeature\nshowpage\n";
  // Only the *VXDuplex block outside %%BeginDocument/%%EndDocument is dropped. The same keyword
  // inside the embedded document survives, and so does a block with another keyword.
  const std::string out = SpliceTicket(job, {{kSiteSuppressFeature, "*VXDuplex"}});
  EXPECT_NE(out.find("inner"), std::string::npos);
  EXPECT_NE(out.find("staple"), std::string::npos);
  EXPECT_EQ(out.find("outer"), std::string::npos);
}

TEST(TicketSplicer, NonPostScriptPassesUnchanged) {
  const std::string job = "not postscript\n%%EndComments\n";
  SpliceReport report;
  // The first line is not "%!", so no site applies. Even with every fragment given, the job comes
  // back byte for byte, report.dsc is false and a warning is recorded.
  EXPECT_EQ(SpliceTicket(job, AllSites(), &report), job);
  EXPECT_FALSE(report.dsc);
  EXPECT_FALSE(report.warnings.empty());
}

// Found by fuzzing (fuzz/corpus/ticket_splice/regress-not-dsc-...: two bytes
// of ticket length, the ticket, then the job): a job found not to be DSC at
// the end of its front part still had a later feature block of a left-out
// keyword dropped.
TEST(TicketSplicer, NonDscJobKeepsItsLaterFeatureBlocks) {
  std::ifstream file(ORLIX_FUZZ_CORPUS_DIR "/ticket_splice/regress-not-dsc-with-feature-left-out.bin",
                     std::ios::binary);
  const std::string input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_GT(input.size(), 2u) << "reproducer missing";
  // The ticket length is stored as two bytes, low byte first. For example, bytes 0x10 0x01 give
  // 0x110 = 272, so the job starts at index 274.
  const std::size_t ticket = static_cast<unsigned char>(input[0]) | static_cast<unsigned char>(input[1]) << 8;
  // The check requires at least one job byte after the ticket, so substr never gets an offset past
  // the end.
  ASSERT_LT(2 + ticket, input.size());
  const std::string job = input.substr(2 + ticket);
  ASSERT_NE(job.find("%%BeginFeature: *VXDuplex"), std::string::npos);
  SpliceReport report;
  EXPECT_EQ(SpliceTicket(job, AllSites(), &report), job);
  EXPECT_FALSE(report.dsc);
  EXPECT_EQ(report.features_left_out, 0);

  // This input starts with "%%EndSetup" rather than "%!". It is also not DSC, and its complete
  // feature block of the left-out keyword must stay.
  const std::string plain = "%%EndSetup\n%%BeginFeature: *VXDuplex None\n(x) pop\n%%EndFeature\nrest\n";
  EXPECT_EQ(SpliceTicket(plain, AllSites()), plain);
}

// With no fragments, not even the header or setup markers are added.
TEST(TicketSplicer, NoFragmentsLeavesTheJobAsItIs) { EXPECT_EQ(SpliceTicket(kJob, {}), std::string(kJob) ); }

TEST(TicketSplicer, UnknownSiteIsReportedAndLeftOut) {
  SpliceReport report;
  // 12345 is not a known site, so its text is dropped and exactly one warning explains it.
  const std::string out = SpliceTicket(kJob, {{12345, "(x) pop"}}, &report);
  EXPECT_EQ(out.find("(x) pop"), std::string::npos);
  ASSERT_EQ(report.warnings.size(), 1u);
}

TEST(TicketSplicer, PiecewiseFeedGivesTheSameJob) {
  const std::string whole = SpliceTicket(kJob, AllSites());
  // Pieces of 1, 3, 7 and 64 bytes cut DSC comment lines across Feed calls. The splicer must join
  // them and still produce exactly what the one-call SpliceTicket produces.
  for (std::size_t piece : {1u, 3u, 7u, 64u}) {
    std::string out;
    TicketSplicer splicer(AllSites(), [&out](std::string_view bytes) { out.append(bytes); });
    const std::string_view job(kJob);
    for (std::size_t i = 0; i < job.size(); i += piece) splicer.Feed(job.substr(i, piece));
    splicer.Finish();
    EXPECT_EQ(out, whole) << "piece " << piece;
  }
}

TEST(TicketSplicer, PrinterLanguageSwitchBeforeThePostScript) {
  // The escape-prefixed printer-language line sits before "%!PS" and is passed through unchanged.
  // The header fragment still lands after the "%!PS" line, so recognising DSC tolerates this
  // prefix line.
  const std::string job = "\x1b%-12345X@PJL ENTER LANGUAGE=POSTSCRIPT\n%!PS\n%%EndComments\n%%Page: 1 1\n";
  const std::string out = SpliceTicket(job, {{kSiteDriverComment, "%%D"}});
  EXPECT_EQ(out, "\x1b%-12345X@PJL ENTER LANGUAGE=POSTSCRIPT\n%!PS\n%%D\n%%EndComments\n%%Page: 1 1\n");
}

}  // namespace
}  // namespace orlix
