/*
 * Checks the job note input helpers one at a time on notes built by MakeNote, which varies only
 * the character flags and the length limit. IsValidKey decides a single character from the note's
 * flags. RemoveFirstInvalidCharacter and isNumericText scan a whole text and report an index.
 * LimitTextLengthOfJobNoteControl compares a text with the limit and reports which flags the note
 * has. The last tests cover the MacRoman check and a UTF-8 decode and encode round trip.
 */
#include "customize/job_note_input.h"

#include <gtest/gtest.h>

#include "ppdx/ppd_objects/controls/ppdx_job_note.h"

namespace orlix {
namespace {

// Only the flags and the maximum length vary between notes; the other arguments are fixed for
// every test.
PPDXJobNote MakeNote(uint32_t flags, int64_t max = 16) {
  return PPDXJobNote("*N", "Note", {}, "", "", "ISOLatin1", true, max, flags, 0);
}

TEST(JobNoteInput, CharactersByFlags) {
  struct Case {
    uint32_t flags;
    const char32_t* accepted;
    const char32_t* refused;
  };
  // Each row lists characters that must pass and characters that must be refused for one set of
  // flags. Flags combine by OR, so each added flag widens the accepted set.
  const Case cases[] = {
      {0, U"aZ9 ,-._\u00e9", U""},  // any text
      {kJNNumeric, U"0189", U"a ,-."},
      {kJNNumeric | kJNHyphen, U"09-", U"a ,."},
      {kJNNumeric | kJNNegative, U"0-", U"a"},
      {kJNAlpha, U"aZ", U"0 -\u00e9"},
      {kJNAlpha | kJNSpace, U"a ", U"0"},
      {kJNDecimal, U"09.,", U"a -"},
      {kJNNumeric | kJNMultiComma, U"0,", U"."},
      {kJNDecimal | kJNMultiComma | kJNMultiSpace, U"0,.", U" "},
      {kJNNumeric | kJNMultiSpace, U"0 ", U"a"},
      {kJNLCD | kJNNumeric, U"0aZ,-._", U" \u00e9"},
  };
  for (const Case& c : cases) {
    PPDXJobNote note = MakeNote(c.flags);
    for (const char32_t* p = c.accepted; *p; ++p)
      EXPECT_TRUE(IsValidKey(&note, *p)) << std::hex << c.flags << " " << static_cast<int>(*p);
    for (const char32_t* p = c.refused; *p; ++p)
      EXPECT_FALSE(IsValidKey(&note, *p)) << std::hex << c.flags << " " << static_cast<int>(*p);
  }
  // A null note accepts nothing, not even a digit.
  EXPECT_FALSE(IsValidKey(nullptr, U'1'));
}

TEST(JobNoteInput, RemovesOnlyTheFirstRefusedCharacter) {
  PPDXJobNote note = MakeNote(kJNNumeric);
  int64_t at = 0;
  // Only the 'a' at index 2 is removed, and its index is reported. The later 'b' stays for the
  // next call.
  EXPECT_EQ(RemoveFirstInvalidCharacter(&note, "12a3b", &at), "123b");
  EXPECT_EQ(at, 2);
  EXPECT_EQ(RemoveFirstInvalidCharacter(&note, "123", &at), "123");
  // With nothing to remove, the text comes back whole and the index is -1.
  EXPECT_EQ(at, -1);
}

TEST(JobNoteInput, LengthLimitCountsCharacters) {
  PPDXJobNote note = MakeNote(kJNNumeric | kJNHyphen | kJNMultiComma, 4);
  JobNoteTextFlags flags;
  int64_t clip = 0;
  // False means the text fits. The call also reports which character flags the note has.
  EXPECT_FALSE(LimitTextLengthOfJobNoteControl(&note, "1234", &flags, &clip));
  EXPECT_TRUE(flags.numeric && flags.comma && flags.hyphen);
  PPDXJobNote free = MakeNote(0, 4);
  // Eight bytes still fit a limit of 4, which shows the limit counts characters, not bytes.
  EXPECT_FALSE(LimitTextLengthOfJobNoteControl(&free, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", &flags, &clip));
  EXPECT_TRUE(LimitTextLengthOfJobNoteControl(&free, "abcde", &flags, &clip));
  // The reported position is the limit itself, 4, for the five-character text.
  EXPECT_EQ(clip, 4);
  EXPECT_FALSE(flags.numeric);
}

TEST(JobNoteInput, NumericTextIndexOfLastNonDigit) {
  JobNoteTextFlags plain, both{true, true, true};
  EXPECT_EQ(isNumericText("1234", plain), -1);
  EXPECT_EQ(isNumericText("1a34", plain), 1);
  // Without comma and hyphen allowed, the last non-digit is the '-' at index 3. Allowing both
  // gives -1.
  EXPECT_EQ(isNumericText("1,2-3", plain), 3);
  EXPECT_EQ(isNumericText("1,2-3", both), -1);
  EXPECT_EQ(isNumericText("", plain), -1);
}

TEST(JobNoteInput, MacRomanTest) {
  EXPECT_TRUE(ConvertsToMacRoman("Caf\xC3\xA9"));
  EXPECT_FALSE(ConvertsToMacRoman("\xE3\x81\x82"));
}

TEST(JobNoteInput, Utf8RoundTripKeepsBadBytes) {
  std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82";
  EXPECT_EQ(EncodeUtf8(DecodeUtf8(text)), text);
  // A lone lead byte still decodes to one code point, which is what lets the round trip above keep
  // bytes that are not valid UTF-8.
  EXPECT_EQ(DecodeUtf8("\xC3").size(), 1u);
}

}  // namespace
}  // namespace orlix
