// orlixpde section: the command line around the section encodings.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "section_test_support.h"

namespace {

using orlix_test::MinimalPpd;
using orlix_test::NoiseBytes;
using orlix_test::PpdLinesFromMessages;
using orlix_test::TempDir;

// Each test runs the orlixpde binary from ORLIX_TOOLS_BIN_DIR as a child process, with its files
// in dir_, a fresh TempDir per test.
class SectionCommand : public ::testing::Test {
 protected:
  struct Result {
    int status;
    std::string out;
    std::string err;
  };

  // Runs `orlixpde section ARGS < stdin` and collects its output.
  Result Run(const std::string& args, const std::string& stdin_bytes = "") {
    // The input is written to a file and redirected, so binary bytes, NUL included, reach the tool
    // unchanged.
    std::string in = dir_.Write("stdin", stdin_bytes);
    // Paths go in single quotes for the shell, but args goes in unquoted, so tests quote their own
    // arguments, as with 'Two Words'.
    std::string command = std::string("'") + ORLIX_TOOLS_BIN_DIR "/orlixpde' section " + args + " < '" +
                          in + "' > '" + dir_.path() + "/stdout' 2> '" + dir_.path() + "/stderr'";
    int raw = std::system(command.c_str());
    // A child that did not exit normally reports status -1.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp("stdout"), Slurp("stderr")};
  }

  std::string Slurp(const std::string& name) {
    std::ifstream file(dir_.path() + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  TempDir dir_;
};

TEST_F(SectionCommand, EncodesBidiLinesAndPpdMessages) {
  Result lines = Run("encode TonerInfo", "hello");
  EXPECT_EQ(lines.status, 0);
  // Encoding ends with an empty numbered line; empty input gives that line alone.
  EXPECT_EQ(lines.out, "TonerInfo0000: eNrLSM3JyQcABiwCFQ==\nTonerInfo0001: \n");
  EXPECT_EQ(lines.err, "");

  Result message = Run("encode VXTonerInfo --ppd-message", "hello");
  EXPECT_EQ(message.status, 0);
  // --ppd-message puts every chunk on one PPD: line as KEY=data, with the empty last chunk written
  // as "".
  EXPECT_EQ(message.out, "PPD: VXTonerInfo0000=eNrLSM3JyQcABiwCFQ== VXTonerInfo0001=\"\"\n");

  EXPECT_EQ(Run("encode TonerInfo", "").out, "TonerInfo0000: \n");
}

TEST_F(SectionCommand, DecodesWhatItEncodes) {
  std::string bytes = NoiseBytes(5000) + std::string("\0\r\n", 3);
  Result encoded = Run("encode TrayInfo", bytes);
  ASSERT_EQ(encoded.status, 0);
  // A line of another key before the data is skipped; the round trip keeps NUL, CR and LF.
  Result decoded = Run("decode TrayInfo", "ServerInfo0000: \n" + encoded.out);
  EXPECT_EQ(decoded.status, 0);
  EXPECT_TRUE(decoded.out == bytes);
}

TEST_F(SectionCommand, DecodesFromPpdAttributes) {
  Result message = Run("encode VXDriverPreference --ppd-message", "<dict/>\n");
  std::string ppd = dir_.Write("q.ppd", MinimalPpd(PpdLinesFromMessages(message.out)));
  Result decoded = Run("decode VXDriverPreference --ppd '" + ppd + "'");
  EXPECT_EQ(decoded.status, 0);
  EXPECT_EQ(decoded.out, "<dict/>\n");

  Result missing = Run("decode VXTonerInfo --ppd '" + ppd + "'");
  // Status 1 means the section is absent; 2 means the input itself could not be used.
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "orlixpde section: no section 'VXTonerInfo' in '" + ppd + "'\n");

  std::string not_ppd = dir_.Write("plain.txt", "hello\n");
  Result unreadable = Run("decode VXTonerInfo --ppd '" + not_ppd + "'");
  EXPECT_EQ(unreadable.status, 2);
  EXPECT_NE(unreadable.err.find(not_ppd), std::string::npos);
}

TEST_F(SectionCommand, MissingAndDamagedSections) {
  Result missing = Run("decode TonerInfo", "TrayInfo0000: \n");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "orlixpde section: no section 'TonerInfo' in standard input\n");

  Result damaged = Run("decode K", "K0000: aGVsbG8gd29ybGQ=\n");
  EXPECT_EQ(damaged.status, 2);
  EXPECT_NE(damaged.err.find("ERROR: inflate returned -3 (incorrect header check)\n"), std::string::npos);

  Result encoded = Run("encode K", NoiseBytes(1000));
  // Only the first chunk line is kept; decoding fails with status 2, yet what it wrote is a prefix
  // of the original bytes.
  Result cut = Run("decode K", encoded.out.substr(0, encoded.out.find('\n') + 1));
  EXPECT_EQ(cut.status, 2);
  EXPECT_TRUE(cut.out == NoiseBytes(1000).substr(0, cut.out.size()));
}

TEST_F(SectionCommand, RefusesInputOver16MiB) {
  // 16u << 20 is 16777216 bytes, the limit; one byte more is refused with no output.
  Result over = Run("encode Big", std::string((16u << 20) + 1, 'z'));
  EXPECT_EQ(over.status, 2);
  EXPECT_EQ(over.out, "");
  EXPECT_NE(over.err.find("larger than 16 MiB"), std::string::npos);
  EXPECT_EQ(Run("encode Big", std::string(16u << 20, 'z')).status, 0);
}

TEST_F(SectionCommand, UsageErrors) {
  EXPECT_EQ(Run("--help").status, 0);
  EXPECT_NE(Run("--help").out.find("orlixpde section encode KEY"), std::string::npos);
  for (const char* args : {"", "encode", "frob K", "encode K extra", "encode 'Two Words'",
                           "encode K --ppd x.ppd", "decode K --ppd-message", "decode K --ppd",
                           "decode K --bogus", "encode K2345678901234567890123456789012345678"}) {
    Result r = Run(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.err.rfind("orlixpde section: ", 0), 0u) << args;
  }
}

}  // namespace
