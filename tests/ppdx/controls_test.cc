// Feature code of the controls: injection, framing and value rules.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "crypto/key_config.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_custom_page_size_control.h"
#include "ppdx/ppd_objects/controls/ppdx_float_range_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/controls/ppdx_range_control.h"
#include "ppdx/ppd_objects/controls/ppdx_special_option.h"
#include "ppdx/model_options.h"

namespace {

// Emit returns a control's framed feature code and checks both modes of PostScript. With a string,
// PostScript writes the code and returns its length; with nullptr it only counts.
std::string Emit(PPDXControl& c) {
  std::string out;
  // The length must match out.size(), so out has to start empty here.
  size_t n = c.PostScript(&out);
  EXPECT_EQ(n, out.size());
  EXPECT_EQ(c.PostScript(nullptr), n);  // counting gives the same length
  return out;
}

// Only the keyword, code and flags vary. The default text is null, the encoding is ISOLatin1, and
// the true argument lets the note display without a parent (see
// DisplayIgnoresParentAndPresetsNeverClear).
PPDXJobNote Note(const char* keyword, std::string code, uint32_t flags = 0) {
  return PPDXJobNote(keyword, "Note", {}, std::move(code), nullptr, "ISOLatin1", true, 255, flags, 0);
}

TEST(InjectTest, JobNoteValueBecomesHexString) {
  PPDXJobNote note = Note("*VXAccount", "(<*VXAccount>) show\n");
  // The placeholder stands inside PostScript string parentheses, so the whole "(<*VXAccount>)"
  // becomes a hex string. "A(B" gives bytes 41 28 42, hence "<412842>", and a parenthesis in the
  // value cannot close the string.
  EXPECT_EQ(note.Inject("*VXAccount", note.Code(), "A(B"), "<412842> show\n");
  // Raw code takes the value unchanged, backslashes included.
  PPDXJobNote raw = Note("*VXAccount", "%%Account: <*VXAccount>\n");
  EXPECT_EQ(raw.Inject("*VXAccount", raw.Code(), "a\\b"), "%%Account: a\\b\n");
  // File-server fields stay plain text; backslashes are doubled.
  PPDXJobNote plain = Note("*VXDSUserName", "(<*VXDSUserName>) def\n");
  EXPECT_EQ(plain.Inject("*VXDSUserName", plain.Code(), "dom\\u"), "(dom\\\\u) def\n");
  // Every placeholder is replaced; an empty value is not hex-encoded.
  EXPECT_EQ(note.Inject("*VXAccount", "<*VXAccount> <*VXAccount>\n", ""), " \n");
}

// The header line is "%%BeginFeature: ", then the keyword, a space and the current value, followed
// by the body and "%%EndFeature".
TEST(FramingTest, GoldenBlocks) {
  // The numbers are minimum 1, maximum 999, increment 1 and value 5, which is why 5 appears in the
  // header.
  PPDXRangeControl copies("*VXCopies", "Copies", {}, "<*VXCopies> copies\n", 1, 999, 1, 5, true);
  EXPECT_EQ(Emit(copies),
            "%%BeginFeature: *VXCopies 5\n5 copies\n%%EndFeature\n");
  // With no code, the block still has a body line, and that line is empty.
  PPDXRangeControl nocode("*VXCopies", "Copies", {}, "", 1, 999, 1, 7, true);
  EXPECT_EQ(Emit(nocode), "%%BeginFeature: *VXCopies 7\n\n%%EndFeature\n");
  std::string out;
  // GeneratePSOutputData writes the given body without framing. It returns 4, the byte count of
  // "abc\n".
  EXPECT_EQ(copies.GeneratePSOutputData(&out, "abc\n", "V", false), 4u);
  EXPECT_EQ(out, "abc\n");
  out.clear();
  // An empty body still yields one line end, so the count is 1. This is the empty line seen in
  // nocode's block.
  EXPECT_EQ(copies.GeneratePSOutputData(&out, "", "V", false), 1u);
  EXPECT_EQ(out, "\n");
  // A control without a keyword produces no block at all, even though it has code.
  PPDXRangeControl nokeyword(nullptr, "x", {}, "<*X>\n", 0, 9, 1, 1, true);
  EXPECT_EQ(nokeyword.PostScript(nullptr), 0u);
}

// The value is cut toward zero to a multiple of the increment counted from zero, not from the
// minimum, and then clamped. With increment 2: 5 becomes 4, 1 becomes 0 and is clamped to 1, and
// -3 becomes -2 and is clamped to 1.
TEST(RangeTest, IntegerRoundsTowardZeroThenClamps) {
  PPDXRangeControl r("*R", "R", {}, "", 1, 10, 2, 2, true);
  struct {
    int64_t in, out;
  } cases[] = {{5, 4}, {1, 1}, {-3, 1}, {11, 10}, {10, 10}, {8, 8}};
  for (auto c : cases) {
    r.SetValue(c.in);
    EXPECT_EQ(r.GetValue(), c.out) << c.in;
  }
  // An increment of 0 skips the rounding, so 3 is kept unchanged inside -5..5.
  PPDXRangeControl zero("*Z", "Z", {}, "", -5, 5, 0, 0, true);
  zero.SetValue(3);
  EXPECT_EQ(zero.GetValue(), 3);
  // Text input follows the same rule: 7 becomes 6 with increment 2.
  r.SetCurrentControlWithCFString("7");
  EXPECT_EQ(*r.CopyCurrentControlValueString(), "6");
}

// The second Emit must show the new value, so the injected body is rebuilt after each SetValue
// rather than kept from the first call.
TEST(RangeTest, ValueChangeDropsInjectedCode) {
  PPDXRangeControl r("*R", "R", {}, "<*R> setres\n", 1, 10, 1, 2, true);
  EXPECT_NE(Emit(r).find("2 setres"), std::string::npos);
  r.SetValue(3);
  EXPECT_NE(Emit(r).find("3 setres"), std::string::npos);
}

TEST(RangeTest, FloatClampsAndFormats) {
  PPDXFloatRangeControl f("*Gamma", "Gamma", {}, "<*Gamma> g\n", 0.5f, 2.0f, 0.25f, 1.0f, true);
  // A float range only clamps: 1.3 is kept although it is not a multiple of the 0.25 increment.
  f.SetValue(1.3f);
  EXPECT_FLOAT_EQ(f.GetValue(), 1.3f);
  // In both the header and the body the value is nine characters wide with four decimals, "
  // 1.3000".
  EXPECT_EQ(Emit(f), "%%BeginFeature: *Gamma    1.3000\n   1.3000 g\n%%EndFeature\n");
  f.SetValue(3);
  EXPECT_FLOAT_EQ(f.GetValue(), 2.0f);
  // The text form uses three decimals ("2.000"), unlike the four in the feature code.
  EXPECT_EQ(*f.CopyCurrentControlValueString(), "2.000");
  // Text below the minimum is clamped too: 0.1 becomes 0.5.
  f.SetCurrentControlWithCFString("0.1");
  EXPECT_FLOAT_EQ(f.GetValue(), 0.5f);
}

TEST(BooleanTest, TextAndCode) {
  PPDXBooleanControl b("*VXStaple", "Staple", {}, true, "On", "1 staple\n", "Off", "0 staple\n",
                       false, nullptr);
  struct {
    const char* text;
    bool value;
  } cases[] = {{"TRUE", true}, {"true", true}, {"Trueish", true}, {"False", false},
               {"yes", false}, {"Tru", false}, {"", false}};
  // A text counts as true when it starts with "true" in any case. "Trueish" passes, while "Tru",
  // "yes" and the empty string are false.
  for (auto c : cases) {
    b.SetCurrentControlWithCFString(c.text);
    EXPECT_EQ(b.IsTrue(), c.value) << c.text;
  }
  b.SetValue(true);
  // The header carries "True", not the display text "On", and the body is the true-state code.
  EXPECT_EQ(Emit(b), "%%BeginFeature: *VXStaple True\n1 staple\n%%EndFeature\n");
  // The default state here is false, so the reset switches both the text form and the emitted code
  // to the false side.
  b.ResetToDefaultValue();
  EXPECT_EQ(*b.CopyCurrentControlValueString(), "False");
  EXPECT_EQ(Emit(b), "%%BeginFeature: *VXStaple False\n0 staple\n%%EndFeature\n");
}

TEST(CustomPageSizeTest, TextForm) {
  PPDXCustomPageSizeControl c("*CustomPrintSize", {}, 72, 1000, 72, 2000);
  // The text form is width then height, separated by a space, and it reads back with six decimals.
  c.SetCurrentControlWithCFString("612 792");
  EXPECT_FLOAT_EQ(c.GetWidth(), 612);
  EXPECT_FLOAT_EQ(c.GetHeight(), 792);
  EXPECT_EQ(*c.CopyCurrentControlValueString(), "612.000000 792.000000");
  // The display name is fixed, although the constructor is given none.
  EXPECT_EQ(c.DisplayName(), "Custom Page Size");
  // This control writes no feature code of its own.
  EXPECT_EQ(c.PostScript(nullptr), 0u);
}

TEST(SpecialOptionTest, FixedValue) {
  PPDXSpecialOption s("*VXUTF8_Version", "*VXUTF8_Version", {}, "7", "", false);
  // The fixed value "7" ignores text input. After the reset, the text form is empty.
  s.SetCurrentControlWithCFString("9");
  EXPECT_STREQ(s.GetValue(), "7");
  s.ResetToDefaultValue();
  EXPECT_EQ(*s.CopyCurrentControlValueString(), "");
}

PopupItemList Items(std::initializer_list<const char*> keywords) {
  PopupItemList items;
  // Each test item has a predictable display name ("A4 name") and code ("A4 code\n"), which later
  // checks rely on.
  for (const char* k : keywords)
    items.push_back(_PopupItem::Make(k, std::string(k) + " name", std::string(k) + " code\n"));
  return items;
}

// Choices the parser makes in one block read back as choices made one by
// one; the popup keeps the block while it mixes them with items made alone
// (a server's colour choice, a rebuilt list). The sanitizer build checks the
// block outlives its items.
TEST(PopupTest, ChoicesMadeInOneBlock) {
  // The code is 5000 bytes long, well past any short buffer, so a truncation would show.
  const std::string longCode(5000, 'c');
  // The explicit length 4 keeps the NUL byte and what follows it; the literal alone would stop at
  // the NUL.
  const std::string withNul("a\0b\n", 4);
  struct Choice {
    std::string keyword;
    std::optional<std::string> name;
    std::string code;
  } choices[] = {
      {"Letter", "US Letter", "<</PageSize[612 792]>>setpagedevice\n"},
      {"A4", std::nullopt, ""},      // no translation
      {"A3", "", "x\n"},             // an empty one
      {"Odd1", "Odd", withNul},      // code with a NUL byte
      {"Long", "Long code", longCode},
      {"B", "b", "y"},               // texts of every length mod 4
  };
  PopupItemBatch batch;
  for (const Choice& c : choices) batch.Add(c.keyword, c.name, c.code);
  ASSERT_EQ(batch.Size(), std::size(choices));
  // Keyword takes a zero-based index, so 3 is the fourth choice added.
  EXPECT_EQ(batch.Keyword(3), "Odd1");
  PopupItemBlock made = batch.Make();
  ASSERT_EQ(made.items.size(), std::size(choices));
  for (std::size_t i = 0; i < std::size(choices); ++i) {
    const Choice& c = choices[i];
    // Each item built alone is the reference. Every accessor of the batch item must give the same
    // answer, including the C-string forms.
    std::unique_ptr<_PopupItem> alone = _PopupItem::Make(c.keyword, c.name, c.code);
    const _PopupItem& item = *made.items[i];
    EXPECT_EQ(item.keyword(), alone->keyword()) << i;
    EXPECT_STREQ(item.keywordCString(), alone->keywordCString()) << i;
    EXPECT_EQ(item.localName(), alone->localName()) << i;
    EXPECT_STREQ(item.displayName(), alone->displayName()) << i;
    EXPECT_EQ(item.code(), alone->code()) << i;
    EXPECT_EQ(item.title(), alone->title()) << i;
    // Items leave the batch unselected; selection is set only by the popup.
    EXPECT_FALSE(item.selected) << i;
  }

  PPDXPopupControl p("*VXOutProfile", "Profile", {}, true, false, false, std::move(made), "A4", nullptr);
  // The default keyword "A4" becomes the selection, at 1-based position 2.
  EXPECT_EQ(p.GetValue(), 2);
  std::string feature;
  p.GetKeywordPSData("Long", &feature);
  // The feature data of the 5000-byte choice must contain its whole code.
  EXPECT_NE(feature.find(longCode), std::string::npos);
  p.SetCurrentControlWithCFString("Proof");  // a colour option: appended as an item of its own
  // Adding the choice grows the list by one, to seven items, and selects the new item.
  ASSERT_EQ(p.ItemCount(), std::size(choices) + 1);
  EXPECT_EQ(*p.CopyCurrentControlValueString(), "Proof");
  PopupItemList rebuilt;
  rebuilt.push_back(_PopupItem::Make("Other", "Other", "z"));
  // Rebuild replaces every item, including those held in the batch's block. "Other" is selected
  // because it is the only item.
  EXPECT_TRUE(p.Rebuild("Profile", std::move(rebuilt), "Other"));
  EXPECT_EQ(p.ItemCount(), 1u);
  EXPECT_EQ(*p.CopyCurrentControlValueString(), "Other");
  // A batch is reused from popup to popup.
  batch.Clear();
  EXPECT_TRUE(batch.Empty());
  // Make on an empty batch returns a block with no items.
  EXPECT_TRUE(batch.Make().items.empty());
}

TEST(PopupTest, PickManySelection) {
  // The fifth argument true allows several choices to be selected; "A" starts selected as the
  // default.
  PPDXPopupControl p("*VXFinish", "Finish", {}, true, true, false, Items({"A", "B", "C"}), "A",
                     nullptr);
  p.SetKeywordSelect("B", true);
  p.SetKeywordSelect("C", true);
  EXPECT_TRUE(p.IsKeywordSelected("A"));
  EXPECT_TRUE(p.IsKeywordSelected("B"));
  EXPECT_TRUE(p.IsKeywordSelected("C"));
  // With A, B and C selected, the block holds only C's keyword and code.
  EXPECT_EQ(Emit(p), "%%BeginFeature: *VXFinish C\nC code\n%%EndFeature\n");
  // SetValue replaces the whole selection with one item, even when several choices may be
  // selected.
  p.SetValue(2);
  EXPECT_FALSE(p.IsKeywordSelected("A"));
  EXPECT_TRUE(p.IsKeywordSelected("B"));
  EXPECT_FALSE(p.IsKeywordSelected("C"));
  EXPECT_EQ(p.GetValue(), 2);
  p.SetValue(9);  // beyond the list: nothing selected
  // A value of 0 means no item is selected.
  EXPECT_EQ(p.GetValue(), 0);
}

TEST(PopupTest, SetFromTextAndDefaults) {
  PPDXPopupControl p("*PageSize", "Page Size", {}, true, false, false, Items({"Letter", "A4"}),
                     "Legal", nullptr);
  EXPECT_EQ(p.DefaultValue(), 0);  // default keyword not among the items
  // SetDefaultValue takes a 1-based position, so 2 names "A4".
  p.SetDefaultValue(2);
  EXPECT_EQ(p.DefaultValue(), 2);
  p.SetCurrentControlWithCFString("A4");
  EXPECT_EQ(*p.CopyCurrentControlValueString(), "A4");
  p.SetCurrentControlWithCFString("Tabloid");  // unknown: selection kept
  EXPECT_EQ(*p.CopyCurrentControlValueString(), "A4");
  EXPECT_EQ(p.ItemCount(), 2u);
  // An unknown keyword gives no feature data, and a null output string is accepted.
  EXPECT_EQ(p.GetKeywordPSData("Tabloid", nullptr), 0u);

  // Unlike *PageSize, this profile keyword accepts text that is not in the list: it matches
  // display names and appends unknown text as a new item.
  PPDXPopupControl colour("*VXOutProfile", "Profile", {}, true, false, false,
                          Items({"Std"}), "Std", nullptr);
  colour.SetCurrentControlWithCFString("std NAME");  // display name, any case
  // "std NAME" matches the display name "Std name" regardless of case, selecting position 1.
  EXPECT_EQ(colour.GetValue(), 1);
  colour.SetCurrentControlWithCFString("Proof Profile");
  EXPECT_EQ(colour.ItemCount(), 2u);
  EXPECT_EQ(*colour.CopyCurrentControlValueString(), "Proof Profile");
}

TEST(PopupTest, RebuildKeepsChoiceOrFallsBack) {
  PPDXPopupControl p("*VXTray", "Tray", {}, true, false, false, Items({"T1", "T2"}), "T1", nullptr);
  p.SetKeywordSelect("T2", true);
  // T2 is also in the new list, so the earlier choice is kept and the passed default T3 is not
  // selected.
  EXPECT_TRUE(p.Rebuild("Trays", Items({"T0", "T2", "T3"}), "T3"));
  EXPECT_EQ(*p.CopyCurrentControlValueString(), "T2");
  EXPECT_EQ(p.DisplayName(), "Trays");
  EXPECT_TRUE(p.Rebuild("Trays", Items({"T4", "T5"}), "T5"));
  // T2 is missing from the new list, so the passed default T5 is selected and becomes the default
  // keyword.
  EXPECT_EQ(*p.CopyCurrentControlValueString(), "T5");
  EXPECT_STREQ(p.GetDefaultKeyword(), "T5");

  PPDXPopupControl empty("*E", "E", {}, true, false, false, Items({"X"}), nullptr, nullptr);
  // A popup built with a null default keyword refuses to rebuild and returns false.
  EXPECT_FALSE(empty.Rebuild("E", Items({"Y"}), "Y"));
}

TEST(PopupTest, LocalNameAtIndexBeyondListResets) {
  PPDXPopupControl p("*PageSize", "Page Size", {}, true, false, false, Items({"Letter", "A4"}),
                     "Letter", nullptr);
  p.SetValue(2);
  // This index counts from 0, whereas SetValue counts from 1.
  EXPECT_EQ(*p.GetKeywordLocalNameAtIndex(1), "A4 name");
  // Past the end of the list, the call returns the first item's keyword, not its local name. It
  // also resets the selection to the first item.
  EXPECT_EQ(*p.GetKeywordLocalNameAtIndex(2), "Letter");
  EXPECT_EQ(p.GetValue(), 1);
}

TEST(JobNoteTest, FlagTokens) {
  struct {
    const char* token;
    int index;
    int64_t minLength;
  } cases[] = {{"Alpha", 0, 99},      {"PopupJN", 25, 99},   {"MinLength", 22, 0},
               {"MinLength4", 22, 4}, {"MinLength12", 22, 12}, {"MinLengthx", 22, -1},
               {"MinLength1x", 22, -3}, {"MinLength123", 22, -2}, {"alpha", -1, 99},
               {"Bogus", -1, 99}};
  for (auto c : cases) {
    int64_t min = 99;
    // The returned index is -1 for any token that is not known, and matching is case-sensitive
    // ("alpha" fails). The length is written only for MinLength tokens: 0 with no digits, the
    // number for "4" or "12", and -1, -3 or -2 for "x", "1x" or "123"; for other tokens the 99
    // stays.
    EXPECT_EQ(PPDXJobNote::FlagIndex(c.token, true, &min), c.index) << c.token;
    EXPECT_EQ(min, c.minLength) << c.token;
  }
  // With false as the second argument even MinLength4 gives -1, and a null length pointer is
  // accepted.
  EXPECT_EQ(PPDXJobNote::FlagIndex("MinLength4", false, nullptr), -1);
}

TEST(JobNoteTest, FeatureCodeWithoutInvocation) {
  struct {
    const char* keyword;
    uint32_t flags;
    const char* body;
  } cases[] = {
      {"*Notes2", 0, "%%KAVCustom2: ABC\n"},
      {"*Notes1", 0, "%%KAVCustom1: ABC\n"},
      {"*Instruc", 0, "%%KAVCustom3: ABC\n"},
      {"*Notes2", kJNResume, "%%PersPassword: ABC\n"},
      {"*VXPin", kJNMember, "%%DeptPassword: ABC\n"},
      {"*VXOther", 0, "%%EmptyOption\n\n"},
  };
  for (auto c : cases) {
    // With empty code, the body comes from the keyword and flags. The Notes and Instruc keywords
    // map to the three KAVCustom lines, the resume and member flags map to the password lines, and
    // any other keyword gives "%%EmptyOption" plus an empty line. The header always carries the
    // text.
    PPDXJobNote n = Note(c.keyword, "", c.flags);
    n.SetNotes("ABC");
    EXPECT_EQ(Emit(n), std::string("%%BeginFeature: ") + c.keyword + " ABC\n" + c.body +
                           "%%EndFeature\n");
  }
  PPDXJobNote empty = Note("*Notes1", "");
  // A note without text writes no block, although a body is defined for its keyword.
  EXPECT_EQ(empty.PostScript(nullptr), 0u);  // no text, no code
}

TEST(JobNoteTest, LongTextInjectedCutHeaderFull) {
  PPDXJobNote n = Note("*VXAcct", "%%Acct: <*VXAcct>\n");
  std::string text(600, 'x');
  n.SetNotes(text.c_str());
  std::string out = Emit(n);
  // The header keeps all 600 characters, while the injected body is cut to 511.
  EXPECT_EQ(out, "%%BeginFeature: *VXAcct " + text + "\n%%Acct: " + std::string(511, 'x') +
                     "\n%%EndFeature\n");
}

TEST(JobNoteTest, DisplayIgnoresParentAndPresetsNeverClear) {
  // The false argument hides the note at display levels 0 and 1; it shows from level 2.
  PPDXJobNote hidden("*H", "H", {}, "", "init", "ISOLatin1", false, 10, 0, 0);
  EXPECT_FALSE(hidden.OkayToDisplay(0));
  EXPECT_FALSE(hidden.OkayToDisplay(1));
  EXPECT_TRUE(hidden.OkayToDisplay(2));
  PPDXJobNote shown = Note("*S", "");
  EXPECT_TRUE(shown.OkayToDisplay(0));  // no parent needed
  // With nothing set yet, CopyNotes returns the constructor's default text "init".
  EXPECT_EQ(hidden.CopyNotes(), "init");
  hidden.SetCurrentControlWithCFString("secret");
  // Without encryption a preset value is never produced in the clear.
  std::optional<std::string> preset = hidden.CopyPresetValueString();
  EXPECT_TRUE(!preset || *preset != "secret");
  hidden.ResetToDefaultValue();
  // Reset brings back the default text set at construction.
  EXPECT_STREQ(hidden.GetNotes(), "init");
}

TEST(JobNoteTest, PresetValuesAreEncrypted) {
  std::string error;
  auto keys = orlix::KeyConfig::Load(ORLIX_SAMPLES_DIR "/demo-keys.conf", &error);
  ASSERT_TRUE(keys) << error;
  // With this key configuration in scope, preset values of password notes are stored encrypted.
  orlix::ScopedKeyConfig scoped(*keys);
  PPDXJobNote note = Note("*VXDeptPassword", "");
  note.SetCurrentControlWithCFString("s3cret");
  std::optional<std::string> stored = note.CopyPresetValueString();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->find("s3cret"), std::string::npos);
  // Two copies of the same value differ, since each uses a fresh vector.
  EXPECT_NE(*stored, *note.CopyPresetValueString());  // a fresh vector each time
  PPDXJobNote other = Note("*VXDeptPassword", "");
  // Loading the stored form into another note gives back the plain text.
  other.SetPresetValueString(*stored);
  EXPECT_STREQ(other.GetNotes(), "s3cret");
  other.SetPresetValueString("not base64!");
  // Input that cannot be decoded leaves the note with no text at all.
  EXPECT_EQ(other.GetNotes(), nullptr);
  // Server-supplied colour names are stored as they are.
  PPDXJobNote colour = Note("*VXSimulation", "");
  colour.SetPresetValueString("SWOP");
  EXPECT_STREQ(colour.GetNotes(), "SWOP");
}

TEST(JobNoteTest, JapaneseNotesKeptInShiftJis) {
  // A Japanese queue's notes are Shift-JIS bytes (as its PPD gives them):
  // text set from UTF-8 is stored so, and reads back as the same UTF-8.
  orlix::PopupJobNoteState saved = orlix::PopupJobNotes();
  // The popup job-note state is shared by every note, so it is saved first and restored at the end
  // of the test.
  orlix::PopupJobNotes().japanese = true;
  // The default text is given as Shift-JIS bytes with the RKSJ encoding. CopyNotes returns it
  // converted to UTF-8.
  PPDXJobNote note("*Notes1", "Note", {}, "%%Note: <*Notes1>\n", "\x8E\xF3\x95\x74", "JIS83-RKSJ", true, 10, 0, 0);
  EXPECT_EQ(note.CopyNotes(), "\xE5\x8F\x97\xE4\xBB\x98");  // the PPD's default
  struct Case {
    const char* utf8;
    const char* stored;
  } cases[] = {
      {"\xE5\xB1\xB1\xE7\x94\xB0", "\x8E\x52\x93\x63"},  // two kanji
      {"Room 4", "Room 4"},                                    // ASCII is the same in both
  };
  for (const Case& c : cases) {
    note.SetUTF8Notes(c.utf8);
    EXPECT_STREQ(note.GetNotes(), c.stored) << c.utf8;
    EXPECT_EQ(note.CopyNotes(), c.utf8);
    note.SetCurrentControlWithCFString(c.utf8);  // the JP module's way back
    EXPECT_EQ(note.CopyCurrentControlValueString().value_or(""), c.utf8);
  }
  // A character without a Shift-JIS form (a printer emoji) becomes "?",
  // never other characters.
  note.SetUTF8Notes("\xE5\xB1\xB1\xF0\x9F\x96\xA8");
  EXPECT_EQ(note.CopyNotes(), "\xE5\xB1\xB1?");
  // Restores the shared state so that later tests see the saved settings.
  orlix::PopupJobNotes() = saved;
}

}  // namespace
