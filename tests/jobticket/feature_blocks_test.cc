// The fixed texts of a job's feature code, byte for byte.
#include "jobticket/feature_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace orlix {
namespace {

TEST(FeatureBlocksTest, FixedTexts) {
  // Only the N-Up reset block ends its lines with CR LF; the other fixed blocks use LF alone.
  EXPECT_STREQ(kNUpResetBlock,
               "%%KAV Begin N-Up_Setting\r\nuserdict /OrlixZKdict known\r\n{\r\nOrlixZKdict /KAVDoing_N_Up known\r\n"
               "{ 1 false OrlixZKdict /KAVDoing_N_Up get exec } if\r\n} if\r\n%%KAV End\r\n");
  EXPECT_STREQ(kOrientationFalseBlock, "%%BeginFeature: *VXOrientation False\n%%EndFeature\n");
  EXPECT_STREQ(kSameAsPageSizeBlock, "%%BeginFeature: *VXPrintSize SameAsPageSize\n\n%%EndFeature\n");
  EXPECT_STREQ(kDriverCommentBlock, "%%KAVDriver\n");
  // 12 is the eleven characters of the comment plus its newline, so no extra byte follows.
  EXPECT_EQ(std::strlen(kDriverCommentBlock), 12u);
  EXPECT_STREQ(kPreparseEndBlock,
               "%%EndOrlixPreparse1: True\n/ZKXPPDInsertionComplete where { pop ZKXPPDInsertionComplete } if\n");
  // 92 likewise pins the preparse end block to exactly its two lines, with nothing after them.
  EXPECT_EQ(std::strlen(kPreparseEndBlock), 92u);
}

TEST(FeatureBlocksTest, FilledTemplates) {
  // The application name is upper-cased before it goes on the feature line.
  EXPECT_EQ(SourceAppTypeBlock("TextEdit"), "%%BeginFeature: *VXSourceAppType TEXTEDIT\n\n%%EndFeature\n");
  // By character, not by byte; bytes that are not UTF-8 stay as they are.
  EXPECT_EQ(SourceAppTypeBlock("caf\xC3\xA9 \xC3\xB1\xFF"),
            "%%BeginFeature: *VXSourceAppType CAF\xC3\x89 \xC3\x91\xFF\n\n%%EndFeature\n");
  EXPECT_EQ(FeatureLine("*VXPCMID", "12"), "%%BeginFeature: *VXPCMID 12\n%%EndFeature\n");
  // The first keyword and value go on the begin line; the second pair is passed in parentheses to
  // ZKXsetDynamicOption, and only if that name is defined.
  EXPECT_EQ(DynamicOptionBlock("*VXSimulation", "a", "*VXSimulation", "b"),
            "%%BeginFeature: *VXSimulation a\n /ZKXsetDynamicOption where\n"
            "        { pop (*VXSimulation) (b) ZKXsetDynamicOption } if\n%%EndFeature\n");
  // Sizes are written with two decimals: 612 gives 612.00 and 792.5 gives 792.50.
  EXPECT_EQ(CustomPrintSizeBlock(612, 792.5),
            "%%BeginFeature: *CustomPrintSize 612.00 792.50\n   userdict /ZKXKAVsetpageproperties known\n"
            "   {<< /ZKXsetPrintSize [ 612.00 792.50 0 0 1 ] >> ZKXKAVsetpageproperties} if\n%%EndFeature\n");
  // The blank before the newline belongs to the comment.
  EXPECT_EQ(Utf8VersionComment("7"), "%%VXUTF8_Version: 7 \n");
}

// The percentage goes on the begin line as given, and inside the code as percent / 100 with two
// decimals: 75 gives 0.75 and 5 gives 0.05.
TEST(FeatureBlocksTest, ScaleIsWrittenAsAFactor) {
  struct Case {
    int percent;
    const char* factor;
  } cases[] = {{100, "1.00"}, {150, "1.50"}, {75, "0.75"}, {5, "0.05"}, {400, "4.00"}};
  for (const Case& c : cases) {
    const std::string f = c.factor;
    EXPECT_EQ(ScaleBlock(c.percent),
              "%%BeginFeature: *VXScale " + std::to_string(c.percent) +
                  "\n userdict /ZKXKAVsetpageproperties known {  << /ZKXSetVXScale [ " + f +
                  " ] >> ZKXKAVsetpageproperties } { /ZKXSetVXScale where { pop " + f +
                  " ZKXSetVXScale } if } ifelse \n%%EndFeature\n")
        << c.percent;
  }
}

TEST(FeatureBlocksTest, MarkerAndParentheses) {
  EXPECT_FALSE(HasUtf8Marker("abc"));
  // The marker is the six hexadecimal characters found anywhere in the text, not the three bytes.
  EXPECT_TRUE(HasUtf8Marker("xEFBBBFy"));
  // Each occurrence becomes the three bytes, and the text around it is left as it was.
  EXPECT_EQ(UnmarkUtf8("EFBBBFa EFBBBF"), "\xEF\xBB\xBF" "a \xEF\xBB\xBF");
  EXPECT_EQ(UnmarkUtf8("efbbbf"), "efbbbf");  // the marker is upper case

  const std::string text = UnmarkUtf8("EFBBBFab(c)d(e)");
  // Each call escapes only the first occurrence, as a backslash octal code: the first ( becomes
  // \050 and the first ) becomes \051, while the later (e) stays.
  EXPECT_EQ(replaceWithBackslashIfNeeded(")", replaceWithBackslashIfNeeded("(", text)),
            "\xEF\xBB\xBF" "ab\\050c\\051d(e)");
  EXPECT_EQ(replaceWithBackslashIfNeeded("(", "none"), "none");
  // A character other than a parenthesis, here [, passes through unchanged.
  EXPECT_EQ(replaceWithBackslashIfNeeded("[", "a[b"), "a[b");
}

}  // namespace
}  // namespace orlix
