// The *DMT_Injection section decoded into the customization text.
#include <gtest/gtest.h>

#include <algorithm>

#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_stream.h"
#include "serverdata/customization_text.h"
#include "serverdata/diagnostics.h"
#include "serverdata/section_chunks.h"

namespace {

// Takes the wide text's raw bytes, sizeof(wchar_t) per character, and encodes them as numbered
// chunk lines under the injection key.
std::string InjectionLines(const std::wstring& text) {
  std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  return orlix::FormatBidiDataLines(orlix::kDmtInjectionKey, orlix::EncodeSectionChunks(bytes));
}

TEST(CustomizationText, DecodesTheWideSectionToUtf8) {
  std::wstring xml = L"<Category name=\"UI-Modification\">\n<Show>\n<KAVPPD key=\"Caf\u00e9\" value=\"False\"/>\n"
                     L"</Show>\n</Category>\n";
  std::optional<std::string> text = orlix::DecodeDmtInjection(InjectionLines(xml));
  // The non-ASCII letter of the key comes out as the two UTF-8 bytes C3 A9.
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "<Category name=\"UI-Modification\">\n<Show>\n<KAVPPD key=\"Caf\xC3\xA9\" value=\"False\"/>\n"
                   "</Show>\n</Category>\n");
  // A trailing NUL character in the section ends the text.
  EXPECT_EQ(orlix::DecodeDmtInjection(InjectionLines(std::wstring(L"<a/>\0junk", 9))), "<a/>");
}

TEST(CustomizationText, NothingToDecode) {
  orlix::ScopedDiagnosticCapture quiet;
  // Empty input, a line without a chunk number, an empty section and undecodable data all give no
  // value.
  EXPECT_FALSE(orlix::DecodeDmtInjection("").has_value());
  EXPECT_FALSE(orlix::DecodeDmtInjection("*DMT_Injection: True\n").has_value());
  EXPECT_FALSE(orlix::DecodeDmtInjection(InjectionLines(L"")).has_value());
  EXPECT_FALSE(orlix::DecodeDmtInjection("*DMT_Injection0000: !!!!\n").has_value());
}

TEST(CustomizationText, ParsedPpdCarriesItsCustomization) {
  std::wstring xml = L"<DMT>\n<Category name=\"UI-Modification\">\n<Lock>\n";
  // 40 entries make the text long enough to need several chunk lines.
  for (int i = 0; i < 40; ++i) xml += L"<KAVPPD key=\"VXOption" + std::to_wstring(i) + L"\" value=\"True\"/>\n";
  xml += L"</Lock>\n</Category>\n</DMT>\n";
  std::string lines = InjectionLines(xml);
  ASSERT_GT(std::count(lines.begin(), lines.end(), '\n'), 2);  // several chunks

  // Quoted like other PPD string values, or bare: both read the same.
  std::string quoted;
  // Rewrites every "KEY: data" line with its data in double quotes.
  for (std::size_t at = 0; at < lines.size();) {
    std::size_t colon = lines.find(": ", at) + 2;
    std::size_t end = lines.find('\n', at);
    quoted += lines.substr(at, colon - at) + "\"" + lines.substr(colon, end - colon) + "\"\n";
    at = end + 1;
  }
  std::string expected = orlix::DecodeDmtInjection(lines).value_or("");
  ASSERT_NE(expected.find("VXOption39"), std::string::npos);
  for (const std::string& chunk_lines : {lines, quoted}) {
    PPDStream::ClearEndOfDocument();
    auto ppd = orlix::ParsePPDText("*PPD-Adobe: \"4.3\"\n*ModelName: \"Orlix\"\n" + chunk_lines +
                                   "*PCFileName: \"ORX.PPD\"\n");
    // The parser keeps the injection lines exactly as read, quotes included, yet decodes both
    // forms alike.
    EXPECT_EQ(ppd->DMTInjectionText(), chunk_lines);
    ASSERT_NE(ppd->CustomizationText(), nullptr);
    EXPECT_EQ(ppd->CustomizationText(), expected);
  }
  PPDStream::ClearEndOfDocument();
  // A PPD without injection lines has no customization text.
  EXPECT_EQ(orlix::ParsePPDText("*PPD-Adobe: \"4.3\"\n*ModelName: \"Orlix\"\n")->CustomizationText(), nullptr);
  // Cleared again so that later tests start with a fresh stream.
  PPDStream::ClearEndOfDocument();
}

}  // namespace
