// orlixpde bidi show: a bidi data file decoded as the JP module gets it.
#include "cli_runner.h"
#include "serverdata/diagnostics.h"
#include "serverdata/section_data.h"
#include "serverdata/server_data_texts.h"

namespace orlix_test {
namespace {

class BidiCommandTest : public CliTest {
 protected:
  // Encodes six sections from wide text into section bytes, appends each to one text with
  // fileWriteData, writes the text into the fixture's folder and returns the file's path.
  std::string File() {
    std::string text;
    auto add = [&](const char* key, const std::wstring& section) {
      orlix::ScopedDiagnosticCapture quiet;
      std::string bytes = orlix::WideToSectionBytes(section);
      fileWriteData(key, bytes.data(), bytes.size(), &text);
    };
    add("TrayInfo", L"1:Tray 1@A4@Plain@EMPTY@EMPTY@EMPTY@x@y@80@500:");
    add("TonerInfo", L"1\nSchwarz@64@100@black@1@2@3\n");
    add("ServerInfo", L"Orlix Fiery:ServerName\n");
    add("PresetsList", L"1\nBrochure\n");
    add("PresetsData", L"Brochure\nJPKeyValues=1\nVXDuplex=DuplexTumble\n");
    // ShowsEverySection and JsonForScripts both expect this section to be reported as damaged, not
    // decoded.
    add("PpdDefaults", L"0\nbroken\n");
    std::string path = dir_ + "/orlix.bididata";
    std::ofstream(path) << text;
    return path;
  }
};

TEST_F(BidiCommandTest, ShowsEverySection) {
  RunResult r = RunOrlixpde("bidi show " + Quote(File()));
  ASSERT_EQ(r.status, 0) << r.err;
  // The expected line takes the tray name, the size and the media, then the last two '@' fields,
  // 80 and 500, as the level and capacity.
  EXPECT_NE(r.out.find("Trays:\n  Tray 1: A4, Plain  level 80, capacity 500"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Toner:\n  Schwarz: 64 of 100  black\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Server facts:\n  ServerName = Orlix Fiery\n"), std::string::npos) << r.out;
  // Only the VXDuplex pair is listed under the preset; the JPKeyValues line must not appear
  // between the name and it.
  EXPECT_NE(r.out.find("Server presets:\n  Brochure\n    VXDuplex=DuplexTumble\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Damaged section: PpdDefaults\n"), std::string::npos) << r.out;
}

TEST_F(BidiCommandTest, JsonForScripts) {
  RunResult r = RunOrlixpde("bidi show --json " + Quote(File()));
  ASSERT_EQ(r.status, 0) << r.err;
  // The toner's name, level, scale and text come first, and its three trailing numbers form the
  // integers array.
  EXPECT_NE(r.out.find("\"toners\": [{\"name\": \"Schwarz\", \"level\": 64, \"scale\": 100, \"text\": \"black\", "
                       "\"integers\": [1, 2, 3]}]"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"presets\": [{\"name\": \"Brochure\", \"jp\": [\"VXDuplex=DuplexTumble\"]}]"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"damaged\": [\"PpdDefaults\"]"), std::string::npos) << r.out;
}

TEST_F(BidiCommandTest, UsageErrors) {
  struct {
    const char* args;
    int status;
  } const cases[] = {
      {"bidi", 2},
      {"bidi show", 2},
      {"bidi show /nonexistent/file", 2},
      {"bidi show -d ../etc", 2},
      {"bidi fetch -d orlix", 2},
      {"bidi fetch -d orlix --address 'a b'", 2},
      {"bidi frobnicate", 2},
      {"bidi --help", 0},
  };
  // Every malformed, incomplete or unknown bidi command exits 2, including an unreadable file, the
  // -d value ../etc and an address with a blank in it; only --help exits 0.
  for (const auto& c : cases) EXPECT_EQ(RunOrlixpde(c.args).status, c.status) << c.args;
}

}  // namespace
}  // namespace orlix_test
