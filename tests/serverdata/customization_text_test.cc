// The *DMT_Injection section decoded into the customization text.
#include <gtest/gtest.h>

#include "serverdata/customization_text.h"
#include "serverdata/diagnostics.h"
#include "serverdata/section_chunks.h"

namespace {

std::string InjectionLines(const std::wstring& text) {
  std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  return orlix::FormatBidiDataLines(orlix::kDmtInjectionKey, orlix::EncodeSectionChunks(bytes));
}

TEST(CustomizationText, DecodesTheWideSectionToUtf8) {
  std::wstring xml = L"<Category name=\"UI-Modification\">\n<Show>\n<KAVPPD key=\"Caf\u00e9\" value=\"False\"/>\n"
                     L"</Show>\n</Category>\n";
  std::optional<std::string> text = orlix::DecodeDmtInjection(InjectionLines(xml));
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "<Category name=\"UI-Modification\">\n<Show>\n<KAVPPD key=\"Caf\xC3\xA9\" value=\"False\"/>\n"
                   "</Show>\n</Category>\n");
  // A trailing NUL character in the section ends the text.
  EXPECT_EQ(orlix::DecodeDmtInjection(InjectionLines(std::wstring(L"<a/>\0junk", 9))), "<a/>");
}

TEST(CustomizationText, NothingToDecode) {
  orlix::ScopedDiagnosticCapture quiet;
  EXPECT_FALSE(orlix::DecodeDmtInjection("").has_value());
  EXPECT_FALSE(orlix::DecodeDmtInjection("*DMT_Injection: True\n").has_value());
  EXPECT_FALSE(orlix::DecodeDmtInjection(InjectionLines(L"")).has_value());
  EXPECT_FALSE(orlix::DecodeDmtInjection("*DMT_Injection0000: !!!!\n").has_value());
}

}  // namespace
