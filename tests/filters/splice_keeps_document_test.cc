// Whatever shape a job has, the splice keeps the user's document: every byte
// of it reaches the output in order, except the lines of the left-out
// feature blocks that are complete in their section, and the ticket's text
// lands before the first page. Checked over many generated jobs, fed whole,
// in small pieces and in the filter's 64 KiB blocks.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "filters/ticket_splicer.h"
#include "jobticket/injection_site.h"

namespace orlix {
namespace {

constexpr char kHeaderMark[] = "%%KAVHeaderMark";
constexpr char kSetupMark[] = "(KAVSetupMark) pop";

const std::vector<TicketFragment>& Fragments() {
  static const std::vector<TicketFragment> fragments = {
      {kSiteDriverComment, kHeaderMark},
      {kSiteFeature, kSetupMark},
      {kSiteSuppressFeature, "*VXDuplex"},
  };
  return fragments;
}

struct GeneratedJob {
  std::string text;
  std::string kept;  // the text without the blocks that may go
  int blocks_left_out = 0;
  bool dsc = true;
  bool has_pages = false;
};

class JobBuilder {
 public:
  JobBuilder(GeneratedJob& job, std::string eol) : job_(job), eol_(std::move(eol)) {}

  void Line(const std::string& text) { Add(text + eol_, false); }
  void Raw(const std::string& bytes) { Add(bytes, false); }
  void LeftOutBlock(const std::string& body) {
    Add("%%BeginFeature: *VXDuplex DuplexNoTumble" + eol_ + body + eol_ + "%%EndFeature" + eol_, true);
    ++job_.blocks_left_out;
  }
  const std::string& eol() const { return eol_; }

 private:
  void Add(const std::string& bytes, bool may_go) {
    job_.text += bytes;
    if (!may_go) job_.kept += bytes;
  }
  GeneratedJob& job_;
  std::string eol_;
};

// A line of more than 64 KiB whose text past that length reads like a
// feature block of the left-out keyword.
std::string LongLine(std::mt19937& random) {
  static const std::size_t kOffsets[] = {65535, 65536, 65537, 131071, 131072, 131073, 70000};
  const std::size_t at = kOffsets[random() % std::size(kOffsets)] + random() % 3;
  std::string line(at, 'a');
  for (std::size_t i = 0; i < at; i += 97) line[i] = static_cast<char>('0' + i % 10);
  return line + "%%BeginFeature: *VXDuplex X (hidden) pop %%EndFeature tail";
}

GeneratedJob Generate(unsigned seed) {
  std::mt19937 random(seed);
  auto chance = [&random](int percent) { return static_cast<int>(random() % 100) < percent; };
  static const char* const kEols[] = {"\n", "\r\n", "\r"};
  GeneratedJob job;
  JobBuilder b(job, kEols[random() % 3]);

  if (chance(10)) b.Raw("\x1b%-12345X@PJL ENTER LANGUAGE=POSTSCRIPT" + b.eol());
  if (chance(8)) {
    job.dsc = false;
    b.Line("not PostScript at all");
  } else {
    b.Line("%!PS-Adobe-3.0");
  }
  b.Line("%%Title: (generated)");
  if (chance(70)) b.Line("%%EndComments");
  if (chance(60)) {
    b.Line("%%BeginProlog");
    b.Line("/x 1 def");
    if (chance(20)) b.Line(LongLine(random));
    b.Line("%%EndProlog");
  }
  const bool setup = chance(70);
  if (setup) b.Line("%%BeginSetup");
  for (int i = static_cast<int>(random() % 4); i > 0; --i) {
    switch (random() % 5) {
      case 0:
        b.Line("[{");
        b.LeftOutBlock("(job duplex) pop");
        b.Line("} stopped cleartomark");
        break;
      case 1:
        b.Line("%%BeginFeature: *VXStaple None");
        b.Line("(staple) pop");
        b.Line("%%EndFeature");
        break;
      case 2:  // no %%EndFeature before the section ends: kept
        b.Line("[{");
        b.Line("%%BeginFeature: *VXDuplex None");
        b.Line("(open duplex) pop");
        b.Line("} stopped cleartomark");
        break;
      case 3:
        b.Line(LongLine(random));
        break;
      default:
        b.Line("/setup-code " + std::to_string(random() % 1000) + " def");
    }
  }
  if (setup && chance(85)) b.Line("%%EndSetup");
  const int pages = static_cast<int>(random() % 4);
  job.has_pages = pages > 0;
  for (int page = 1; page <= pages; ++page) {
    b.Line("%%Page: " + std::to_string(page) + " " + std::to_string(page));
    b.Line("72 700 moveto (page " + std::to_string(page) + ") show");
    if (chance(30)) b.LeftOutBlock("(page duplex) pop");
    if (chance(25)) b.Line(LongLine(random));
    if (chance(15)) {
      b.Line("%%BeginDocument: inner.eps");
      b.Line("%%BeginFeature: *VXDuplex Inner");
      b.Line("(inner duplex) pop");
      b.Line("%%EndFeature");
      b.Line("%%EndDocument");
    }
    if (chance(20)) {  // open at the end of the page
      b.Line("%%BeginFeature: *VXDuplex None");
      b.Line("(open at page end) pop");
    }
    b.Line("showpage");
  }
  if (chance(70)) b.Line("%%Trailer");
  if (chance(30)) {  // open at the end of the job
    b.Line("%%BeginFeature: *VXDuplex None");
    b.Line("(open at job end) pop");
  }
  if (chance(80)) {
    b.Line("%%EOF");
  } else {
    b.Raw("%%EOF");  // cut short: no final line end
  }
  return job;
}

bool IsSubsequence(std::string_view part, std::string_view whole) {
  std::size_t at = 0;
  for (char c : whole) {
    if (at < part.size() && part[at] == c) ++at;
  }
  return at == part.size();
}

std::string Spliced(const std::string& job, std::size_t piece, SpliceReport* report) {
  std::string out;
  TicketSplicer splicer(Fragments(), [&out](std::string_view bytes) { out.append(bytes); });
  const std::string_view text(job);
  if (piece == 0) {
    splicer.Feed(text);
  } else {
    for (std::size_t at = 0; at < text.size(); at += piece) splicer.Feed(text.substr(at, piece));
  }
  splicer.Finish();
  *report = splicer.report();
  return out;
}

// The output without the ticket's own lines.
std::string WithoutTicket(std::string out) {
  for (const std::string& added : {std::string(kSetupMark) + "\n", std::string(kHeaderMark) + "\n"}) {
    if (const std::size_t at = out.find(added); at != std::string::npos) out.erase(at, added.size());
  }
  return out;
}

// What the splice may add besides: the end of the header, a setup section
// and a line end after a last line that had none.
constexpr std::size_t kFrame = sizeof "%%EndComments\n" + sizeof "%%BeginSetup\n%%EndSetup\n" + 1;

TEST(SpliceKeepsDocument, EveryByteOfEveryShapeOfJobInOrder) {
  const std::size_t kPieces[] = {0, 1, 7, 13, 65536};
  int checked = 0, with_long_lines = 0, left_out = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    const GeneratedJob job = Generate(seed);
    with_long_lines += job.text.size() > 65536;
    SpliceReport whole_report;
    const std::string whole = Spliced(job.text, 0, &whole_report);
    for (std::size_t piece : kPieces) {
      if (piece == 1 && job.text.size() > 65536) continue;  // slow; 7 and 13 cut long lines too
      SCOPED_TRACE("seed " + std::to_string(seed) + ", piece " + std::to_string(piece));
      SpliceReport report;
      const std::string out = piece == 0 ? whole : Spliced(job.text, piece, &report);
      if (piece != 0) {
        ASSERT_TRUE(out == whole) << "fed in pieces it comes out differently";
        continue;
      }
      ++checked;
      if (!job.dsc) {
        ASSERT_TRUE(out == job.text) << "a job that is not PostScript was changed";
        continue;
      }
      const std::string rest = WithoutTicket(out);
      ASSERT_TRUE(IsSubsequence(job.kept, rest)) << "a byte of the document was lost or moved" << (job.text.size()<3000 ? "\nJOB:\n"+job.text+"\nOUT:\n"+out : std::string("long"));
      ASSERT_LE(rest.size(), job.kept.size() + kFrame) << "more than the ticket was added";
      ASSERT_EQ(whole_report.features_left_out, job.blocks_left_out);
      left_out += job.blocks_left_out;
      if (job.has_pages) {
        const std::size_t first_page = out.find("%%Page:");
        ASSERT_LT(out.find(kHeaderMark), first_page);
        ASSERT_LT(out.find(kSetupMark), first_page);
      }
    }
  }
  // The generator reaches the cases that matter.
  EXPECT_GT(checked, 250);
  EXPECT_GT(with_long_lines, 30);
  EXPECT_GT(left_out, 50);
}

// The three jobs of the fault reports, each on its own.
TEST(SpliceKeepsDocument, FeatureBlockWithoutEndKeepsTheRestOfTheJob) {
  const std::string job =
      "%!PS-Adobe-3.0\n%%Pages: 2\n%%EndComments\n%%BeginSetup\n"
      "[{\n%%BeginFeature: *VXDuplex None\n(job duplex) pop\n} stopped cleartomark\n%%EndSetup\n"
      "%%Page: 1 1\n(one) show showpage\n%%Page: 2 2\n(two) show showpage\n%%Trailer\n%%EOF\n";
  SpliceReport report;
  const std::string out = SpliceTicket(job, Fragments(), &report);
  EXPECT_EQ(out,
            "%!PS-Adobe-3.0\n%%Pages: 2\n%%KAVHeaderMark\n%%EndComments\n%%BeginSetup\n"
            "[{\n%%BeginFeature: *VXDuplex None\n(job duplex) pop\n} stopped cleartomark\n"
            "(KAVSetupMark) pop\n%%EndSetup\n"
            "%%Page: 1 1\n(one) show showpage\n%%Page: 2 2\n(two) show showpage\n%%Trailer\n%%EOF\n");
  EXPECT_EQ(report.features_left_out, 0);
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_NE(report.warnings[0].find("*VXDuplex"), std::string::npos);
}

// The filter reads 64 KiB blocks; a line is handed on in pieces once it
// passes 64 KiB. Text that starts a piece is still the middle of a line.
TEST(SpliceKeepsDocument, TextPastSixtyFourKibibytesOfALineIsData) {
  const std::string head = "%!PS\n%%EndComments\n%%Page: 1 1\n";
  struct Case {
    std::size_t offset;  // where in the long line a piece starts, fed so
    std::size_t piece;
  } cases[] = {{65537, 1}, {2 * 65536 - head.size(), 65536}};
  for (const Case& c : cases) {
    const std::string long_line = std::string(c.offset, 'x') + "%%BeginFeature: *VXDuplex X\n";
    const std::string job = head + long_line + "(page) show\nshowpage\n%%EndFeature\n%%EOF\n";
    for (std::size_t piece : {c.piece, job.size()}) {
      std::string out;
      TicketSplicer splicer(Fragments(), [&out](std::string_view bytes) { out.append(bytes); });
      for (std::size_t at = 0; at < job.size(); at += piece) splicer.Feed(std::string_view(job).substr(at, piece));
      splicer.Finish();
      EXPECT_NE(out.find(long_line + "(page) show\nshowpage\n%%EndFeature\n"), std::string::npos)
          << "offset " << c.offset << ", piece " << piece;
      EXPECT_EQ(splicer.report().features_left_out, 0);
    }
  }
}

TEST(SpliceKeepsDocument, LinesEndingInCarriageReturnAlone) {
  const std::string job =
      "%!PS-Adobe-3.0\r%%EndComments\r%%BeginSetup\r%%BeginFeature: *VXDuplex None\r(d) pop\r%%EndFeature\r"
      "%%EndSetup\r%%Page: 1 1\rshowpage\r%%EOF\r";
  SpliceReport report;
  EXPECT_EQ(SpliceTicket(job, Fragments(), &report),
            "%!PS-Adobe-3.0\r%%KAVHeaderMark\n%%EndComments\r%%BeginSetup\r(KAVSetupMark) pop\n"
            "%%EndSetup\r%%Page: 1 1\rshowpage\r%%EOF\r");
  EXPECT_EQ(report.features_left_out, 1);
}

}  // namespace
}  // namespace orlix
