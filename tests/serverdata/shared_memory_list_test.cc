// The shared settings block: layout, conversions, byte-order-mark swap,
// preset check, watermarks, and the key/value line reader.
#include "serverdata/shared_memory_list.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "serverdata/diagnostics.h"
#include "serverdata/sdm_key_value_lines.h"
#include "serverdata/sdm_status.h"
#include "serverdata/wide_text.h"

namespace {

using orlix::SetSharedField;
using orlix::SharedField;

using orlix::SdmListPtr;

// A heap list of the given pairs.
SdmListPtr MakeList(const std::vector<std::pair<std::wstring, std::wstring>>& pairs) {
  // Builds one "key=value" line per pair, kept alive in lines while the parser reads the pointers.
  // A key holding '=' would be split at that '=' instead.
  std::vector<std::wstring> lines;
  for (const auto& [k, v] : pairs) lines.push_back(k + L"=" + v);
  std::vector<const wchar_t*> pointers;
  for (const auto& l : lines) pointers.push_back(l.c_str());
  SDMKeyValueList* list = nullptr;
  EXPECT_EQ(SDMAllocKeyValueListFromKeyValueSetWChar(pointers.data(), orlix::HeapSdmAllocator(),
                                                     pointers.size(), &list),
            kSDMSuccess);
  return SdmListPtr(list);
}

class SharedBlockTest : public ::testing::Test {
 protected:
  // The exchange is reset before and after every test, because the preset tests show state that
  // carries from one conversion to the next.
  void SetUp() override { orlix::ResetSharedMemoryExchange(); }
  void TearDown() override { orlix::ResetSharedMemoryExchange(); }

  SdmListPtr ToList() {
    SDMKeyValueList* list = nullptr;
    EXPECT_EQ(Create_SDMList_From_SharedMemoryList(&list, block.get()), kSDMSuccess);
    return SdmListPtr(list);
  }

  std::unique_ptr<SharedMemoryList> block = orlix::NewSharedMemoryList();
};

// These offsets and the total size must match the bytes the panel writes into the block; changing
// any field's size or order moves every later offset.
TEST(SharedMemoryListLayout, FieldOffsetsMatchTheBlockThePanelWrites) {
  EXPECT_EQ(offsetof(SharedMemoryList, values), 192000u);
  EXPECT_EQ(offsetof(SharedMemoryList, count), 2292000u);
  EXPECT_EQ(offsetof(SharedMemoryList, watermarkIds), 2292005u);
  EXPECT_EQ(offsetof(SharedMemoryList, watermarkNames), 2292065u);
  EXPECT_EQ(offsetof(SharedMemoryList, watermarkCount), 2297185u);
  EXPECT_EQ(offsetof(SharedMemoryList, result), 2297188u);
  EXPECT_EQ(offsetof(SharedMemoryList, bidi), 2297192u);
  EXPECT_EQ(offsetof(SharedMemoryList, ppdLocation), 2297194u);
  EXPECT_EQ(offsetof(SharedMemoryList, ppdVersion), 2297967u);
  EXPECT_EQ(sizeof(SharedMemoryList), 2298426u);
}

TEST_F(SharedBlockTest, RoundTripKeepsNonAsciiText) {
  auto list = MakeList({{L"VXDuplex", L"DuplexNoTumble"}, {L"Notes1", L"Grüße 東京"}});
  ASSERT_TRUE(Create_SharedMemoryList_From_SDMList(block.get(), list.get()));
  // The count is stored as text, and the values as UTF-8.
  EXPECT_STREQ(block->count, "2");
  EXPECT_STREQ(block->values[1], "Grüße 東京");
  auto back = ToList();
  ASSERT_EQ(back->count, 2u);
  EXPECT_STREQ(back->items[1].key, L"Notes1");
  EXPECT_STREQ(back->items[1].value, L"Grüße 東京");
}

// Of 3001 pairs only the first 3000 are kept, the last being K2999; reading the block back also
// gives 3000.
TEST_F(SharedBlockTest, StoresAtMost3000Items) {
  std::vector<std::pair<std::wstring, std::wstring>> pairs;
  for (int i = 0; i < 3001; ++i) pairs.push_back({L"K" + std::to_wstring(i), L"v"});
  auto list = MakeList(pairs);
  ASSERT_TRUE(Create_SharedMemoryList_From_SDMList(block.get(), list.get()));
  EXPECT_STREQ(block->count, "3000");
  EXPECT_STREQ(block->keys[2999], "K2999");
  EXPECT_EQ(ToList()->count, 3000u);
}

TEST_F(SharedBlockTest, LongTextsAreCutAtACharacterBoundary) {
  std::wstring longValue(699, L'a');
  // 699 one-byte characters and a two-byte é: the é would need bytes 700 and 701, so the value
  // stops after the 699 'a's instead of keeping half of it. The 70-character key is cut to 63
  // bytes.
  longValue += L"é";  // two bytes: would end at byte 701
  std::wstring longKey(70, L'k');
  auto list = MakeList({{longKey, longValue}});
  ASSERT_TRUE(Create_SharedMemoryList_From_SDMList(block.get(), list.get()));
  EXPECT_EQ(std::string(block->keys[0]).size(), 63u);
  EXPECT_EQ(std::string(block->values[0]), std::string(699, 'a'));
}

TEST_F(SharedBlockTest, ByteOrderMarkTravelsAsHexTextAndComesBack) {
  // In Notes1 the mark leads, so every mark in that value becomes the text EFBBBF. In Notes2 it
  // does not lead, so its raw bytes stay.
  auto list = MakeList({{L"Notes1", L"\uFEFFabc\uFEFFx"}, {L"Notes2", L"a\uFEFF"}});
  ASSERT_TRUE(Create_SharedMemoryList_From_SDMList(block.get(), list.get()));
  EXPECT_STREQ(block->values[0], "EFBBBFabcEFBBBFx");
  EXPECT_STREQ(block->values[1], "a\xEF\xBB\xBF");  // not leading: untouched

  // The second value is overwritten with "xEFBBBF": hex text that does not start the value must
  // come back as literal text.
  SetSharedField(block->values[1], kSharedValueBytes, "xEFBBBF");  // not leading: stays text
  auto back = ToList();
  EXPECT_STREQ(back->items[0].value, L"\uFEFFabc\uFEFFx");
  // Turning the hex back into bytes also rewrites the block itself, not only the returned list.
  EXPECT_STREQ(block->values[0], "\xEF\xBB\xBF" "abc\xEF\xBB\xBF" "x");  // swapped in the block too
  EXPECT_STREQ(back->items[1].value, L"xEFBBBF");
}

TEST_F(SharedBlockTest, HexMarkThenAbcReachesTheModuleAsMarkBytesThenAbc) {
  // The block is filled by hand, field by field, without a preceding conversion from a list.
  SetSharedField(block->count, sizeof block->count, "1");
  SetSharedField(block->keys[0], kSharedKeyBytes, "Notes1");
  SetSharedField(block->values[0], kSharedValueBytes, "EFBBBFabc");
  EXPECT_STREQ(ToList()->items[0].value, L"\uFEFFabc");
}

TEST_F(SharedBlockTest, PresetNameIsEmptiedWhenTheUserChangedAServerPreset) {
  // PresetName comes from the module along with one setting. When a setting in the block then
  // differs, the returned list must carry an empty PresetName.
  auto fromModule = MakeList({{L"PresetName", L"Brochure"}, {L"VXDuplex", L"DuplexNoTumble"}});
  ASSERT_TRUE(Create_SharedMemoryList_From_SDMList(block.get(), fromModule.get()));
  SetSharedField(block->values[1], kSharedValueBytes, "None");  // the user changes a setting
  auto back = ToList();
  EXPECT_STREQ(back->items[0].value, L"");
  // The flags are cleared: the next conversion keeps the name.
  SetSharedField(block->values[0], kSharedValueBytes, "Brochure");
  EXPECT_STREQ(ToList()->items[0].value, L"Brochure");
}

TEST_F(SharedBlockTest, PresetNameStaysWhenNothingChanged) {
  auto fromModule = MakeList({{L"PresetName", L"Brochure"}, {L"VXDuplex", L"DuplexNoTumble"}});
  ASSERT_TRUE(Create_SharedMemoryList_From_SDMList(block.get(), fromModule.get()));
  EXPECT_STREQ(ToList()->items[0].value, L"Brochure");
}

TEST_F(SharedBlockTest, EmptyPresetNameIsNotAServerPreset) {
  // An empty PresetName is never emptied again, so a name the user typed, "Mine", survives a
  // changed setting.
  auto fromModule = MakeList({{L"PresetName", L""}, {L"VXDuplex", L"DuplexNoTumble"}});
  ASSERT_TRUE(Create_SharedMemoryList_From_SDMList(block.get(), fromModule.get()));
  SetSharedField(block->values[0], kSharedValueBytes, "Mine");
  SetSharedField(block->values[1], kSharedValueBytes, "None");
  EXPECT_STREQ(ToList()->items[0].value, L"Mine");
}

TEST_F(SharedBlockTest, ResetFlagIsClearedWithTheExtraCount) {
  // Writing any list must set both fields back to "0".
  SetSharedField(block->resetFlag, sizeof block->resetFlag, "1");
  SetSharedField(block->extraCount, sizeof block->extraCount, "7");
  auto list = MakeList({{L"A", L"1"}});
  ASSERT_TRUE(Create_SharedMemoryList_From_SDMList(block.get(), list.get()));
  EXPECT_STREQ(block->resetFlag, "0");
  EXPECT_STREQ(block->extraCount, "0");
}

TEST_F(SharedBlockTest, GarbageCountReadsAsAtMostTheBlockCapacity) {
  // A count above the capacity is capped at 3000, and a count that is not a number reads as 0.
  SetSharedField(block->count, sizeof block->count, "99999");
  EXPECT_EQ(ToList()->count, 3000u);
  SetSharedField(block->count, sizeof block->count, "x");
  EXPECT_EQ(ToList()->count, 0u);
}

TEST_F(SharedBlockTest, WatermarksBothWays) {
  std::vector<std::pair<std::wstring, std::wstring>> pairs;
  // 25 watermarks are offered, but only 20 are stored. The conversion writes only the names, so
  // the id "7" set by hand in a 3-byte field survives and comes back as the key of the first item.
  for (int i = 0; i < 25; ++i) pairs.push_back({std::to_wstring(i), L"Mark " + std::to_wstring(i)});
  auto list = MakeList(pairs);
  SetSharedField(block->watermarkIds[0], 3, "7");
  ASSERT_TRUE(Create_SharedMemoryWatermarkList_From_SDMList(block.get(), list.get()));
  EXPECT_STREQ(block->watermarkCount, "20");
  EXPECT_STREQ(block->watermarkNames[19], "Mark 19");
  EXPECT_STREQ(block->watermarkIds[0], "7");  // ids are not written

  SDMKeyValueList* raw = nullptr;
  ASSERT_EQ(Create_SDMWatermarkList_From_SharedMemoryList(&raw, block.get()), kSDMSuccess);
  SdmListPtr back(raw);
  ASSERT_EQ(back->count, 20u);
  EXPECT_STREQ(back->items[0].key, L"7");
  EXPECT_STREQ(back->items[3].value, L"Mark 3");
}

TEST_F(SharedBlockTest, NullArguments) {
  // Each conversion rejects a null source or target; those returning a status give
  // kSDMNullArgument, and those returning a bool give false.
  SDMKeyValueList* list = nullptr;
  EXPECT_EQ(Create_SDMList_From_SharedMemoryList(nullptr, block.get()), kSDMNullArgument);
  EXPECT_EQ(Create_SDMList_From_SharedMemoryList(&list, nullptr), kSDMNullArgument);
  EXPECT_EQ(Create_SDMWatermarkList_From_SharedMemoryList(&list, nullptr), kSDMNullArgument);
  EXPECT_FALSE(Create_SharedMemoryList_From_SDMList(nullptr, nullptr));
  EXPECT_FALSE(Create_SharedMemoryWatermarkList_From_SDMList(block.get(), nullptr));
}

struct LineCase {
  const wchar_t* line;
  const wchar_t* key;
  const wchar_t* value;
};

TEST(KeyValueLines, SplitAtTheFirstEqualsAndTheFirstNewline) {
  // A line splits at its first '=' and ends at its first newline. A line without '=' is all key
  // with an empty value, and the value is never null.
  const LineCase cases[] = {
      {L"Duplex=", L"Duplex", L""},
      {L"Duplex=\n", L"Duplex", L""},
      {L"Duplex=Long\nrest", L"Duplex", L"Long"},
      {L"a=b=c", L"a", L"b=c"},
      {L"=v", L"", L"v"},
      {L"NoEquals", L"NoEquals", L""},
      {L"Ort=Zürich", L"Ort", L"Zürich"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(orlix::WideToUtf8(c.line));
    SDMKeyValueList* raw = nullptr;
    ASSERT_EQ(SDMAllocKeyValueListFromKeyValueSetWChar(&c.line, orlix::HeapSdmAllocator(), 1, &raw), kSDMSuccess);
    SdmListPtr list(raw);
    ASSERT_NE(list->items[0].value, nullptr);
    EXPECT_STREQ(list->items[0].key, c.key);
    EXPECT_STREQ(list->items[0].value, c.value);
  }
}

TEST(KeyValueLines, LinesAreReadUpTo4095Characters) {
  // Only 4095 characters are read. With "k=" taking two of them, 4093 x's are left for the value.
  std::wstring line = L"k=" + std::wstring(5000, L'x');
  const wchar_t* p = line.c_str();
  SDMKeyValueList* raw = nullptr;
  ASSERT_EQ(SDMAllocKeyValueListFromKeyValueSetWChar(&p, orlix::HeapSdmAllocator(), 1, &raw), kSDMSuccess);
  SdmListPtr list(raw);
  EXPECT_EQ(std::wstring(list->items[0].value).size(), 4093u);
}

int FailAfter(void* context, void** block, std::size_t bytes) {
  // context points to a count of allocations still allowed; once it runs out, each call fails with
  // -1.
  int& left = *static_cast<int*>(context);
  if (left-- <= 0) return -1;
  return orlix::HeapSdmAllocator()->allocate(nullptr, block, bytes);
}
void HeapFree(void*, void** block) { orlix::HeapSdmAllocator()->release(nullptr, block); }

TEST(KeyValueLines, FailedAllocationReleasesEverythingAndAnswers4096) {
  const wchar_t* lines[] = {L"a=1", L"b=2"};
  // Budgets 0 to 5 all fail, so two lines need more than five allocations. list starts non-null so
  // the test can see it set to nullptr on failure, and a null output pointer gives
  // kSDMNullArgument.
  for (int budget = 0; budget < 6; ++budget) {
    int left = budget;
    orlix::SdmAllocator failing{FailAfter, HeapFree, &left};
    SDMKeyValueList* list = reinterpret_cast<SDMKeyValueList*>(1);
    EXPECT_EQ(SDMAllocKeyValueListFromKeyValueSetWChar(lines, &failing, 2, &list), kSDMFailure) << budget;
    EXPECT_EQ(list, nullptr);
  }
  EXPECT_EQ(SDMAllocKeyValueListFromKeyValueSetWChar(lines, orlix::HeapSdmAllocator(), 2, nullptr),
            kSDMNullArgument);
}

TEST(PrintSDMKeyValueListTest, WritesEachKeyAndValueWithItsIndex) {
  auto list = MakeList({{L"A", L"ü"}});
  // The value is set aside and restored after printing, so the list's own release still frees it.
  wchar_t* value = list->items[0].value;
  list->items[0].value = nullptr;  // a null value is skipped
  orlix::ScopedDiagnosticCapture capture;
  PrintSDMKeyValueList(list.get());
  PrintSDMKeyValueList(nullptr);
  list->items[0].value = value;
  // The item with a null value prints only its key line, and a null list prints nothing.
  EXPECT_EQ(capture.text(), "PrintSDMKeyValueList szKey0 =A\n");
}

}  // namespace
