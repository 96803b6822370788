// The watermark on the printed page, for a PostScript document and for PDF
// documents: each goes through the CUPS filters the queue runs before the
// splicing filter (pstops; pdftopdf and pdftops, which makes its PostScript
// with Ghostscript's ps2write), gets the ticket's watermark resource spliced
// in, and is rendered by Ghostscript, whose text output must hold the
// watermark on the pages it belongs to.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "filters/ticket_splicer.h"
#include "jobticket/injection_site.h"
#include "jobticket/kav_watermark.h"
#include "jobticket/watermark_resource.h"
#include "support/run_program.h"

namespace orlix {
namespace {

namespace fs = std::filesystem;

// SetUp looks for pstops, pdftopdf and pdftops here and skips the whole fixture if any one of them
// is missing.
constexpr char kFilters[] = "/usr/lib/cups/filter/";
constexpr char kDocument[] =
    "%!PS-Adobe-3.0\n%%Pages: 2\n%%EndComments\n"
    "%%Page: 1 1\n/Helvetica findfont 24 scalefont setfont 72 700 moveto (Page one) show showpage\n"
    "%%Page: 2 2\n/Helvetica findfont 24 scalefont setfont 72 700 moveto (Page two) show showpage\n"
    "%%EOF\n";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class WatermarkRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* filter : {"pstops", "pdftopdf", "pdftops"}) {
      if (!fs::exists(std::string(kFilters) + filter)) GTEST_SKIP() << "the CUPS filter " << filter << " is not installed";
    }
    // The directory name includes the process id, so concurrent runs of the test binary write to
    // separate directories.
    dir_ = fs::path(::testing::TempDir()) / ("watermark-render-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    WriteFile(dir_ / "doc.ps", kDocument);
    std::string errors;
    // ps2pdf makes doc.pdf from the same two-page PostScript, so the PostScript and PDF paths
    // should render the same pages.
    ASSERT_EQ(orlix_test::RunProgram({"ps2pdf", (dir_ / "doc.ps").string(), (dir_ / "doc.pdf").string()}, nullptr, &errors), 0)
        << errors;
  }
  void TearDown() override {
    // When SetUp skipped before assigning dir_, the path is empty and nothing is removed.
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Runs one CUPS filter as the scheduler does (argv and environment).
  std::string Filter(const char* filter, const char* content_type, const fs::path& input) {
    std::string out, errors;
    // env sets PPD and CONTENT_TYPE for the filter. The remaining arguments follow the CUPS filter
    // convention: job id, user, title, copies, an empty options string, then the input file. The
    // filter's standard output is returned.
    const int status = orlix_test::RunProgram(
        {"env", "PPD=" ORLIX_SAMPLES_DIR "/orlix-x7500.ppd", std::string("CONTENT_TYPE=") + content_type,
         std::string(kFilters) + filter, "1", "user", "doc", "1", "", input.string()},
        &out, &errors);
    EXPECT_EQ(status, 0) << filter << ": " << errors;
    return out;
  }

  // The PostScript the splicing filter receives for `document`.
  std::string QueuePostScript(const fs::path& document) {
    // PostScript goes through pstops alone. A PDF goes through pdftopdf, whose output is written
    // to cups.pdf because pdftops is given a file path, and then through pdftops.
    if (document.extension() == ".ps") return Filter("pstops", "application/postscript", document);
    WriteFile(dir_ / "cups.pdf", Filter("pdftopdf", "application/pdf", document));
    return Filter("pdftops", "application/vnd.cups-pdf", dir_ / "cups.pdf");
  }

  // The text Ghostscript finds on each page.
  std::vector<std::string> RenderedPages(const std::string& job) {
    // Page files from an earlier render are deleted first. The counting loop below stops at the
    // first missing page-N.txt, so a leftover page-2.txt would otherwise add a stale page.
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename().string().rfind("page-", 0) == 0) fs::remove(entry.path());
    }
    WriteFile(dir_ / "job.ps", job);
    std::string errors;
    // The txtwrite device writes each page's text to its own file, because the output name
    // contains %d.
    EXPECT_EQ(orlix_test::RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=txtwrite",
                                      "-sOutputFile=" + (dir_ / "page-%d.txt").string(), (dir_ / "job.ps").string()},
                                     nullptr, &errors),
              0)
        << errors;
    std::vector<std::string> pages;
    // Pages are counted upward from 1 until a file is missing, so the result has one entry per
    // rendered page.
    for (int n = 1; fs::exists(dir_ / ("page-" + std::to_string(n) + ".txt")); ++n) {
      pages.push_back(ReadFile(dir_ / ("page-" + std::to_string(n) + ".txt")));
    }
    return pages;
  }

  fs::path dir_;
};

TEST_F(WatermarkRenderTest, PostScriptAndPdfDocumentsBothShowIt) {
  std::vector<fs::path> documents = {dir_ / "doc.ps", dir_ / "doc.pdf"};
  // A PDF as a Cairo application writes it.
  if (orlix_test::RunProgram({"pdftocairo", "-pdf", (dir_ / "doc.pdf").string(), (dir_ / "cairo.pdf").string()},
                             nullptr) == 0) {
    documents.push_back(dir_ / "cairo.pdf");
  } else {
    // The test is marked failed, but the PostScript and plain PDF documents are still checked.
    ADD_FAILURE() << "pdftocairo could not write a Cairo PDF";
  }
  struct Case {
    const char* first_page_only;
    bool on_second_page;
  } cases[] = {{"0", true}, {"1", false}};
  for (const fs::path& document : documents) {
    const std::string queue_job = QueuePostScript(document);
    ASSERT_FALSE(queue_job.empty()) << document;
    // Rendering the queue output before any splice checks that the filter chain gives exactly two
    // pages and no CONFIDENTIAL text. Every later match must therefore come from the spliced
    // resource.
    const std::vector<std::string> bare = RenderedPages(queue_job);
    ASSERT_EQ(bare.size(), 2u) << document;
    ASSERT_EQ(bare[0].find("CONFIDENTIAL"), std::string::npos);
    for (const Case& c : cases) {
      SCOPED_TRACE(document.filename().string() + ", first page only " + c.first_page_only);
      // The comma-separated spec is fixed except for the field taken from c.first_page_only; the
      // watermark text, CONFIDENTIAL, is its last field.
      KAVWatermark watermark((std::string("0,0,0,255,0,0,0,") + c.first_page_only +
                              ",0,450,0,0,60,Helvetica,CONFIDENTIAL")
                                 .c_str());
      const std::string resource = MakeWatermarkResource(watermark, 1, "English");
      // The resource is spliced as a setup-site feature into the PostScript exactly as the queue
      // would hand it on.
      const std::string spliced = SpliceTicket(queue_job, {{kSiteFeature, resource}});
      const std::vector<std::string> pages = RenderedPages(spliced);
      ASSERT_EQ(pages.size(), 2u);
      EXPECT_NE(pages[0].find("CONFIDENTIAL"), std::string::npos) << pages[0];
      // find equal to rfind means CONFIDENTIAL occurs exactly once on page 1, so neither the
      // resource nor the page hook draws it twice.
      EXPECT_EQ(pages[0].find("CONFIDENTIAL"), pages[0].rfind("CONFIDENTIAL")) << "drawn once";
      EXPECT_EQ(pages[1].find("CONFIDENTIAL") != std::string::npos, c.on_second_page) << pages[1];
    }
  }
}

// The page hook comes with a watermark only; other jobs get nothing new.
TEST(WatermarkPageHook, OnlyAfterAWatermarkResource) {
  const std::string job = "%!PS\n%%EndComments\n%%Page: 1 1\nshowpage\n%%EOF\n";
  // A feature fragment that is not a watermark resource brings no page-hook text.
  EXPECT_EQ(SpliceTicket(job, {{kSiteFeature, "(x) pop"}}).find("Watermark page hook"), std::string::npos);
  KAVWatermark watermark("0,0,0,255,0,0,0,0,0,450,0,0,60,Helvetica,W");
  const std::string resource = MakeWatermarkResource(watermark, 1, "English");
  const std::string out = SpliceTicket(job, {{kSiteFeature, resource}, {kSiteFeature, "(after) pop"}});
  const std::size_t at = out.find(resource);
  ASSERT_NE(at, std::string::npos);
  // The hook text must follow the resource's last byte directly, and it must come before the next
  // feature fragment.
  EXPECT_EQ(out.compare(at + resource.size(), std::string(kWatermarkPageHook).size(), kWatermarkPageHook), 0);
  EXPECT_LT(out.find(kWatermarkPageHook), out.find("(after) pop"));
}

}  // namespace
}  // namespace orlix
