// UTF-16 external representation and the text readers of Settings items.
#include "settings/settings_strings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/settings.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// UTF-16 code units as bytes in host order, the mark first.
Bytes HostUnits(const std::vector<std::uint16_t>& units) {
  // Copies each unit's two bytes in memory order, so the expectation matches the host's own byte
  // order.
  Bytes bytes;
  for (std::uint16_t unit : units) {
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&unit);
    bytes.insert(bytes.end(), raw, raw + 2);
  }
  return bytes;
}

TEST(SettingsStrings, ExternalRepresentationIsMarkedHostOrderUtf16) {
  struct Case {
    std::string utf8;
    std::vector<std::uint16_t> units;
    bool reads_back = true;
  };
  // Every external form starts with the 0xFEFF mark, so the empty text still gives 2 bytes.
  const Case cases[] = {
      {"", {0xFEFF}},
      {"A4", {0xFEFF, 'A', '4'}},
      {"Stra\xC3\x9F" "e", {0xFEFF, 'S', 't', 'r', 'a', 0x00DF, 'e'}},
      {"\xE2\x82\xAC", {0xFEFF, 0x20AC}},
      {"\xF0\x9F\x96\xA8", {0xFEFF, 0xD83D, 0xDDA8}},  // needs a surrogate pair
      // Bytes that are not UTF-8 become the loss character, one per byte.
      {"a\xFF" "b", {0xFEFF, 'a', '?', 'b'}, false},
      {"\xC3", {0xFEFF, '?'}, false},
      {"\xED\xA0\x80", {0xFEFF, '?', '?', '?'}, false},  // an encoded surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    long length = -1;
    const Bytes external = CFStringToExternal(c.utf8, &length);
    EXPECT_EQ(external, HostUnits(c.units));
    // The length written back is the byte count of the result, mark included.
    EXPECT_EQ(length, static_cast<long>(external.size()));
    if (c.reads_back) {
      EXPECT_EQ(ExtenalToCFString(external.data(), length), c.utf8);
    }
  }
  // The length pointer may be left out; "x" gives the mark plus one unit, 4 bytes.
  EXPECT_EQ(CFStringToExternal("x").size(), 4u);
}

TEST(SettingsStrings, ReadingHonoursTheMarkAndRefusesBrokenUnits) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::optional<std::string> text;
  };
  // Without a mark the units are read in host order, so that case's bytes depend on the host.
  const bool big = std::endian::native == std::endian::big;
  const Case cases[] = {
      {"big-endian mark", {0xFE, 0xFF, 0x00, 'O', 0x20, 0xAC}, "O\xE2\x82\xAC"},
      {"little-endian mark", {0xFF, 0xFE, 'O', 0x00, 0xAC, 0x20}, "O\xE2\x82\xAC"},
      {"no mark: host order", big ? Bytes{0x00, 'h', 0x00, 'i'} : Bytes{'h', 0x00, 'i', 0x00}, "hi"},
      {"mark only", {0xFE, 0xFF}, ""},
      {"nothing", {}, ""},
      {"odd length", {0xFE, 0xFF, 0x00}, std::nullopt},
      {"lone high surrogate", {0xFE, 0xFF, 0xD8, 0x3D}, std::nullopt},
      {"lone low surrogate", {0xFE, 0xFF, 0xDD, 0xA8, 0x00, 'x'}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const char dummy = 0;
    // An empty vector's data() may be null, so a dummy address makes the "nothing" case test a
    // zero length and not the null pointer refused below.
    const void* data = c.bytes.empty() ? static_cast<const void*>(&dummy) : c.bytes.data();
    EXPECT_EQ(ExtenalToCFString(data, static_cast<long>(c.bytes.size())), c.text);
  }
  // A null pointer with a nonzero length gives no text, and so does a negative length.
  EXPECT_EQ(ExtenalToCFString(nullptr, 4), std::nullopt);
  EXPECT_EQ(ExtenalToCFString("\xFE\xFF", -2), std::nullopt);
}

TEST(SettingsStrings, ItemReadersGiveNullForMissingEmptyAndBrokenItems) {
  using orlix::SettingsTag;
  Settings settings;
  // The explicit length keeps the embedded NUL; GetSettingsString must return all 10 bytes, not
  // stop at the NUL.
  const std::string keyword("*VX\0Duplex", 10);
  settings.Add(SettingsTag("KyWd"), 5001, keyword.data(), static_cast<int>(keyword.size()));
  long length = 0;
  const Bytes name = CFStringToExternal("Recto-verso \xC3\xA9", &length);
  settings.Add(SettingsTag("LcCF"), 5001, name.data(), static_cast<int>(length));
  // A mark followed by one lone byte has an odd length, so it reads as null.
  settings.Add(SettingsTag("LcCF"), 5002, "\xFE\xFF\xD8", 3);
  // An empty item reads as null, the same as the missing id 5003.
  settings.Add(SettingsTag("KyWd"), 5002, nullptr, 0);

  EXPECT_EQ(GetSettingsString(settings, SettingsTag("KyWd"), 5001), keyword);
  EXPECT_EQ(GetSettingsCFString(settings, SettingsTag("LcCF"), 5001), "Recto-verso \xC3\xA9");
  EXPECT_EQ(GetSettingsString(settings, SettingsTag("KyWd"), 5002), std::nullopt);
  EXPECT_EQ(GetSettingsString(settings, SettingsTag("KyWd"), 5003), std::nullopt);
  EXPECT_EQ(GetSettingsCFString(settings, SettingsTag("LcCF"), 5002), std::nullopt);
  EXPECT_EQ(GetSettingsCFString(settings, SettingsTag("LcCF"), 5003), std::nullopt);

  // Built from an empty pointer, this Settings has no collection, and both readers give null.
  Settings without{std::unique_ptr<orlix::SettingsCollection>()};
  EXPECT_EQ(GetSettingsString(without, 1, 1), std::nullopt);
  EXPECT_EQ(GetSettingsCFString(without, 1, 1), std::nullopt);
}

}  // namespace
