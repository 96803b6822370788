// The server-data fetch: addresses and names, the sections made from a
// printer's IPP attributes (read back through the JP callbacks), the files
// the panel waits for, and an unreachable server.
#include "serverdata/server_data_fetch.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>

#include "serverdata/jp_callbacks.h"
#include "serverdata/jp_module_loader.h"
#include "serverdata/jp_panel_link.h"
#include "serverdata/section_test_support.h"
#include "serverdata/server_data_texts.h"
#include "serverdata/shared_memory_list.h"

namespace {

using orlix::FetchResult;
using orlix::SetSharedField;
using orlix::ParsedAddress;

// One input to ParseServerAddress and what it should give; host and port are compared only when ok
// is true, so the refused rows leave them empty and zero.
struct AddressCase {
  const char* text;
  bool ok;
  const char* host;
  int port;
};

TEST(ServerAddress, HostAndPort) {
  // A bare host gets port 631, and bracketed IPv6 hosts lose their brackets. Port 0, a port above
  // 65535, a port with letters, a slash, a query mark, a leading dash, empty text and an
  // underscore in the host must all be refused.
  const AddressCase cases[] = {
      {"srv.example.com", true, "srv.example.com", 631},
      {"10.0.0.5:8631", true, "10.0.0.5", 8631},
      {"[fe80::1]:9100", true, "fe80::1", 9100},
      {"[::1]", true, "::1", 631},
      {"srv:0", false, "", 0},
      {"srv:70000", false, "", 0},
      {"srv:12ab", false, "", 0},
      {"srv/evil", false, "", 0},
      {"srv?x=1", false, "", 0},
      {"-oProxyCommand", false, "", 0},
      {"", false, "", 0},
      {"host_name", false, "", 0},
  };
  for (const AddressCase& c : cases) {
    ParsedAddress parsed;
    EXPECT_EQ(orlix::ParseServerAddress(c.text, &parsed), c.ok) << c.text;
    // On a refused address only the return value is checked; the fields of parsed are not
    // compared.
    if (!c.ok) continue;
    EXPECT_EQ(parsed.host, c.host);
    EXPECT_EQ(parsed.port, c.port);
  }
  ParsedAddress v6;
  // PrinterUriFor must put an IPv6 host back in brackets, since in a URI its colons could not
  // otherwise be told apart from the port separator.
  ASSERT_TRUE(orlix::ParseServerAddress("[fe80::1]:9100", &v6));
  EXPECT_EQ(orlix::PrinterUriFor(v6), "ipp://[fe80::1]:9100/ipp/print");
}

// Queue names become file names in the fetch tests below, so a name must not be empty, climb with
// "..", hold a slash or a space, start with a dot, or be as long as 128 characters.
TEST(QueueNames, OnlyPlainNamesNameOurFiles) {
  for (const char* good : {"orlix-x7500", "Office_2.floor"}) EXPECT_TRUE(orlix::IsUsableQueueName(good)) << good;
  const std::string bad[] = {"", "../etc", "a/b", ".hidden", "x y", std::string(128, 'a')};
  for (const std::string& name : bad) EXPECT_FALSE(orlix::IsUsableQueueName(name)) << name;
}

// A printer's answer as an IPP server would give it.
std::unique_ptr<ipp_t, void (*)(ipp_t*)> PrinterAnswer() {
  // Builds the printer's reply in memory, so no server is needed, and hands it back with ippDelete
  // as its deleter.
  ipp_t* a = ippNew();
  ippAddString(a, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, "Orlix X7500");
  ippAddString(a, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-make-and-model", nullptr, "Orlix X7500 Series");
  ippAddString(a, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-firmware-string-version", nullptr, "2.4.1");
  static const char* const formats[] = {"application/pdf", "application/postscript", "image/jpeg"};
  ippAddStrings(a, IPP_TAG_PRINTER, IPP_TAG_MIMETYPE, "document-format-supported", 3, nullptr, formats);
  static const char* const sides[] = {"one-sided", "two-sided-long-edge", "two-sided-short-edge"};
  ippAddStrings(a, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "sides-supported", 3, nullptr, sides);
  ippAddString(a, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "sides-default", nullptr, "two-sided-long-edge");
  ippAddString(a, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-default", nullptr, "iso_a4_210x297mm");
  ippAddBoolean(a, IPP_TAG_PRINTER, "color-supported", 1);
  ippAddRange(a, IPP_TAG_PRINTER, "copies-supported", 1, 999);
  int finishings[] = {IPP_FINISHINGS_NONE, IPP_FINISHINGS_STAPLE};
  ippAddIntegers(a, IPP_TAG_PRINTER, IPP_TAG_ENUM, "finishings-supported", 2, finishings);

  // Each tray is one octet-string value of semicolon-separated key=value pairs; the manual tray
  // reports level -2, and the callback test expects that value to pass through unchanged.
  const char* trays[] = {"type=sheetFeedAutoRemovableTray;mediafeed=0;mediaxfeed=0;maxcapacity=500;level=40;status=0;name=tray-1;",
                         "type=sheetFeedManual;mediafeed=0;mediaxfeed=0;maxcapacity=100;level=-2;status=0;name=manual;"};
  ipp_attribute_t* input = ippAddOctetString(a, IPP_TAG_PRINTER, "printer-input-tray", trays[0], static_cast<int>(strlen(trays[0])));
  // ippAddOctetString makes a one-value attribute, and setting index 1 appends a second value, so
  // printer-input-tray holds both trays.
  ippSetOctetString(a, &input, 1, trays[1], static_cast<int>(strlen(trays[1])));
  // Only tray-1 has a media-col-ready entry. Its size of 21000 by 29700 hundredths of a millimetre
  // is what the callback test expects to come back as the PPD's "A4", and its media-type
  // "stationery" is expected as the third tray text.
  ipp_t* col1 = ippNew();
  ippAddString(col1, IPP_TAG_ZERO, IPP_TAG_KEYWORD, "media-source", nullptr, "tray-1");
  ippAddString(col1, IPP_TAG_ZERO, IPP_TAG_KEYWORD, "media-type", nullptr, "stationery");
  ipp_t* size = ippNew();
  ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "x-dimension", 21000);
  ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "y-dimension", 29700);
  ippAddCollection(col1, IPP_TAG_ZERO, "media-size", size);
  ippDelete(size);
  ippAddCollection(a, IPP_TAG_PRINTER, "media-col-ready", col1);
  ippDelete(col1);

  // Cyan reports 64 of a capacity of 100 and black 14 of 200; the callback test expects the black
  // level as the percentage 7, not the raw 14.
  const char* supplies[] = {"index=1;class=supplyThatIsConsumed;type=toner;unit=percent;maxcapacity=100;level=64;colorantname=cyan;",
                            "index=2;class=supplyThatIsConsumed;type=toner;unit=percent;maxcapacity=200;level=14;colorantname=black;"};
  ipp_attribute_t* supply = ippAddOctetString(a, IPP_TAG_PRINTER, "printer-supply", supplies[0], static_cast<int>(strlen(supplies[0])));
  ippSetOctetString(a, &supply, 1, supplies[1], static_cast<int>(strlen(supplies[1])));
  static const char* const descriptions[] = {"Cyan Toner", "Black Toner"};
  ippAddStrings(a, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-supply-description", 2, nullptr, descriptions);

  // One job preset, later expected as "Brochure" with its sides mapped to a PPD choice and its
  // copies kept as they are.
  ipp_t* preset = ippNew();
  ippAddString(preset, IPP_TAG_ZERO, IPP_TAG_NAME, "preset-name", nullptr, "Brochure");
  ippAddString(preset, IPP_TAG_ZERO, IPP_TAG_KEYWORD, "sides", nullptr, "two-sided-short-edge");
  ippAddInteger(preset, IPP_TAG_ZERO, IPP_TAG_INTEGER, "copies", 2);
  ippAddCollection(a, IPP_TAG_PRINTER, "job-presets-supported", preset);
  ippDelete(preset);
  return {a, ippDelete};
}

// SetUp turns PrinterAnswer into sections using the sample PPD. It points link_ at this fixture's
// block and at the bidi text of those sections, and makes module_, whose memory calls wrap calloc
// and free, the active JP module.
class FetchedSectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ORLIX_SAMPLES_DIR is glued to the file name at compile time, so the PPD path is fixed when
    // the test is built.
    request_.ppdPath = ORLIX_SAMPLES_DIR "/orlix-x7500.ppd";
    request_.ppdLocation = "/tmp/kavcopy.ppd";
    request_.address = "srv.example.com";
    request_.languageCode = "de";
    auto answer = PrinterAnswer();
    sections_ = orlix::SectionsFromPrinterAttributes(answer.get(), request_);
    // The bidi text is built once; the link's lambda below returns it on every call and captures
    // this, so link_ is only usable while the fixture lives.
    bidi_ = orlix::BidiDataText(sections_);
    link_.block = block_.get();
    link_.bidiDataCopy = [this] { return bidi_; };
    SetSharedField(block_->bidi, sizeof block_->bidi, "1");
    module_.allocMemory = [](void*, void** block, std::size_t bytes) {
      *block = std::calloc(1, bytes);
      return 0;
    };
    // Freeing sets the caller's pointer to null, so a second release of the same block frees
    // nothing.
    module_.free = [](void** block) {
      std::free(*block);
      *block = nullptr;
      return 0;
    };
    orlix::SetActiveJPModule(&module_);
  }
  // Clears the active module, which otherwise would still point at module_ of a destroyed fixture
  // when a later test runs.
  void TearDown() override { orlix::SetActiveJPModule(nullptr); }

  // Returns the text of the first section with this key, or "(missing)" so that an absent section
  // shows up in the failed comparison instead of as an empty string.
  std::wstring Section(const std::string& key) const {
    for (const auto& [k, text] : sections_) {
      if (k == key) return text;
    }
    return L"(missing)";
  }

  orlix::ServerFetchRequest request_;
  orlix::ServerSections sections_;
  std::string bidi_;
  std::unique_ptr<SharedMemoryList> block_ = orlix::NewSharedMemoryList();
  orlix::JPPanelLink link_;
  orlix::JPModuleEntryPoints module_;
};

TEST_F(FetchedSectionsTest, CallbacksGiveTheTraysAndTonerLevelsTheServerReported) {
  // The link is installed only for this test's scope; every callback below runs while it is in
  // place, and each is passed the fixture's address as its handle.
  orlix::ScopedJPPanelLink installed(link_);
  void* handle = this;
  SDMTrayInfoArray* trays = nullptr;
  ASSERT_EQ(sdmFuncPtrGetTrayInfo(handle, 0, &trays), kSDMSuccess);
  ASSERT_EQ(trays->count, 2);
  EXPECT_STREQ(trays->items[0].text[0], L"tray-1");
  EXPECT_STREQ(trays->items[0].text[1], L"A4");  // the PPD's name of the loaded paper
  EXPECT_STREQ(trays->items[0].text[2], L"stationery");
  EXPECT_EQ(trays->items[0].integer1, 40);
  EXPECT_EQ(trays->items[0].integer2, 500);
  EXPECT_STREQ(trays->items[1].text[0], L"manual");
  // The manual tray has no media-col-ready entry, so its paper text comes back empty instead of a
  // PPD name.
  EXPECT_STREQ(trays->items[1].text[1], L"");  // nothing loaded
  EXPECT_EQ(trays->items[1].integer1, -2);

  SDMTonerInfoArray* toners = nullptr;
  ASSERT_EQ(sdmFuncPtrGetTonerInfo(handle, 0, &toners), kSDMSuccess);
  ASSERT_EQ(toners->count, 2);
  EXPECT_STREQ(toners->items[0].name, L"Cyan Toner");
  EXPECT_EQ(toners->items[0].integer1, 64);
  EXPECT_STREQ(toners->items[1].text, L"black");
  // The percentage is level over capacity: 14 * 100 / 200 = 7.
  EXPECT_EQ(toners->items[1].integer1, 7);  // 14 of 200

  SDMKeyValueList* facts = nullptr;
  ASSERT_EQ(sdmFuncPtrGetServerInfoAll(handle, &facts), kSDMSuccess);
  std::map<std::wstring, std::wstring> f;
  for (std::uint64_t i = 0; i < facts->count; ++i) f[facts->items[i].key] = facts->items[i].value;
  EXPECT_EQ(f[L"ServerName"], L"Orlix X7500");
  EXPECT_EQ(f[L"ServerVersion"], L"2.4.1");
  // The reply lists application/postscript among its formats but no PCL format, and the facts are
  // expected to report exactly that.
  EXPECT_EQ(f[L"PSSupport"], L"Yes");
  EXPECT_EQ(f[L"PCLSupport"], L"No");

  // This allocator frees through std::free. The tray and toner arrays are then released string by
  // string, items array, then outer array, also with std::free, like the calloc-based allocators
  // installed in SetUp.
  orlix::SdmAllocator heap{[](void*, void** b, std::size_t n) { *b = std::calloc(1, n); return 0; },
                           [](void*, void** b) { std::free(*b); *b = nullptr; }, nullptr};
  orlix::FreeSDMKeyValueList(&heap, facts);
  for (int i = 0; i < trays->count; ++i) {
    for (wchar_t* t : trays->items[i].text) std::free(t);
  }
  std::free(trays->items);
  std::free(trays);
  for (int i = 0; i < toners->count; ++i) {
    std::free(toners->items[i].name);
    std::free(toners->items[i].text);
  }
  std::free(toners->items);
  std::free(toners);
}

TEST_F(FetchedSectionsTest, FeaturesDefaultsPresetsAndDescription) {
  // Duplex follows the two-sided sides values, Staple the staple finishing, and MaxCopies the
  // upper bound 999 of copies-supported; Punch is No because no punch finishing is listed.
  EXPECT_EQ(Section("ServerFeatureSupport"),
            L"Duplex=Yes\nColor=Yes\nStaple=Yes\nPunch=No\nPDF=Yes\nJobPresets=Yes\nMaxCopies=999\n");
  // Mapped only where the queue's PPD has the keyword and the choice.
  EXPECT_EQ(Section("PpdDefaults"), L"2\nVXDuplex\nDuplexNoTumble\nPageSize\nA4\n");
  EXPECT_EQ(Section("PresetsList"), L"1\nBrochure\n");
  // The preset's name, the number of its key values, and then the values: short-edge sides become
  // DuplexTumble, and copies=2 is kept as it is.
  EXPECT_EQ(Section("PresetsData"), L"Brochure\nJPKeyValues=2\nVXDuplex=DuplexTumble\ncopies=2\n");
  std::wstring description = Section("BidiData");
  // rfind with start position 0 can only match at 0, so this checks that the text begins with the
  // header, whose locale, PPD location and server come from the request set in SetUp.
  EXPECT_EQ(description.rfind(L"<?xml version=\"1.0\" encoding=\"UTF8\"?>\n <SMDData>\n <Configuration locale=\"de\" "
                              L"encoding=\"UTF8\" ppdLocation0=\"/tmp/kavcopy.ppd\" server=\"srv.example.com\"",
                              0),
            0u);
  EXPECT_NE(description.find(L"<Device deviceName=\"Orlix X7500\""), std::wstring::npos);
  EXPECT_NE(description.find(L"</SMDData>"), std::wstring::npos);
}

// What a reader of the header takes for an attribute: the text between
// name=" and the next ", with the five XML entities read back.
std::wstring AttributeOf(const std::wstring& xml, const std::wstring& name) {
  // The leading space keeps a search for "locale" from matching inside a longer attribute name
  // that ends in "locale".
  const std::wstring head = L" " + name + L"=\"";
  const std::size_t start = xml.find(head);
  if (start == std::wstring::npos) return L"(missing)";
  // If no closing quote follows, to is npos and substr takes everything to the end of the text.
  const std::size_t from = start + head.size(), to = xml.find(L'"', from);
  std::wstring raw = xml.substr(from, to - from), out;
  static const std::pair<const wchar_t*, wchar_t> kEntities[] = {
      {L"&amp;", L'&'}, {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&quot;", L'"'}, {L"&apos;", L'\''}};
  // Decoding goes left to right and skips past each entity it has read, so "&amp;lt;" gives
  // "&lt;", not "<".
  for (std::size_t i = 0; i < raw.size();) {
    bool entity = false;
    for (const auto& [text, c] : kEntities) {
      if (raw.compare(i, std::wcslen(text), text) == 0) {
        out += c;
        i += std::wcslen(text);
        entity = true;
        break;
      }
    }
    if (!entity) out += raw[i++];
  }
  return out;
}

// The PPD location comes from a command job's text, which any user writes.
TEST(BidiDataHeader, EveryValueIsEscaped) {
  // Each special character, plus a value that would close the attribute and open a new one if
  // written raw, is put into each of the three values in turn, while the other two stay plain.
  for (const wchar_t* special : {L"&", L"<", L">", L"\"", L"'", L"a\" x=\"&amp;<b>"}) {
    const std::wstring value = std::wstring(L"v") + special + L"w";
    const std::wstring cases[3][3] = {
        {value, L"/tmp/q.ppd", L"srv"}, {L"en", value, L"srv"}, {L"en", L"/tmp/q.ppd", value}};
    for (const auto& c : cases) {
      const std::wstring header = orlix::FormatBidiDataHeader(c[0], c[1], c[2]);
      EXPECT_EQ(AttributeOf(header, L"locale"), c[0]);
      EXPECT_EQ(AttributeOf(header, L"ppdLocation0"), c[1]);
      EXPECT_EQ(AttributeOf(header, L"server"), c[2]);
      // The fixed ControlScope attribute must still read back unchanged whatever the other values
      // hold.
      EXPECT_EQ(AttributeOf(header, L"ControlScope"), L"Driver");
      // The header itself has exactly three '<': the XML declaration, SMDData and Configuration.
      // Any '<' from a value left raw would raise the count.
      EXPECT_EQ(std::count(header.begin(), header.end(), L'<'), 3) << "no value opens an element";
    }
  }
}

TEST(FetchedSections, AnAnswerWithoutTraysOrSuppliesLeavesThoseSectionsOut) {
  ipp_t* a = ippNew();
  ippAddString(a, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, "Bare");
  static const char* const names[] = {"Black"};
  ippAddStrings(a, IPP_TAG_PRINTER, IPP_TAG_NAME, "marker-names", 1, nullptr, names);
  ippAddInteger(a, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "marker-levels", 55);
  orlix::ServerFetchRequest request;
  // A default request names no PPD, no address and no language; the sections are expected to be
  // built from the reply's attributes all the same.
  orlix::ServerSections sections = orlix::SectionsFromPrinterAttributes(a, request);
  ippDelete(a);
  std::vector<std::string> keys;
  for (const auto& [k, t] : sections) keys.push_back(k);
  // No TrayInfo or preset sections are expected, and the rest are expected in this fixed order;
  // the toner data here comes from marker-names and marker-levels instead of printer-supply.
  EXPECT_EQ(keys, (std::vector<std::string>{"TonerInfo", "ServerInfo", "ServerFeatureSupport", "BidiData"}));
  EXPECT_EQ(sections[0].second, L"1\nBlack@55@100@NULL@55@100@1\n");
}

// Levels a server may report: large ones (level * 100 leaves int), levels
// above the capacity, unknown ones (negative) and a zero capacity.
TEST(FetchedSections, TonerPercentagesStayWithinZeroToHundred) {
  // Each case pairs the level and the capacity, both as text, with the percentage expected right
  // after the first '@' of the toner line.
  struct Case {
    const char* level;
    const char* capacity;
    int percent;
  } cases[] = {{"21474837", "100", 100},         {"2147483647", "2147483647", 100},
               {"2000000000", "4000000000", 100},  // a capacity beyond int reads as 100
               {"1500000000", "2000000000", 75}, {"250", "200", 100},
               {"-2", "100", -2},                {"50", "0", 50}};
  for (const Case& c : cases) {
    ipp_t* a = ippNew();
    // The supply carries only its index, type, capacity and level, so the percentage can depend on
    // nothing else.
    const std::string supply = std::string("index=1;type=toner;maxcapacity=") + c.capacity + ";level=" + c.level + ";";
    ippAddOctetString(a, IPP_TAG_PRINTER, "printer-supply", supply.data(), static_cast<int>(supply.size()));
    orlix::ServerFetchRequest request;
    orlix::ServerSections sections = orlix::SectionsFromPrinterAttributes(a, request);
    ippDelete(a);
    ASSERT_FALSE(sections.empty());
    ASSERT_EQ(sections[0].first, "TonerInfo");
    const std::wstring& text = sections[0].second;
    // stoi reads the digits after the first '@' and stops at the next one. For example, 1500000000
    // of 2000000000 must give 75, although 1500000000 * 100 does not fit in an int. 21474837 * 100
    // also passes INT_MAX, and its result must still be capped at 100.
    const std::size_t first = text.find(L'@');
    ASSERT_NE(first, std::wstring::npos) << c.level;
    EXPECT_EQ(std::stoi(text.substr(first + 1)), c.percent) << c.level << " of " << c.capacity;
  }
}

// Every test gets a fresh temporary folder with empty bidi/ and cache/ subfolders, whose paths end
// in a slash.
class FetchFilesTest : public ::testing::Test {
 protected:
  std::string Bidi() const { return dir_.path() + "/bidi/"; }
  std::string Cache() const { return dir_.path() + "/cache/"; }
  void SetUp() override {
    std::filesystem::create_directories(Bidi());
    std::filesystem::create_directories(Cache());
  }
  orlix_test::TempDir dir_;
};

// After the write only orlix.bididata is left, with mode 0644. No orlix.open marker and no other
// regular file may stay behind in the folder.
TEST_F(FetchFilesTest, TheBidiDataFileAppearsWholeAndReadableByEveryone) {
  ASSERT_TRUE(orlix::WriteBidiDataFile(Bidi(), "orlix", "TrayInfo0000: eJw=\nTrayInfo0001: \n"));
  struct stat info;
  ASSERT_EQ(stat((Bidi() + "orlix.bididata").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  EXPECT_FALSE(std::filesystem::exists(Bidi() + "orlix.open"));
  std::size_t files = 0;
  for (auto& entry : std::filesystem::directory_iterator(Bidi())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u) << "no temporary file left";
}

TEST_F(FetchFilesTest, AMarkerThatIsALinkIsNotFollowed) {
  std::string target = dir_.Write("target", "keep");
  // A symbolic link named like the marker points at a file outside the folder; the write must
  // succeed without touching that file.
  std::filesystem::create_symlink(target, Bidi() + "orlix.open");
  ASSERT_TRUE(orlix::WriteBidiDataFile(Bidi(), "orlix", "x"));
  std::ifstream in(target);
  std::string content;
  in >> content;
  // The target must still hold exactly its first word "keep".
  EXPECT_EQ(content, "keep");
}

TEST_F(FetchFilesTest, QueueNamesNeverLeadOutOfTheFolder) {
  // The queue names are refused before any file is made.
  EXPECT_FALSE(orlix::WriteBidiDataFile(Bidi(), "../escape", "x"));
  EXPECT_FALSE(orlix::WriteConnectionErrorFile(Cache(), "a/b", "x"));
  // The fields are, in order: address, queue, bidi folder, cache folder, two empty strings,
  // language and a 500 ms timeout.
  orlix::ServerFetchRequest request{"127.0.0.1:1", "../escape", Bidi(), Cache(), "", "", "en",
                                    std::chrono::milliseconds(500)};
  // Port 1 on loopback would refuse a connection, so kBadRequest rather than kConnectionError
  // shows that the queue name was judged first, and no file appears one level up.
  EXPECT_EQ(orlix::FetchServerData(request, nullptr), FetchResult::kBadRequest);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/escape.bididata"));
}

// A fetch that fails keeps the last good data (the error file tells the
// waiting panel that no new data comes) and names the cause at once.
TEST_F(FetchFilesTest, AFailedFetchKeepsTheLastGoodDataAndNamesTheCause) {
  // Good data written first, which each failed fetch must leave in place.
  ASSERT_TRUE(orlix::WriteBidiDataFile(Bidi(), "orlix", "last good"));
  // A server that takes the connection and never answers.
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(silent, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Binding to port 0 lets the kernel pick a free port, which getsockname then reads back.
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Once listening, the kernel completes connections on its own although accept is never called,
  // so the client connects but never gets a reply and runs into its timeout.
  ASSERT_EQ(::listen(silent, 4), 0);
  ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string silentAddress = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  struct Case {
    std::string address;
    const char* cause;
  } cases[] = {
      {"127.0.0.1:1", "refused"},
      {silentAddress, "no answer within 0.5 s"},
  };
  for (const Case& c : cases) {
    // Removing the error file first makes each case read only the file its own fetch wrote.
    std::filesystem::remove(Cache() + "ConnectionErrorInfoFileorlix.txt");
    orlix::ServerFetchRequest request{c.address, "orlix", Bidi(), Cache(), "", "", "en",
                                      std::chrono::milliseconds(500)};
    std::string reason;
    EXPECT_EQ(orlix::FetchServerData(request, &reason), FetchResult::kConnectionError) << c.address;
    EXPECT_NE(reason.find(c.cause), std::string::npos) << reason;
    // The cause must not be the text "Success", which strerror gives for errno 0 on common C
    // libraries.
    EXPECT_EQ(reason.find("Success"), std::string::npos) << reason;
    std::ifstream error(Cache() + "ConnectionErrorInfoFileorlix.txt");
    std::string line;
    std::getline(error, line);
    EXPECT_NE(line.find(c.cause), std::string::npos) << line;
    // The bidi data file must still hold the line written before the failed fetch.
    std::ifstream kept(Bidi() + "orlix.bididata");
    std::string data;
    std::getline(kept, data);
    EXPECT_EQ(data, "last good") << c.address;
  }
  ::close(silent);
}

}  // namespace
