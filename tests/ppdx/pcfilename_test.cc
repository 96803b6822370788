/*
 * Checks the PC file name rules of the PPD reader. ValidateAgainstPCFilename reads a PPD from
 * memory and accepts it only when a case-exact *PCFileName keyword carries a listed name, wherever
 * in the file that keyword sits, and it must leave the file closed. ValidateFileName applies the
 * same list to a file named by URL. ParsePPDText skips the parse when the list refuses the file.
 * PathFromFileURL turns file URLs into local paths.
 */
#include <string>
#include <vector>

#include "ppd_test_support.h"

namespace {

using orlix::MemoryPPDFile;
using orlix::ParsePPDText;
using orlix::testing::PPDTest;

class PCFileNameTest : public PPDTest {};

// Builds exactly n bytes of 39-byte comment lines topped up with LFs, so the keyword that follows
// starts at byte n; for 4090, 104 lines give 4056 bytes and 34 LFs follow.
std::string Padding(std::size_t n) {
  std::string text;
  while (text.size() + 40 <= n) text += "*% padding padding padding padding pad\n";
  return text + std::string(n - text.size(), '\n');
}

TEST_F(PCFileNameTest, ValidateAgainstPCFilename) {
  const PCFileNameList names = {"ORX5000.PPD", "ORX7500.PPD"};
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"*PPD-Adobe: \"4.3\"\n*PCFileName: \"ORX7500.PPD\"\n", true},
      {"*PCFileName:\t\"ORX5000.PPD\"\n", true},
      {"*PCFileName: \"ORX9999.PPD\"\n", false},
      {"*pcfilename: \"ORX7500.PPD\"\n", false},
      {"*ModelName: \"ORX7500.PPD\"\n", false},
      {"", false},
      // Beyond the first block, and cut by a block boundary.
      {Padding(5000) + "*PCFileName: \"ORX7500.PPD\"\n", true},
      {Padding(4090) + "*PCFileName: \"ORX7500.PPD\"\n", true},
      {Padding(4080) + "*PCFileName: \"ORX7500.PPD\"\n", true},
      // The name must start within 32 bytes of the keyword.
      {"*PCFileName: " + std::string(40, ' ') + "\"ORX7500.PPD\"\n", true},  // blanks are skipped
      {"*PCFileName: \"" + std::string(40, 'z') + "ORX7500.PPD\"\n", false},
  };
  for (const Case& c : cases) {
    MemoryPPDFile file(c.text);
    // The message shows only the last 60 bytes, where the keyword is, since padding fills the
    // front of the longer texts.
    EXPECT_EQ(PPDX::ValidateAgainstPCFilename(&names, &file), c.valid) << c.text.substr(c.text.size() > 60 ? c.text.size() - 60 : 0);
    // Each check, accepted or refused, must close the data fork it opened.
    EXPECT_FALSE(file.dataForkOpen());
  }
  MemoryPPDFile file("*PCFileName: \"ORX7500.PPD\"\n");
  EXPECT_FALSE(PPDX::ValidateAgainstPCFilename(nullptr, &file));
  EXPECT_FALSE(PPDX::ValidateAgainstPCFilename(&names, nullptr));
}

TEST_F(PCFileNameTest, ValidateFileName) {
  const PCFileNameList names = {"ORX7500.PPD"};
  orlix::FileURL sample{"file://" ORLIX_SAMPLES_DIR "/orlix-x7500.ppd"};
  // With no name list the sample is accepted, unlike ValidateAgainstPCFilename, which refuses a
  // null list.
  EXPECT_TRUE(PPDX::ValidateFileName(sample, nullptr, nullptr));
  EXPECT_TRUE(PPDX::ValidateFileName(sample, &names, nullptr));
  const PCFileNameList other = {"ORX1.PPD"};
  EXPECT_FALSE(PPDX::ValidateFileName(sample, &other, nullptr));
  EXPECT_FALSE(PPDX::ValidateFileName(orlix::FileURL{"file:///nonexistent.ppd"}, &names, nullptr));
}

TEST_F(PCFileNameTest, InvalidPrinterNameSkipsTheParse) {
  const std::string text = "*PPD-Adobe: \"4.3\"\n*PCFileName: \"ORX7500.PPD\"\n*ModelName: \"M\"\n";
  const PCFileNameList good = {"ORX7500.PPD"};
  const PCFileNameList bad = {"ORX1.PPD"};
  auto accepted = ParsePPDText(text, 3, &good);
  EXPECT_TRUE(accepted->IsValidPrinterName());
  EXPECT_TRUE(accepted->IsValidPPD());
  auto refused = ParsePPDText(text, 3, &bad);
  // A refused name stops the parse before the model name is read, so ModelName stays null and the
  // PPD counts as invalid.
  EXPECT_FALSE(refused->IsValidPrinterName());
  EXPECT_EQ(refused->ModelName(), nullptr);
  EXPECT_FALSE(refused->IsValidPPD());
}

// The scheme's case is ignored, localhost counts as local, percent escapes are decoded and a plain
// path passes through; another host or scheme, a cut escape or an escaped NUL gives an empty path.
TEST(FileURL, PathFromFileURL) {
  struct Case {
    const char* url;
    const char* path;
  } cases[] = {
      {"file:///etc/cups/ppd/q.ppd", "/etc/cups/ppd/q.ppd"},
      {"FILE://localhost/a%20b.ppd", "/a b.ppd"},
      {"file:/x.ppd", "/x.ppd"},
      {"/plain/path.ppd", "/plain/path.ppd"},
      {"file://otherhost/x.ppd", ""},
      {"http://example.com/x.ppd", ""},
      {"file:///a%2", ""},
      {"file:///a%00b", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(orlix::PathFromFileURL(c.url), c.path) << c.url;
}

}  // namespace
