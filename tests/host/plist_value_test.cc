/*
 * Checks the property-list value tree. A sample tree holding every value kind must be written to
 * XML and read back equal. XML written by other programs, dates included, must be read and written
 * back, and malformed input must give no value. Dictionary Set and Erase must replace and remove,
 * and each scalar kind has a fixed plain-text form. SampleTree is the only shared helper, so no
 * state passes between tests.
 */
#include "host/plist_value.h"

#include <gtest/gtest.h>

namespace orlix {
namespace {

// Every value kind appears at least once, nested two levels deep, so a writer or reader that loses
// a type or a value anywhere makes the round trip unequal.
PlistValue SampleTree() {
  PlistDictionary paper;
  paper.Set("com.apple.print.PaperInfo.PMCustomPaper", true);
  paper.Set("com.apple.print.PaperInfo.PMPaperName", "tabloid");
  paper.Set("com.apple.print.PaperInfo.PMUnadjustedPaperRect",
            PlistArray{PlistValue(-18.0), PlistValue(-18.0), PlistValue(774.0), PlistValue(594.0)});
  PlistDictionary root;
  root.Set("com.apple.print.subTicket.paper_info_ticket", paper);
  root.Set("Copies", 3);
  root.Set("Negative", static_cast<std::int64_t>(-9));
  // 1 << 40 is 1099511627776, beyond 32 bits, so integers must keep 64 bits through the text form.
  root.Set("Big", static_cast<std::int64_t>(1) << 40);
  root.Set("Scale", 0.75);
  // Data with a zero byte and a 0xff byte, and empty data, must come back byte for byte and must
  // not be cut at the zero.
  root.Set("Bytes", PlistData{0x00, 0xff, 0x41, 0x0a});
  root.Set("Empty", PlistData{});
  // The text holds <, &, > and double quotes, which the writer must escape and the reader must
  // turn back.
  root.Set("Text", "caf\xc3\xa9 <&> \"quoted\"");
  root.Set("Modified", PlistDate{756216000, 0});  // 2024-12-18T12:00:00Z
  root.Set("Dates", PlistArray{PlistValue(PlistDate{-86400, 0}), PlistValue(PlistDate{0, 0})});
  return PlistValue(root);
}

TEST(PlistValueTest, XmlRoundTripKeepsEveryTypeAndValue) {
  const PlistValue tree = SampleTree();
  const std::string xml = ToPlistXml(tree);
  // A negative integer is written as plain decimal text inside its integer element.
  EXPECT_NE(xml.find("<integer>-9</integer>"), std::string::npos) << xml;
  std::optional<PlistValue> back = FromPlistXml(xml);
  ASSERT_TRUE(back.has_value());
  // Equality covers the whole tree, so a value read back as another kind, such as a real for an
  // integer, fails here.
  EXPECT_EQ(*back, tree);
}

// Dates as other programs write them are read, kept and written back.
TEST(PlistValueTest, DatesAreKept) {
  const char* xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<plist version=\"1.0\"><dict><key>when</key><date>2024-12-18T12:00:00Z</date>"
      "<key>list</key><array><date>2001-01-01T00:00:00Z</date><string>x</string></array></dict></plist>";
  std::optional<PlistValue> value = FromPlistXml(xml);
  ASSERT_TRUE(value && value->is_dictionary());
  const PlistValue* when = value->AsDictionary()->Find("when");
  ASSERT_TRUE(when && when->is_date());
  EXPECT_EQ(*when->AsDate(), (PlistDate{756216000, 0}));
  EXPECT_EQ(PlistValueToText(*when), "2024-12-18T12:00:00Z");
  ASSERT_EQ(value->AsDictionary()->Find("list")->AsArray()->size(), 2u);
  const std::string again = ToPlistXml(*value);
  EXPECT_NE(again.find("<date>2024-12-18T12:00:00Z</date>"), std::string::npos) << again;
  EXPECT_EQ(FromPlistXml(again), value);
}

TEST(PlistValueTest, ReadsForeignXmlAndRejectsNonsense) {
  const char* xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<plist version=\"1.0\"><dict><key>b</key><false/><key>a</key><string>x</string>"
      "<key>r</key><real>1.5</real></dict></plist>";
  std::optional<PlistValue> value = FromPlistXml(xml);
  ASSERT_TRUE(value && value->is_dictionary());
  const PlistDictionary& dict = *value->AsDictionary();
  ASSERT_EQ(dict.size(), 3u);
  // The keys were given in the order b, a, r, yet iteration starts at a.
  EXPECT_EQ(dict.begin()->first, "a");  // kept sorted by key
  EXPECT_EQ(*dict.Find("b")->AsBoolean(), false);
  EXPECT_DOUBLE_EQ(*dict.Find("r")->AsReal(), 1.5);

  // Empty input and non-XML text both give no value rather than an empty tree.
  EXPECT_FALSE(FromPlistXml("").has_value());
  EXPECT_FALSE(FromPlistXml("not a property list").has_value());
}

TEST(PlistValueTest, DictionaryReplacesAndErases) {
  PlistDictionary dict;
  dict.Set("k", 1);
  // Setting an existing key replaces its value even when the kind changes, so the size stays 1.
  dict.Set("k", "two");
  EXPECT_EQ(dict.size(), 1u);
  EXPECT_EQ(*dict.Find("k")->AsString(), "two");
  EXPECT_TRUE(dict.Erase("k"));
  EXPECT_FALSE(dict.Erase("k"));
  EXPECT_EQ(dict.Find("k"), nullptr);
}

TEST(PlistValueTest, TextForms) {
  struct Case {
    PlistValue value;
    std::string text;
  };
  const Case cases[] = {
      {PlistValue("abc"), "abc"},      {PlistValue(-12), "-12"},
      {PlistValue(1.5), "1.5"},        {PlistValue(true), "true"},
      {PlistValue(false), "false"},    {PlistValue(PlistData{'h', 'i'}), "hi"},
  };
  // Data becomes its raw bytes as text, so 'h', 'i' gives "hi"; a real is written in its short
  // form, 1.5.
  for (const Case& c : cases) EXPECT_EQ(PlistValueToText(c.value), c.text);
}

}  // namespace
}  // namespace orlix
