// The administrator override document: text scanning, the three readers,
// their diagnostics, and the lists built for the JP module.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <set>

#include "serverdata/cutil_xml.h"
#include "serverdata/diagnostics.h"
#include "serverdata/dmt_overrides.h"
#include "serverdata/dmt_secrets.h"
#include "serverdata/wide_text.h"

namespace {

using Map = CUtil::OverrideMap;
using orlix::ScopedDiagnosticCapture;

// Layout is never read, and of the two UI-Modification categories only the first is; its controls
// hold a repeated key, reversed attributes, a foreign element, a key without default and non-ASCII
// text, while Last shares its line with </Show>.
const wchar_t kDocument[] =
    L"<?xml version=\"1.0\"?>\n<DMT>\n"
    L"<Category name=\"Layout\">\n<Controls>\n<KAVPPD key=\"Elsewhere\" default=\"x\"/>\n</Controls>\n"
    L"</Category>\n"
    L"<Category name=\"UI-Modification\">\n"
    L"<Controls>\n"
    L"  <KAVPPD key=\"VXDuplex\" default=\"DuplexNoTumble\"/>\n"
    L"  <KAVPPD default=\"Letter\" key=\"PageSize\"/>\n"
    L"  <KAVPPD key=\"VXDuplex\" default=\"Second\"/>\n"
    L"  <Other key=\"NotAnElement\" default=\"y\"/>\n"
    L"  <KAVPPD key=\"NoValue\"/>\n"
    L"  <KAVPPD key=\"Caf\u00e9\" default=\"\u00fcber\"/>\n"
    L"</Controls>\n"
    L"<Lock>\n  <KAVPPD key=\"ColorModel\" value=\"True\"/>\n</Lock>\n"
    L"<Show>\n  <KAVPPD key=\"VXStaple\" value=\"False\"/>\n  <KAVPPD key=\"Last\" value=\"False\"/></Show>\n"
    L"</Category>\n"
    L"<Category name=\"UI-Modification\">\n<Lock>\n  <KAVPPD key=\"Second\" value=\"True\"/>\n</Lock>\n"
    L"</Category>\n</DMT>\n";

TEST(DmtReaders, ReadTheThreeKindsFromTheFirstUiModificationCategory) {
  ScopedDiagnosticCapture quiet;
  Map controls, locked, hidden;
  // Each reader returns true here because its kind yields entries.
  EXPECT_TRUE(CUtil::GetControlKeyValFromDMTXmlData(kDocument, controls));
  EXPECT_TRUE(CUtil::GetLockedKeyValFromDMTXmlData(kDocument, locked));
  EXPECT_TRUE(CUtil::GetHiddenKeyValFromDMTXmlData(kDocument, hidden));
  // First value of a key wins; attribute order does not matter; the other
  // category's entries and a last line without "\n" are not read.
  EXPECT_EQ(controls, (Map{{L"Caf\u00e9", L"\u00fcber"}, {L"PageSize", L"Letter"},
                           {L"VXDuplex", L"DuplexNoTumble"}}));
  EXPECT_EQ(locked, (Map{{L"ColorModel", L"True"}}));
  EXPECT_EQ(hidden, (Map{{L"VXStaple", L"False"}}));
}

TEST(DmtReaders, MissingPiecesGiveNoEntries) {
  ScopedDiagnosticCapture quiet;
  // Each document lacks something the controls reader needs: any text, the category, the
  // category's end, a Controls node, a default= attribute, or line breaks.
  const wchar_t* documents[] = {
      L"",
      L"<Controls>\n<KAVPPD key=\"a\" default=\"b\"/>\n</Controls>\n",  // no category
      L"<Category name=\"UI-Modification\">\n<Controls>\n<KAVPPD key=\"a\" default=\"b\"/>\n</Controls>\n",
      L"<Category name=\"UI-Modification\">\n<Lock>\n</Lock>\n</Category>",
      (L"<Category name=\"UI-Modification\">\n<Controls>\n<KAVPPD key=\"a\" value=\"b\"/>\n</Controls>\n"
       L"</Category>"),  // value= is not the controls' attribute
      L"<Category name=\"UI-Modification\"><Controls><KAVPPD key=\"a\" default=\"b\"/></Controls></Category>",
  };
  for (const wchar_t* document : documents) {
    Map map;
    EXPECT_FALSE(CUtil::GetControlKeyValFromDMTXmlData(document, map)) << orlix::WideToUtf8(document);
    // A failed read leaves the map empty.
    EXPECT_TRUE(map.empty());
  }
  // An in-out map that already holds entries stays true.
  Map prefilled{{L"k", L"v"}};
  EXPECT_TRUE(CUtil::GetHiddenKeyValFromDMTXmlData(L"", prefilled));
}

TEST(DmtReaders, WriteTheirDiagnosticLines) {
  const wchar_t document[] =
      L"<Category name=\"UI-Modification\">\n<Show>\n<KAVPPD key=\"A\" value=\"1\"/>\n</Show>\n</Category>";
  ScopedDiagnosticCapture capture;
  Map map;
  CUtil::GetHiddenKeyValFromDMTXmlData(document, map);
  // The expected text traces the hidden reader: the category up to its end marker, then the Show
  // node, then each of its lines, then each key and value with its index.
  EXPECT_EQ(capture.text(),
            "DMT XML data =<Category name=\"UI-Modification\">\n<Show>\n<KAVPPD key=\"A\" value=\"1\"/>\n"
            "</Show>\n\n"
            "DMT Hidden data =<Show>\n<KAVPPD key=\"A\" value=\"1\"/>\n\n"
            "DMT Hidden Line data =<Show>\n\n"
            "DMT Hidden Line data =<KAVPPD key=\"A\" value=\"1\"/>\n\n"
            "DMT Hidden Key0 =A\n"
            "DMT Hidden Value0 =1\n");
}

TEST(DmtReaders, SecretValuesAreNeverWrittenInTheClear) {
  const wchar_t document[] =
      L"<Category name=\"UI-Modification\">\n<Controls>\n"
      L"<KAVPPD key=\"VXUserPIN\" default=\"4711\"/>\n"
      L"<KAVPPD key=\"AccountPassword\" default=\"hunter2\"/>\n"
      L"<KAVPPD key=\"MappingMode\" default=\"Wide\"/>\n"
      L"</Controls>\n</Category>";
  ScopedDiagnosticCapture capture;
  Map map;
  ASSERT_TRUE(CUtil::GetControlKeyValFromDMTXmlData(document, map));
  EXPECT_EQ(map[L"VXUserPIN"], L"4711");  // the value itself is kept
  const std::string& text = capture.text();
  EXPECT_EQ(text.find("4711"), std::string::npos) << text;
  EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
  // Masked values show only their length; MappingMode is not secret, so Wide is written as it is.
  EXPECT_NE(text.find("DMT Control Value0 =(4 characters)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("DMT Control Value1 =(7 characters)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("DMT Control Value2 =Wide\n"), std::string::npos) << text;
  // The raw element line in the diagnostics is masked too, not just the value line.
  EXPECT_NE(text.find("default=\"(4 characters)\""), std::string::npos) << text;
}

// Which keys are secret: by name, and by what the model knows (its secret
// job notes), with or without the leading '*'.
TEST(DmtSecrets, MaskingTable) {
  // model holds the keys a model marks as secret, stored with their '*'.
  orlix::SecretKeys model;
  model.Add("*VXAccountCode");  // a job note whose flags make it secret
  struct Case {
    const wchar_t* key;
    bool by_name;
    bool with_model;
  } cases[] = {
      {L"UserPassword", true, true}, {L"PASSWD", true, true},       {L"passcode", true, true},
      {L"Passphrase", true, true},   {L"JobPIN", true, true},       {L"PinCode", true, true},
      {L"Pin", true, true},          {L"VX_PIN_Entry", true, true}, {L"UserPin", true, true},
      {L"VXUserAuthPwd", true, true}, {L"Resume", true, true},      {L"VXDSPassword", true, true},
      {L"VXAccountCode", false, true},
      {L"Mapping", false, false},    {L"Spinner", false, false},    {L"Pinning", false, false},
      {L"ClippingPath", false, false}, {L"VXDuplex", false, false}, {L"", false, false},
  };
  // by_name is the answer without a model and with_model the answer given model; VXAccountCode is
  // secret only through the model, while Spinner or Pinning, which merely contain pin, stay plain.
  for (const Case& c : cases) {
    EXPECT_EQ(orlix::IsSecretOverrideKey(c.key), c.by_name) << orlix::WideToUtf8(c.key);
    EXPECT_EQ(orlix::IsSecretOverrideKey(c.key, &model), c.with_model) << orlix::WideToUtf8(c.key);
  }
  // The count is of characters, not bytes: the word here is five UTF-8 bytes but four characters.
  EXPECT_EQ(orlix::MaskedSecretOf("caf\xC3\xA9"), "(4 characters)");
  // One character takes the singular word.
  EXPECT_EQ(orlix::MaskedSecret(1), "(1 character)");
}

// Found by fuzzing (fuzz/corpus/dmt_overrides/regress-...): a line whose
// first key="..." belongs to an ordinary element while its first value="..."
// is a PIN element's. The value is read with the ordinary key, as before, but
// its diagnostic line must not show the PIN.
TEST(DmtReaders, SecretValueReadWithAnotherElementsKeyStaysHidden) {
  // The reproducer is read from the corpus directory and must be valid UTF-8.
  std::ifstream file(ORLIX_FUZZ_CORPUS_DIR
                     "/dmt_overrides/regress-secret-value-paired-with-other-key.xml");
  std::stringstream bytes;
  bytes << file.rdbuf();
  std::optional<std::wstring> document = orlix::Utf8ToWide(bytes.str());
  ASSERT_TRUE(document.has_value()) << "reproducer missing or not UTF-8";

  ScopedDiagnosticCapture capture;
  Map locked;
  ASSERT_TRUE(CUtil::GetLockedKeyValFromDMTXmlData(*document, locked));
  // The value is stored under the line's first key, ColorModel, although it belonged to a PIN
  // element.
  EXPECT_EQ(locked, (Map{{L"ColorModel", L"12345678"}}));
  const std::string& text = capture.text();
  EXPECT_EQ(text.find("12345678"), std::string::npos) << text;
  EXPECT_NE(text.find("DMT Locked Value0 =(8 characters)\n"), std::string::npos) << text;

  // The same line written plainly.
  capture.Clear();
  Map plain;
  // Tray opens the line but its element is never closed, so the first key= is Tray's and the first
  // value= is JobPIN's; the diagnostics must still hide 4711.
  ASSERT_TRUE(CUtil::GetLockedKeyValFromDMTXmlData(
      L"<Category name=\"UI-Modification\">\n<Lock>\n"
      L"<KAVPPD key=\"Tray\" <KAVPPD key=\"JobPIN\" value=\"4711\"/>\n</Lock>\n</Category>",
      plain));
  EXPECT_EQ(capture.text().find("4711"), std::string::npos) << capture.text();
}

// Found by fuzzing (fuzz/corpus/dmt_overrides/regress-secret-inside-singular-
// mask): a password "haracter" and, in the same element, a one-character
// secret masked "(1 character)". The mask's word holds the password's
// letters; the password itself is masked everywhere (the fuzz check had
// known only the plural mask).
TEST(DmtReaders, SecretSpelledInsideAOneCharacterMaskIsStillMasked) {
  std::ifstream file(ORLIX_FUZZ_CORPUS_DIR "/dmt_overrides/regress-secret-inside-singular-mask", std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  // Not UTF-8: each byte is a character, as the fuzz harness reads it.
  std::wstring widened;
  // Each byte becomes one wchar_t, with no UTF-8 decoding.
  for (unsigned char c : bytes.str()) widened += static_cast<wchar_t>(c);
  const std::optional<std::wstring> document = widened;
  ASSERT_NE(document->find(L"key=\"UserPassword\" default=\"haracter\""), std::wstring::npos) << "reproducer missing";

  ScopedDiagnosticCapture capture;
  Map controls, locked, hidden;
  CUtil::GetControlKeyValFromDMTXmlData(*document, controls);
  CUtil::GetLockedKeyValFromDMTXmlData(*document, locked);
  CUtil::GetHiddenKeyValFromDMTXmlData(*document, hidden);
  std::string text = capture.text();
  // The password's eight characters appear only as a mask, and some other value is masked as one
  // character.
  ASSERT_NE(text.find("default=\"(8 characters)\""), std::string::npos) << text;
  ASSERT_NE(text.find("(1 character)"), std::string::npos) << text;
  // Every mask is replaced by #, so any "haracter" left would be the password in the clear rather
  // than part of "(1 character)".
  const std::string unmasked = std::regex_replace(text, std::regex(R"(\([0-9]+ characters?\))"), "#");
  EXPECT_EQ(unmasked.find("haracter"), std::string::npos) << text;
}

TEST(DmtReaders, KeysTheModelKnowsAsSecretAreMasked) {
  const wchar_t document[] =
      L"<Category name=\"UI-Modification\">\n<Controls>\n"
      L"<KAVPPD key=\"VXUserAuthPwd\" default=\"s3cret\"/>\n"
      L"<KAVPPD key=\"VXAccountCode\" default=\"99887\"/>\n"
      L"</Controls>\n</Category>";
  orlix::SecretKeys model;
  model.Add("*VXAccountCode");
  ScopedDiagnosticCapture capture;
  Map map;
  // Passing model lets the reader mask VXAccountCode; VXUserAuthPwd is masked by its name alone.
  ASSERT_TRUE(CUtil::GetControlKeyValFromDMTXmlData(document, map, &model));
  const std::string& text = capture.text();
  EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
  EXPECT_EQ(text.find("99887"), std::string::npos) << text;
  EXPECT_NE(text.find("DMT Control Value1 =(5 characters)\n"), std::string::npos) << text;
}

TEST(CUtilScanning, NodeKeyValueAndLine) {
  std::wstring out;
  // The node runs from the first start marker up to, but not including, its end marker; only the
  // first node is taken.
  EXPECT_TRUE(CUtil::GetNodeDataFromXMLData(L"<a>", L"</a>", L"x<a>1</a><a>2</a>", out));
  EXPECT_EQ(out, L"<a>1");
  // An end marker before the start is not taken for the node's end.
  EXPECT_TRUE(CUtil::GetNodeDataFromXMLData(L"<a>", L"</a>", L"</a>x<a>1</a>", out));
  EXPECT_EQ(out, L"<a>1");
  // No end marker after the start, or no start marker at all, gives false.
  EXPECT_FALSE(CUtil::GetNodeDataFromXMLData(L"<a>", L"</a>", L"<a>1", out));
  EXPECT_FALSE(CUtil::GetNodeDataFromXMLData(L"<b>", L"</a>", L"<a>1</a>", out));

  // The key is found wherever it stands in the element, here after value=.
  EXPECT_TRUE(CUtil::GetKeyFromXMLData(L"key=\"", L"\"", L"<K value=\"v\" key=\"k\"/>", out));
  EXPECT_EQ(out, L"k");
  // An empty value still counts as found.
  EXPECT_TRUE(CUtil::GetValueFromXMLData(L"value=\"", L"\"", L"<K value=\"\" key=\"k\"/>", out));
  EXPECT_EQ(out, L"");
  EXPECT_FALSE(CUtil::GetValueFromXMLData(L"value=\"", L"\"", L"<K value=\"open", out));

  std::size_t next = 0;
  // Each line comes back with its delimiter, and next is set just past it: after "one\ntwo\n",
  // next is 8.
  EXPECT_TRUE(CUtil::GetNextLineFromXMLData(0, L"\n", L"one\ntwo\nthree", out, next));
  EXPECT_EQ(out, L"one\n");
  EXPECT_TRUE(CUtil::GetNextLineFromXMLData(next, L"\n", L"one\ntwo\nthree", out, next));
  EXPECT_EQ(out, L"two\n");
  EXPECT_EQ(next, 8u);
  // The last line has no delimiter, so it is not returned; a start beyond the text also fails.
  EXPECT_FALSE(CUtil::GetNextLineFromXMLData(next, L"\n", L"one\ntwo\nthree", out, next));
  EXPECT_FALSE(CUtil::GetNextLineFromXMLData(99, L"\n", L"one\n", out, next));
}

// Heap allocator that counts live blocks and can fail the n-th allocation.
struct CountingHeap {
  // Blocks allocated and not yet released.
  int live = 0;
  // Allocation attempts so far, failed ones included; fail_at is matched against this zero-based
  // count, and -1 never matches.
  int allocations = 0;
  int fail_at = -1;
  // The allocator carries this as its context, so a CountingHeap must not be copied or moved once
  // built.
  orlix::SdmAllocator allocator{Allocate, Release, this};

  static int Allocate(void* context, void** block, std::size_t bytes) {
    auto* self = static_cast<CountingHeap*>(context);
    // When this attempt is the one to fail, returns nonzero without touching block or live.
    if (self->allocations++ == self->fail_at) return 1;
    *block = std::malloc(bytes);
    ++self->live;
    return 0;
  }
  static void Release(void* context, void** block) {
    auto* self = static_cast<CountingHeap*>(context);
    // Frees the block, nulls the caller's pointer and counts the block as gone.
    std::free(*block);
    *block = nullptr;
    --self->live;
  }
};

// Copies a list's count items into pairs of wide strings for comparison.
std::vector<std::pair<std::wstring, std::wstring>> Items(const SDMKeyValueList* list) {
  std::vector<std::pair<std::wstring, std::wstring>> items;
  for (std::uint64_t i = 0; i < list->count; ++i) items.emplace_back(list->items[i].key, list->items[i].value);
  return items;
}

TEST(DmtToSdm, BuildsOneListPerKindInKeyOrder) {
  ScopedDiagnosticCapture quiet;
  CountingHeap heap;
  SDMKeyValueList* controls = nullptr;
  SDMKeyValueList* locked = nullptr;
  SDMKeyValueList* hidden = nullptr;
  // Each list comes back sorted by key, as the map readers order them.
  ASSERT_TRUE(GetDMTOverridesToSDM(kDocument, &heap.allocator, &controls, &locked, &hidden));
  ASSERT_NE(controls, nullptr);
  ASSERT_NE(locked, nullptr);
  ASSERT_NE(hidden, nullptr);
  using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;
  EXPECT_EQ(Items(controls), (Pairs{{L"Caf\u00e9", L"\u00fcber"}, {L"PageSize", L"Letter"},
                                    {L"VXDuplex", L"DuplexNoTumble"}}));
  EXPECT_EQ(Items(locked), (Pairs{{L"ColorModel", L"True"}}));
  EXPECT_EQ(Items(hidden), (Pairs{{L"VXStaple", L"False"}}));
  // Record, item array, and a key and a value per item: all separate blocks.
  EXPECT_EQ(heap.live, (2 + 3 * 2) + (2 + 2) + (2 + 2));
  // Freeing each list with the same allocator releases every block.
  for (SDMKeyValueList* list : {controls, locked, hidden}) orlix::FreeSDMKeyValueList(&heap.allocator, list);
  EXPECT_EQ(heap.live, 0);
}

TEST(DmtToSdm, KindsWithoutEntriesLeaveTheirListsAlone) {
  ScopedDiagnosticCapture quiet;
  const wchar_t document[] =
      L"<Category name=\"UI-Modification\">\n<Lock>\n<KAVPPD key=\"A\" value=\"True\"/>\n</Lock>\n</Category>";
  // sentinel marks out-pointers that must stay as they were.
  SDMKeyValueList sentinel{};
  SDMKeyValueList* controls = &sentinel;
  SDMKeyValueList* hidden = &sentinel;
  SDMKeyValueList* locked = nullptr;
  EXPECT_TRUE(GetDMTOverridesToSDM(document, orlix::HeapSdmAllocator(), &controls, &locked, &hidden));
  // Controls and hidden have no entries, so their pointers still point at sentinel.
  EXPECT_EQ(controls, &sentinel);
  EXPECT_EQ(hidden, &sentinel);
  // owned frees the locked list when the test ends.
  orlix::SdmListPtr owned(locked);
  ASSERT_NE(locked, nullptr);
  EXPECT_EQ(locked->count, 1u);

  // No entries at all: true, also with null out addresses; null addresses
  // only matter for kinds that have entries.
  EXPECT_TRUE(GetDMTOverridesToSDM(nullptr, orlix::HeapSdmAllocator(), nullptr, nullptr, nullptr));
  EXPECT_TRUE(GetDMTOverridesToSDM(L"<none/>", orlix::HeapSdmAllocator(), nullptr, nullptr, nullptr));
  SDMKeyValueList* unused = &sentinel;
  // The locked kind has entries but its address is null, so the call fails and leaves the other
  // addresses untouched.
  EXPECT_FALSE(GetDMTOverridesToSDM(document, orlix::HeapSdmAllocator(), &unused, nullptr, &unused));
  EXPECT_EQ(unused, &sentinel);
}

TEST(DmtToSdm, AllocationFailureKeepsEarlierListsAndLeaksNothing) {
  ScopedDiagnosticCapture quiet;
  // Controls take 8 blocks (record, items, 3 keys, 3 values); fail at each
  // allocation of the locked list in turn.
  for (int fail_at = 8; fail_at < 12; ++fail_at) {
    // Attempts 8 to 11 are the record, item array, key and value of the locked list's one entry.
    CountingHeap heap;
    heap.fail_at = fail_at;
    SDMKeyValueList* controls = nullptr;
    SDMKeyValueList* locked = nullptr;
    SDMKeyValueList* hidden = nullptr;
    // Failure stops the build: controls stays complete, locked and hidden remain null, and the
    // partly built locked list leaves no live block.
    EXPECT_FALSE(GetDMTOverridesToSDM(kDocument, &heap.allocator, &controls, &locked, &hidden));
    ASSERT_NE(controls, nullptr) << fail_at;
    EXPECT_EQ(controls->count, 3u);
    EXPECT_EQ(locked, nullptr) << fail_at;
    EXPECT_EQ(hidden, nullptr) << fail_at;
    orlix::FreeSDMKeyValueList(&heap.allocator, controls);
    EXPECT_EQ(heap.live, 0) << fail_at;
  }
  // A null allocator fails outright.
  EXPECT_FALSE(GetDMTOverridesToSDM(kDocument, nullptr, nullptr, nullptr, nullptr));
}

TEST(SdmRecords, AllocAndAssignValue) {
  CountingHeap heap;
  // target starts pointing at something that is not a string, so a successful call must overwrite
  // it.
  wchar_t* target = reinterpret_cast<wchar_t*>(&heap);  // must be overwritten
  // A null allocator or a null target address gives false.
  EXPECT_FALSE(AllocAndAssignValue(nullptr, &target, L"x"));
  EXPECT_FALSE(AllocAndAssignValue(&heap.allocator, nullptr, L"x"));
  EXPECT_TRUE(AllocAndAssignValue(&heap.allocator, &target, L"Duplex"));
  EXPECT_EQ(std::wstring(target), L"Duplex");
  orlix::SdmRelease(&heap.allocator, target);
  // The next attempt is set to fail: false, target set to null, and nothing left allocated.
  heap.fail_at = heap.allocations;
  EXPECT_FALSE(AllocAndAssignValue(&heap.allocator, &target, L"x"));
  EXPECT_EQ(target, nullptr);
  EXPECT_EQ(heap.live, 0);
}

}  // namespace
