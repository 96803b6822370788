// The server-data callbacks over a bidi data text, the do-nothing and free
// callbacks, and the callback table of both modes.
#include "serverdata/jp_callbacks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "serverdata/diagnostics.h"
#include "serverdata/jp_conversation.h"
#include "serverdata/jp_module_loader.h"
#include "serverdata/jp_panel_link.h"
#include "serverdata/section_data.h"
#include "serverdata/server_data_texts.h"
#include "serverdata/shared_memory_list.h"
#include "serverdata/wide_text.h"

namespace {

using orlix::SetSharedField;
using orlix::SharedField;

// The fake module's allocator: every block is tracked so a test can tell
// that the callbacks allocated through it and that nothing is left over.
std::set<void*> g_blocks;
// The only handle FakeAlloc accepts; a callback given any other handle cannot allocate, which
// NullAllocationHandleFails relies on to see the callback fail without leaving a block behind.
void* const kHandle = reinterpret_cast<void*>(0x51);

// Answers -1 and leaves *block untouched for a foreign handle; otherwise hands out a zero-filled
// block and records it in g_blocks, so TearDown can report any block a callback or test never
// released.
int FakeAlloc(void* handle, void** block, std::size_t bytes) {
  if (handle != kHandle) return -1;
  *block = std::calloc(1, bytes);
  g_blocks.insert(*block);
  return 0;
}
// erase returns 1 only for a block FakeAlloc handed out and nobody freed yet, so a double free or
// a pointer from another allocator fails the expectation; the caller's pointer is then nulled.
int FakeFree(void** block) {
  EXPECT_EQ(g_blocks.erase(*block), 1u) << "block not from the module";
  std::free(*block);
  *block = nullptr;
  return 0;
}

// Only the allocator and free entries are filled; SetUp makes this the active module so the
// callbacks allocate through FakeAlloc.
orlix::JPModuleEntryPoints FakeModule() {
  orlix::JPModuleEntryPoints m;
  m.allocMemory = FakeAlloc;
  m.free = FakeFree;
  return m;
}

// What the module does with a list it was given.
void FreeList(SDMKeyValueList* list) {
  // A callback that failed leaves its list null, so tests can pass every output here without
  // checking.
  if (list == nullptr) return;
  for (std::uint64_t i = 0; i < list->count; ++i) {
    // Keys and values are separate module blocks, each freed before the items array and the list
    // itself, because freeing the outer block first would lose the pointers to the inner ones.
    if (list->items[i].key) FakeFree(reinterpret_cast<void**>(&list->items[i].key));
    if (list->items[i].value) FakeFree(reinterpret_cast<void**>(&list->items[i].value));
  }
  if (list->items) FakeFree(reinterpret_cast<void**>(&list->items));
  FakeFree(reinterpret_cast<void**>(&list));
}

// Copies each pair into owned wide strings so tests compare by value; expects a non-null list
// whose keys and values are all set.
std::vector<std::pair<std::wstring, std::wstring>> Pairs(const SDMKeyValueList* list) {
  std::vector<std::pair<std::wstring, std::wstring>> out;
  for (std::uint64_t i = 0; i < list->count; ++i) out.emplace_back(list->items[i].key, list->items[i].value);
  return out;
}

// Each test starts with no tracked blocks, the fake module active, a panel link installed over
// bidi_, and the shared bidi field set to "1", which the hold-queue test shows is the value that
// serves two-way data.
class CallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_blocks.clear();
    orlix::SetActiveJPModule(&module_);
    link_.block = block_.get();
    // The lambda reads bidi_ when a callback asks, not when SetUp runs, so sections a test adds
    // afterwards are seen.
    link_.bidiDataCopy = [this] { return bidi_; };
    // The link is installed for as long as this object lives; resetting it, as
    // MissingSectionsAndNoPanelAnswer4096 does, leaves the callbacks with no panel.
    installed_ = std::make_unique<orlix::ScopedJPPanelLink>(link_);
    SetSharedField(block_->bidi, sizeof block_->bidi, "1");
  }
  // The link is removed before the module is cleared, and only then is the allocation set checked,
  // so every block still listed is one a test or callback leaked.
  void TearDown() override {
    installed_.reset();
    orlix::SetActiveJPModule(nullptr);
    EXPECT_TRUE(g_blocks.empty()) << g_blocks.size() << " blocks not released";
  }

  // Converts the wide text to section bytes and writes it under key into bidi_, capturing
  // diagnostics for the duration; the ASSERT stops the test if the write is refused.
  void AddSection(const char* key, const std::wstring& text) {
    orlix::ScopedDiagnosticCapture quiet;
    std::string bytes = orlix::WideToSectionBytes(text);
    ASSERT_TRUE(fileWriteData(key, bytes.data(), bytes.size(), &bidi_));
  }

  orlix::JPModuleEntryPoints module_ = FakeModule();
  std::unique_ptr<SharedMemoryList> block_ = orlix::NewSharedMemoryList();
  std::string bidi_;
  orlix::JPPanelLink link_;
  std::unique_ptr<orlix::ScopedJPPanelLink> installed_;
};

// Each record is name@integer1@ignored@text@integer3@integer4@integer5: for Cyan the 55 is not
// used, integer2 is 100 whatever the record says, and the literal NULL becomes a null pointer
// while low is copied.
TEST_F(CallbackTest, TonerLevelsFromTheSection) {
  AddSection("TonerInfo", L"2\nCyan@80@55@NULL@1@2@3\nSchwarz Ü@15@0@low@4@5@6\n");
  SDMTonerInfoArray* toners = nullptr;
  ASSERT_EQ(sdmFuncPtrGetTonerInfo(kHandle, 0, &toners), kSDMSuccess);
  ASSERT_EQ(toners->count, 2);
  EXPECT_STREQ(toners->items[0].name, L"Cyan");
  EXPECT_EQ(toners->items[0].integer1, 80);
  EXPECT_EQ(toners->items[0].integer2, 100);  // always the scale
  EXPECT_EQ(toners->items[0].text, nullptr);
  EXPECT_EQ(toners->items[0].integer3, 1);
  // A name with a non-ASCII letter checks that the wide conversion keeps it intact.
  EXPECT_STREQ(toners->items[1].name, L"Schwarz Ü");
  EXPECT_STREQ(toners->items[1].text, L"low");
  EXPECT_EQ(toners->items[1].integer5, 6);
  // The caller owns every string and both arrays; they go back through the module's free, so
  // TearDown's leak check passes only if the callback allocated all of them with FakeAlloc.
  for (int i = 0; i < toners->count; ++i) {
    FakeFree(reinterpret_cast<void**>(&toners->items[i].name));
    if (toners->items[i].text) FakeFree(reinterpret_cast<void**>(&toners->items[i].text));
  }
  FakeFree(reinterpret_cast<void**>(&toners->items));
  FakeFree(reinterpret_cast<void**>(&toners));
}

TEST_F(CallbackTest, TraysWithMissingAndEmptyFields) {
  // Records are ':'-separated and fields '@'-separated; the first record is full, with EMPTY for
  // its third field, and the second has only two fields. Two more records follow, so four are
  // present while the header says 3.
  std::wstring trays = L"3:Tray 1@A4@EMPTY@Plain@x@y@z@w@500@480:Tray 2@Letter:";
  for (int i = 0; i < 2; ++i) trays += L"More@A5@a@b@c@d@e@f@1@2:";
  AddSection("TrayInfo", trays);
  SDMTrayInfoArray* array = nullptr;
  ASSERT_EQ(sdmFuncPtrGetTrayInfo(kHandle, 0, &array), kSDMSuccess);
  ASSERT_EQ(array->count, 3);  // at most the count
  EXPECT_STREQ(array->items[0].text[1], L"A4");
  EXPECT_STREQ(array->items[0].text[2], L"");
  EXPECT_EQ(array->items[0].integer1, 500);
  EXPECT_EQ(array->items[0].integer2, 480);
  // A field missing from a short record becomes N/A for text and 0 for numbers, instead of being
  // left unset.
  EXPECT_STREQ(array->items[1].text[2], L"N/A");
  EXPECT_EQ(array->items[1].integer1, 0);
  for (int i = 0; i < array->count; ++i) {
    // Every text slot is freed, even for the short record, so each slot must hold a module block.
    for (wchar_t*& t : array->items[i].text) FakeFree(reinterpret_cast<void**>(&t));
  }
  FakeFree(reinterpret_cast<void**>(&array->items));
  FakeFree(reinterpret_cast<void**>(&array));
}

// All 25 records are present and announced, yet the array is cut at 20.
TEST_F(CallbackTest, AtMostTwentyTrays) {
  std::wstring trays = L"25:";
  for (int i = 0; i < 25; ++i) trays += L"T" + std::to_wstring(i) + L"@A4@a@b@c@d@e@f@1@2:";
  AddSection("TrayInfo", trays);
  SDMTrayInfoArray* array = nullptr;
  ASSERT_EQ(sdmFuncPtrGetTrayInfo(kHandle, 0, &array), kSDMSuccess);
  EXPECT_EQ(array->count, 20);
  for (int i = 0; i < array->count; ++i) {
    for (wchar_t*& t : array->items[i].text) FakeFree(reinterpret_cast<void**>(&t));
  }
  FakeFree(reinterpret_cast<void**>(&array->items));
  FakeFree(reinterpret_cast<void**>(&array));
}

// Three kinds of absence: no section at all, a section under a different key, and, after the link
// is dropped, a section that exists in bidi_ but cannot be reached. Every output stays null on
// failure.
TEST_F(CallbackTest, MissingSectionsAndNoPanelAnswer4096) {
  SDMTonerInfoArray* toners = nullptr;
  SDMKeyValueList* list = nullptr;
  wchar_t* text = nullptr;
  EXPECT_EQ(sdmFuncPtrGetTonerInfo(kHandle, 0, &toners), kSDMFailure);
  AddSection("Other", L"1\n");
  EXPECT_EQ(sdmFuncPtrGetServerInfoAll(kHandle, &list), kSDMFailure);
  EXPECT_EQ(sdmFuncPtrGetServerData(kHandle, &text), kSDMFailure);
  installed_.reset();  // no panel: every section is missing
  // Written after the link is gone, so its presence shows the failure comes from the missing
  // panel, not from missing data.
  AddSection("ServerInfo", L"S1:ServerName\n");
  EXPECT_EQ(sdmFuncPtrGetServerInfoAll(kHandle, &list), kSDMFailure);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(toners, nullptr);
  EXPECT_EQ(text, nullptr);
}

// Found by fuzzing (fuzz/corpus/server_data_callbacks/regress-empty-section):
// an empty section reads as bytes without a block, which must not reach
// memcpy (undefined behaviour; the sanitizer build reports it).
TEST_F(CallbackTest, EmptySectionsAnswer4096) {
  EXPECT_EQ(orlix::SectionBytesToWide(std::string_view()), L"");
  // All four sections exist but hold no bytes, which the callbacks must treat as missing rather
  // than copy from.
  for (const char* key : {"QueuePropList", "ListLockedKeys", "ServerInfo", "TonerInfo"}) AddSection(key, L"");
  SDMKeyValueList *list = nullptr, *locked = nullptr;
  EXPECT_EQ(sdmFuncPtrGetHoldQueueAttributes(kHandle, &list, &locked), kSDMFailure);
  SDMTonerInfoArray* toners = nullptr;
  EXPECT_EQ(sdmFuncPtrGetTonerInfo(kHandle, 0, &toners), kSDMFailure);
  EXPECT_EQ(toners, nullptr);
  SDMKeyValueList* facts = nullptr;
  // The status is not checked here; either no list or an empty one is accepted.
  sdmFuncPtrGetServerInfoAll(kHandle, &facts);
  if (facts != nullptr) {
    EXPECT_EQ(facts->count, 0u);
  }
  for (SDMKeyValueList* out : {list, locked, facts}) FreeList(out);
}

TEST_F(CallbackTest, ServerFactsAreValueColonKeyLines) {
  // Lines are value:key, so the pair comes out reversed as (key, value). The blank line is not
  // counted; the 30 counted lines are the two named ones, the one without a colon, and K0 to K26,
  // giving 2 + 27 = 29 pairs.
  std::wstring facts = L"S1:ServerName\n4.1:ServerVersion\n\nno colon\n";
  for (int i = 0; i < 40; ++i) facts += L"v:K" + std::to_wstring(i) + L"\n";
  AddSection("ServerInfo", facts);
  SDMKeyValueList* list = nullptr;
  ASSERT_EQ(sdmFuncPtrGetServerInfoAll(kHandle, &list), kSDMSuccess);
  auto pairs = Pairs(list);
  ASSERT_GE(pairs.size(), 2u);
  EXPECT_EQ(pairs[0], std::make_pair(std::wstring(L"ServerName"), std::wstring(L"S1")));
  EXPECT_EQ(pairs[1], std::make_pair(std::wstring(L"ServerVersion"), std::wstring(L"4.1")));
  EXPECT_EQ(pairs.size(), 29u);  // 30 lines taken, the one without a colon gives nothing
  FreeList(list);
}

TEST_F(CallbackTest, ServerFeaturesAreKeyEqualsValueLines) {
  // Each line is split at its first '=', so Staple keeps no=really as its whole value.
  AddSection("ServerFeatureSupport", L"Duplex=yes\nStaple=no=really\n");
  SDMKeyValueList* list = nullptr;
  ASSERT_EQ(sdmFuncPtrGetServerFeaturesAll(kHandle, &list), kSDMSuccess);
  auto pairs = Pairs(list);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[1].second, L"no=really");
  FreeList(list);
}

// After the count come alternating key and value lines. The callback fills values only for the
// caller's keys found in the section, turning EMPTYSTRING into an empty string; Other is absent,
// so its caller-owned value pointer is left as it was.
TEST_F(CallbackTest, PpdDefaultsFillTheCallersValues) {
  AddSection("PpdDefaults", L"2\nVXDuplex\nDuplexNoTumble\nNotes1\nEMPTYSTRING\n");
  std::wstring k1 = L"VXDuplex", k2 = L"Notes1", k3 = L"Other";
  wchar_t v3[] = L"keep";
  SDMKeyValue items[] = {{k1.data(), nullptr}, {k2.data(), nullptr}, {k3.data(), v3}};
  SDMKeyValueList list{3, items};
  ASSERT_EQ(sdmGetPPDDefaults(kHandle, 3, &list), kSDMSuccess);
  EXPECT_STREQ(items[0].value, L"DuplexNoTumble");
  EXPECT_STREQ(items[1].value, L"");
  EXPECT_EQ(items[2].value, v3);
  // Only the two values the callback filled are module blocks; v3 belongs to the test.
  FakeFree(reinterpret_cast<void**>(&items[0].value));
  FakeFree(reinterpret_cast<void**>(&items[1].value));
}

TEST_F(CallbackTest, CountHeadedTextWithCountZeroFails) {
  // A count of zero fails even though a matching pair follows it, and the caller's value stays
  // null.
  AddSection("PpdDefaults", L"0\nVXDuplex\nDuplexNoTumble\n");
  std::wstring k1 = L"VXDuplex";
  SDMKeyValue items[] = {{k1.data(), nullptr}};
  SDMKeyValueList list{1, items};
  EXPECT_EQ(sdmGetPPDDefaults(kHandle, 1, &list), kSDMFailure);
  EXPECT_EQ(items[0].value, nullptr);
}

TEST_F(CallbackTest, HoldQueueAndColourDefaultsServeOnlyInTwoWayMode) {
  AddSection("QueuePropList", L"1\nQueue\nHold\n");
  // EMPTYSTRING as a value comes out as an empty string, as it does in the PPD defaults.
  AddSection("ListLockedKeys", L"1\nVXDuplex\nEMPTYSTRING\n");
  AddSection("ColorDefaultList", L"1\nVXOutProfile\nsRGB\n");
  SDMKeyValueList* a = nullptr;
  SDMKeyValueList* b = nullptr;
  ASSERT_EQ(sdmFuncPtrGetHoldQueueAttributes(kHandle, &a, &b), kSDMSuccess);
  EXPECT_EQ(Pairs(a)[0].second, L"Hold");
  EXPECT_EQ(Pairs(b)[0].second, L"");
  FreeList(a);
  FreeList(b);
  SDMKeyValueList* c = nullptr;
  ASSERT_EQ(sdmFuncPtrGetColorKeysFactoryDefaultValues(kHandle, 0, &c), kSDMSuccess);
  EXPECT_EQ(Pairs(c)[0].second, L"sRGB");
  FreeList(c);

  // With the bidi field at 0, empty or 2, both callbacks answer success but hand back no list, so
  // the caller has nothing to free.
  for (const char* field : {"0", "", "2"}) {
    SetSharedField(block_->bidi, sizeof block_->bidi, field);
    a = b = c = nullptr;
    EXPECT_EQ(sdmFuncPtrGetHoldQueueAttributes(kHandle, &a, &b), kSDMSuccess);
    EXPECT_EQ(sdmFuncPtrGetColorKeysFactoryDefaultValues(kHandle, 0, &c), kSDMSuccess);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(c, nullptr);
  }
}

// QueuePropList alone is not enough: without ListLockedKeys the call fails and neither output is
// set, so there is no half result to free.
TEST_F(CallbackTest, HoldQueueNeedsBothSections) {
  AddSection("QueuePropList", L"1\nQueue\nHold\n");
  SDMKeyValueList* a = nullptr;
  SDMKeyValueList* b = nullptr;
  EXPECT_EQ(sdmFuncPtrGetHoldQueueAttributes(kHandle, &a, &b), kSDMFailure);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
}

// One lookup case: the key asked for, the status expected, and the value expected, or null when
// none should be returned.
struct ValueCase {
  const wchar_t* key;
  int status;
  const wchar_t* value;
};

TEST_F(CallbackTest, ServerValueLookup) {
  // Stored byte by byte: the low 8 bits of each character are UTF-8.
  std::string utf8 = "Color\nCMYK\nLongValue\n0123456789abc\nStadt\nZ\xC3\xBCrich\nLast\n";
  // Widening each char may sign-extend bytes such as 0xC3 on platforms with signed char; masking
  // with 0xFF restores the byte value so the section holds the UTF-8 bytes as written.
  std::wstring dict(utf8.begin(), utf8.end());
  for (wchar_t& c : dict) c &= 0xFF;
  AddSection("ServerValFrmDict", dict);
  AddSection("ServerValFrmDictspdmapen", L"true");
  // The dictionary alternates key and value lines. LongValue shows a value cut to its first ten
  // characters, Stadt a UTF-8 value decoded to ü, and Last a key with no value line after it.
  // SPD_MAPPING_ENABLE is answered from its own section.
  const ValueCase cases[] = {
      {L"Color", kSDMSuccess, L"CMYK"},
      {L"LongValue", kSDMSuccess, L"0123456789"},
      {L"Stadt", kSDMSuccess, L"Zürich"},
      {L"Last", kSDMFailure, nullptr},
      {L"Absent", kSDMFailure, nullptr},
      {L"SPD_MAPPING_ENABLE", kSDMSuccess, L"true"},
      {L"TL1_NO_RECORD", kSDMFailure, nullptr},
      {nullptr, kSDMFailure, nullptr},
  };
  for (const ValueCase& c : cases) {
    // A null key gets the label "null" so the trace never converts a null pointer.
    SCOPED_TRACE(c.key ? orlix::WideToUtf8(c.key) : "null");
    wchar_t* value = nullptr;
    EXPECT_EQ(sdmFuncPtrGetServerValueFromDict(kHandle, 0, &value, c.key), c.status);
    if (c.value == nullptr) {
      EXPECT_EQ(value, nullptr);
      continue;
    }
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, c.value);
    FakeFree(reinterpret_cast<void**>(&value));
  }
}

TEST_F(CallbackTest, PresetNamesAndData) {
  // The count is 2, so Ignored, the third name, is never listed.
  AddSection("PresetsList", L"2\nBrochure\nDraft\nIgnored\n");
  // Each preset name is followed by groups headed Name=N and N key=value lines; Brochure has a JP
  // group of 2 and an impose group of 1.
  AddSection("PresetsData",
             L"Draft\nJPKeyValues=1\nVXDuplex=None\n"
             L"Brochure\nJPKeyValues=2\nVXDuplex=DuplexNoTumble\nVXStaple=\n"
             L"ImposeKeyValues=1\nSignature=4\n"
             L"PresetKeyValues=3\nPresetType=Server\n");  // short: dropped
  wchar_t** names = nullptr;
  std::int32_t count = 0;
  ASSERT_EQ(sdmFuncPtrGetServerPresetNamesList(kHandle, &names, &count, 0), kSDMSuccess);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(names[0], L"Brochure");
  EXPECT_STREQ(names[1], L"Draft");
  for (int i = 0; i < count; ++i) std::free(names[i]);  // the plug-in's own allocator
  std::free(names);

  SDMKeyValueList* jp = nullptr;
  SDMKeyValueList* impose = nullptr;
  SDMKeyValueList* preset = nullptr;
  ASSERT_EQ(sdmFuncPtrGetServerPresetDataByName(kHandle, L"Brochure", &jp, &impose, &preset), kSDMSuccess);
  ASSERT_NE(jp, nullptr);
  ASSERT_NE(impose, nullptr);
  // Brochure's preset group announces 3 pairs but has only one line, so it is not returned at all.
  EXPECT_EQ(preset, nullptr);
  EXPECT_EQ(Pairs(jp)[0].second, L"DuplexNoTumble");
  EXPECT_EQ(Pairs(jp)[1].second, L"");
  EXPECT_EQ(Pairs(impose)[0], std::make_pair(std::wstring(L"Signature"), std::wstring(L"4")));
  FreeList(jp);
  FreeList(impose);
  jp = impose = preset = nullptr;
  ASSERT_EQ(sdmFuncPtrGetServerPresetDataByName(kHandle, L"Draft", &jp, &impose, &preset), kSDMSuccess);
  EXPECT_EQ(Pairs(jp)[0].second, L"None");
  EXPECT_EQ(impose, nullptr);  // Brochure's groups are not Draft's
  FreeList(jp);
  jp = nullptr;
  // An unknown name fails; jp was reset first so the test can reuse it.
  EXPECT_EQ(sdmFuncPtrGetServerPresetDataByName(kHandle, L"Unknown", &jp, &impose, &preset), kSDMFailure);
}

TEST_F(CallbackTest, HelpStringsKeepEmptyStrings) {
  // The empty second line is one of the three strings, unlike ServerInfo, where blank lines are
  // skipped.
  AddSection("CDIHelpStrings", L"3\nFirst\n\nThird\n");
  wchar_t** strings = nullptr;
  std::int32_t count = 0;
  // The two middle arguments are passed as null and the call still succeeds.
  ASSERT_EQ(sdmFuncPtrGetLoclHelpStrings(kHandle, 0, nullptr, nullptr, &strings, &count), kSDMSuccess);
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(strings[1], L"");
  EXPECT_STREQ(strings[2], L"Third");
  for (int i = 0; i < count; ++i) FakeFree(reinterpret_cast<void**>(&strings[i]));
  FakeFree(reinterpret_cast<void**>(&strings));
}

TEST_F(CallbackTest, DeviceLinkProfilesAndWholeTextSections) {
  // A key with nothing after '=' pairs with an empty value.
  AddSection("DeviceLinkProfilesList", L"2\nsRGB=Coated\nAdobe=\n");
  AddSection("BidiData", L"<?xml?><SMDData/>");
  AddSection("Chromata", L"chromata text");
  SDMKeyValueList* list = nullptr;
  ASSERT_EQ(sdmFuncPtrGetAllDeviceLinkProfiles(kHandle, 0, &list), kSDMSuccess);
  EXPECT_EQ(Pairs(list)[1], std::make_pair(std::wstring(L"Adobe"), std::wstring()));
  FreeList(list);
  wchar_t* text = nullptr;
  ASSERT_EQ(sdmFuncPtrGetServerData(kHandle, &text), kSDMSuccess);
  EXPECT_STREQ(text, L"<?xml?><SMDData/>");
  FakeFree(reinterpret_cast<void**>(&text));
  // text can be reused because FakeFree nulled it after the server data was released.
  ASSERT_EQ(sdmUpdateChromataOptions(kHandle, 0, &text), kSDMSuccess);
  EXPECT_STREQ(text, L"chromata text");
  FakeFree(reinterpret_cast<void**>(&text));
}

// The module reads the PPD the description names: the copy of this panel
// (the shared block's), whoever asked for the fetch that wrote the section,
// and escaped so that no name ends the attribute.
TEST_F(CallbackTest, DescriptionNamesThisPanelsPPDCopy) {
  // One case: the location in the shared block, the location the fetched section's description
  // names, and the attribute text the module is expected to read.
  struct Case {
    const char* block;          // the shared block's PPD location
    const wchar_t* inSection;   // what the fetch's description named
    const wchar_t* handed;      // the attribute's text handed to the module
  } const cases[] = {
      {"/run/user/1000/orlixpde-print-Ab12/kavcopy.ppd", L"/tmp/orlixpde-gone/kavcopy.ppd",
       L"/run/user/1000/orlixpde-print-Ab12/kavcopy.ppd"},
      {"/home/a \"&\" b/kavcopy.ppd", L"/tmp/x.ppd", L"/home/a &quot;&amp;&quot; b/kavcopy.ppd"},
      {"", L"/tmp/kept.ppd", L"/tmp/kept.ppd"},  // no copy of ours: the section's stays
  };
  for (const Case& c : cases) {
    // Cleared so that each case's BidiData section is the only one present.
    bidi_.clear();
    AddSection("BidiData", orlix::FormatBidiDataHeader(L"en", c.inSection, L"srv") + L" <Device/></SMDData>");
    SetSharedField(block_->ppdLocation, sizeof block_->ppdLocation, c.block);
    wchar_t* text = nullptr;
    ASSERT_EQ(sdmFuncPtrGetServerData(kHandle, &text), kSDMSuccess);
    const std::wstring doc = text;
    FakeFree(reinterpret_cast<void**>(&text));
    // The location comes from the shared block whenever it is set, with quote and ampersand turned
    // into XML entities; with an empty block field the section's own location is kept.
    EXPECT_NE(doc.find(std::wstring(L"ppdLocation0=\"") + c.handed + L"\""), std::wstring::npos) << c.block;
    EXPECT_NE(doc.find(L"server=\"srv\""), std::wstring::npos) << c.block;
    EXPECT_NE(doc.find(L"<Device/></SMDData>"), std::wstring::npos) << c.block;
    // Without two-way the description is built from the block, escaped too.
    if (*c.block == '\0') continue;
    ASSERT_EQ(sdmFuncPtrGetServerDataNonBidi(kHandle, &text), kSDMSuccess);
    EXPECT_NE(std::wstring(text).find(std::wstring(L"ppdLocation0=\"") + c.handed + L"\""), std::wstring::npos)
        << c.block;
    // The document built without two-way goes back through its own free callback, not FakeFree.
    void* block = text;
    sdmFuncPtrFreeNonBidi(&block);
  }
}

// With a null handle FakeAlloc refuses, so the callback fails, sets no list and leaves no tracked
// block.
TEST_F(CallbackTest, NullAllocationHandleFails) {
  AddSection("ServerInfo", L"S1:ServerName\n");
  SDMKeyValueList* list = nullptr;
  EXPECT_EQ(sdmFuncPtrGetServerInfoAll(nullptr, &list), kSDMFailure);
  EXPECT_EQ(list, nullptr);
}

TEST_F(CallbackTest, DriverVersionAndDescriptionComeFromTheSharedBlock) {
  SetSharedField(block_->pluginVersion, sizeof block_->pluginVersion, "2.1.0");
  SetSharedField(block_->ppdVersion, sizeof block_->ppdVersion, "4.5");
  SetSharedField(block_->ppdLocation, sizeof block_->ppdLocation, "/tmp/kavcopy.ppd");
  // The count is 3 while only entry 2 is filled; installedOptions then names 2 and 99, and the
  // expected document shows a single InstalledOptions element, the one for entry 2.
  SetSharedField(block_->count, sizeof block_->count, "3");
  SetSharedField(block_->keys[2], kSharedKeyBytes, "VXTray3");
  SetSharedField(block_->values[2], kSharedValueBytes, "Installed");
  SetSharedField(block_->installedOptions, sizeof block_->installedOptions, "2,99,");
  std::strcpy(gServerLanguage, "de");
  struct {
    int which;
    const wchar_t* text;
  } const versions[] = {{1, L"2.1.0"}, {0, L"4.5"}, {7, L""}};
  for (const auto& v : versions) {
    wchar_t* text = nullptr;
    EXPECT_EQ(sdmFuncPtrGetDriverVersion(kHandle, v.which, &text), kSDMSuccess);
    EXPECT_STREQ(text, v.text);
    // Freed with std::free rather than FakeFree; the leak check in TearDown shows these strings do
    // not come from the module's allocator.
    std::free(text);
  }
  wchar_t* doc = nullptr;
  ASSERT_EQ(sdmFuncPtrGetServerDataNonBidi(kHandle, &doc), kSDMSuccess);
  // The locale comes from gServerLanguage, the location from the block, and the device name and ID
  // are fixed empty and 0.
  EXPECT_STREQ(doc,
               L"<?xml version=\"1.0\" encoding=\"UTF8\"?>\n<SMDData>\n <Configuration locale=\"de\" "
               L"encoding=\"UTF8\" ppdLocation0=\"/tmp/kavcopy.ppd\" ControlScope=\"Driver\"  /> \n"
               L" <Device deviceName=\"\" deviceID=\"0\"> \n  <InstallableOptions>\n"
               L"   <InstalledOptions key=\"VXTray3\" value=\"Installed\"/>\n  </InstallableOptions>\n"
               L" </Device> \n</SMDData>");
  void* block = doc;
  EXPECT_EQ(sdmFuncPtrFreeNonBidi(&block), kSDMSuccess);
}

TEST_F(CallbackTest, FreeCallbacks) {
  // A null pointer to the pointer and a pointer to null are both refused as null arguments, while
  // a module block is freed and the caller's pointer nulled; FakeFree's own check shows the block
  // went through the module's free.
  EXPECT_EQ(sdmFuncPtrFree(nullptr), kSDMNullArgument);
  void* none = nullptr;
  EXPECT_EQ(sdmFuncPtrFree(&none), kSDMNullArgument);
  void* block = nullptr;
  FakeAlloc(kHandle, &block, 8);
  EXPECT_EQ(sdmFuncPtrFree(&block), kSDMSuccess);
  EXPECT_EQ(block, nullptr);
  // The non-two-way free refuses the same null inputs but answers plain failure instead.
  EXPECT_EQ(sdmFuncPtrFreeNonBidi(nullptr), kSDMFailure);
  EXPECT_EQ(sdmFuncPtrFreeNonBidi(&none), kSDMFailure);
}

// These callbacks ignore their arguments, so null everywhere is fine; most answer 0, and some
// answer failure.
TEST(DoNothingCallbacks, AnswerTheirFixedStatus) {
  EXPECT_EQ(pUpdateOutsidePPDOptions(nullptr, nullptr, 0, nullptr), 0);
  EXPECT_EQ(pGetFontList(nullptr, 0), 0);
  EXPECT_EQ(pGetFonts(nullptr, nullptr), 0);
  EXPECT_EQ(pGetDeviceLinkProfile(nullptr, 0, nullptr, nullptr, nullptr), kSDMFailure);
  EXPECT_EQ(pGetServerFeatureValue(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(pGetPreviewPageThumbnailPNG(nullptr, 0, 0, nullptr, nullptr), 0);
  EXPECT_EQ(pGetPreviewPagesCount(nullptr, 0, nullptr), 0);
  EXPECT_EQ(pPerformJobAction(nullptr, 0, 0, 0), 0);
  EXPECT_EQ(pUpdateChromataOptions(nullptr, 0, nullptr), 0);
  EXPECT_EQ(pGetCalibration(nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(pGetCalibrationEx(nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(pGetNonOrlixCalibrationInfo(nullptr, nullptr), 0);
  EXPECT_EQ(sdmGetPreviewPagesCount(nullptr, 0, nullptr), kSDMFailure);
  EXPECT_EQ(sdmFuncPtrGetCalibration(nullptr, nullptr, nullptr, nullptr), kSDMFailure);
  EXPECT_EQ(sdmFuncPtrUpdateTrellisMasters(nullptr), kSDMFailure);
  EXPECT_EQ(sdmFuncPtrGetCalibrationEx(nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr), 0);
}

// Which slots are filled, in each mode.
TEST(FunctionTable, SlotsOfBothModes) {
  // Slots 0 and 1 hold integers, not functions, stored in pointer slots and compared as intptr_t;
  // only slot 1 differs between the modes.
  void* bidi[kJPFunctionTableSlots];
  void* plain[kJPFunctionTableSlots];
  orlix::BuildJPFunctionTable(bidi, true);
  orlix::BuildJPFunctionTable(plain, false);
  // Turns a function pointer into the void* the table stores, so slots can be compared with the
  // expected function.
  auto fn = [](auto f) { return reinterpret_cast<void*>(f); };
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(bidi[0]), 19);
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(bidi[1]), 1);
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(plain[0]), 19);
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(plain[1]), 0);
  const std::set<int> bidiSlots{4, 5, 14, 19, 22, 23, 25, 26, 41, 43, 45, 46, 47, 51, 53, 55, 56, 57, 62, 63};
  const std::set<int> plainSlots{4, 6, 8, 9, 10, 12, 13, 14, 15, 19, 26, 41, 45, 51, 54, 56, 57, 62, 63};
  // From slot 2 on, a slot is filled exactly when its set lists it, so a stray or missing entry
  // fails with its slot number.
  for (int slot = 2; slot < kJPFunctionTableSlots; ++slot) {
    EXPECT_EQ(bidi[slot] != nullptr, bidiSlots.count(slot) == 1) << "two-way slot " << slot;
    EXPECT_EQ(plain[slot] != nullptr, plainSlots.count(slot) == 1) << "plain slot " << slot;
  }
  EXPECT_EQ(bidi[4], fn(&sdmFuncPtrGetServerData));
  EXPECT_EQ(plain[4], fn(&sdmFuncPtrGetServerDataNonBidi));
  EXPECT_EQ(bidi[19], fn(&sdmFuncPtrFree));
  EXPECT_EQ(plain[19], fn(&sdmFuncPtrFreeNonBidi));
  EXPECT_EQ(bidi[23], fn(&sdmFuncPtrGetTonerInfo));
  EXPECT_EQ(plain[26], fn(&pUpdateChromataOptions));
  // Slots 45 and 63 hold the same function in both modes, while 4 and 19 each hold a mode-specific
  // one.
  EXPECT_EQ(bidi[45], plain[45]);
  EXPECT_EQ(bidi[63], plain[63]);
}

// A preferred-language tag and the server code it must map to.
struct LanguageCase {
  const char* tag;
  const char* code;
};

TEST(LocaleCode, PreferredLanguageToServerCode) {
  // Some codes keep a region (ko_KR, cs_CZ); Chinese picks the code by script, so zh-TW with no
  // script falls to en. Case is ignored in FR-fr, and unknown or empty tags give en.
  const LanguageCase cases[] = {
      {"en-US", "en"},       {"de-CH", "de"},        {"ko", "ko_KR"},       {"zh-Hant-TW", "zh_TW"},
      {"zh-Hans", "zh_CN"},  {"zh-TW", "en"},        {"pt-PT", "pt"},       {"pt-BR", "pt"},
      {"nb-NO", "no"},       {"ca-ES", "es"},        {"wa", "fr"},          {"cs", "cs_CZ"},
      {"xx", "en"},          {"", "en"},             {"FR-fr", "fr"},
  };
  for (const LanguageCase& c : cases) EXPECT_EQ(LocaleCodeForLanguage(c.tag), c.code) << c.tag;
}

TEST(LocaleCode, LocaleNamesBecomeTags) {
  struct {
    const char* lang;
    const char* tag;
    const char* code;
  } const cases[] = {{"de_CH.UTF-8", "de-CH", "de"},
                     {"zh_TW.UTF-8", "zh-Hant-TW", "zh_TW"},
                     {"zh_CN.UTF-8", "zh-Hans-CN", "zh_CN"},
                     {"C", "en", "en"},
                     {"sr_RS@latin", "sr-RS", "en"}};
  // Copied into strings at once because later setenv and unsetenv calls may invalidate the
  // pointers getenv returned.
  const char* saved[] = {std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                         std::getenv("LANG")};
  std::string keep[4];
  for (int i = 0; i < 4; ++i) keep[i] = saved[i] ? saved[i] : "";
  // With these three unset, LANG alone decides the language in the loop.
  unsetenv("LANGUAGE");
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  for (const auto& c : cases) {
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(PreferredLanguageTag(), c.tag) << c.lang;
    getCurrentLocaleCode();
    EXPECT_STREQ(gServerLanguage, c.code) << c.lang;
  }
  // LANGUAGE is set while LANG still holds the last case's locale, and ko_KR from its first entry
  // wins.
  setenv("LANGUAGE", "ko_KR:en", 1);
  getCurrentLocaleCode();
  EXPECT_STREQ(gServerLanguage, "ko_KR");
  const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  // Each variable is restored only if it was set before, and unset otherwise, so the test leaves
  // the environment as it found it.
  for (int i = 0; i < 4; ++i) {
    if (saved[i]) setenv(names[i], keep[i].c_str(), 1);
    else unsetenv(names[i]);
  }
}

}  // namespace
