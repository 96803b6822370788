/*
 * Tests the job ticket, which collects PostScript fragments tagged with an injection site in the
 * order they are added. It saves them as XML: one array in which a site integer and a data item
 * alternate, and the text must equal the plist writer's output. On system minor release 7 a save
 * only records a fresh path in the cache folder in the print settings; on release 6 it writes the
 * file exclusively with mode 0644 into the temporary folder and records that path. Exclusive file
 * creation, random UUID file names and the settings ticket's Set and Get are checked too.
 * TicketTest gives each test a memory host installed as current, with its own temporary folder
 * that is removed afterwards.
 */
#include "jobticket/kav_job_ticket.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "util/safe_files.h"
#include "host/memory_host.h"
#include "host/plist_value.h"
#include "util/log.h"
#include "util/plugin_identity.h"

namespace orlix {
namespace {

namespace fs = std::filesystem;

// A memory host installed as the current host, with its own temporary folder.
class TicketTest : public ::testing::Test {
 protected:
  // mkdtemp rewrites the XXXXXX in the writable array and creates the folder, so each test gets a
  // folder of its own.
  void SetUp() override {
    char pattern[] = "/tmp/orlix-ticket-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The trailing slash counts: a saved path is this text followed directly by Orlix.temp and a
    // UUID.
    host_.SetTemporaryFolder(dir_.string() + "/");
    // This folder is never created; newer releases only name a path in it.
    host_.SetCacheFolder("/var/cache/orlixpde/");
  }
  // Removes the folder together with any file a test saved.
  void TearDown() override { fs::remove_all(dir_); }

  // All tickets share settings_ticket_ and the memory host's settings; key_ is the settings key
  // under which a saved path is recorded.
  KAVJobTicket MakeTicket() { return KAVJobTicket(&settings_ticket_, host_.GetPrintSettings(), key_); }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Members are built in declaration order, so the host is installed as current before
  // settings_ticket_ takes its session and settings.
  MemoryHost host_;
  ScopedCurrentHost installed_{host_};
  PrintSettingsTicket settings_ticket_{host_.GetPrintSession(), host_.GetPrintSettings()};
  std::string key_ = CreatePostscriptDataFileKey();
  fs::path dir_;
};

TEST(TicketKeyTest, IsThePrefixFollowedByTheBundleIdentifier) {
  // The key is the fixed prefix followed by the bundle identifier.
  EXPECT_EQ(CreatePostscriptDataFileKey(), std::string("KAV.PSData.") + kPluginBundleIdentifier);
}

TEST_F(TicketTest, KeepsFragmentsInOrderOfAddition) {
  KAVJobTicket ticket = MakeTicket();
  EXPECT_EQ(ticket.session(), nullptr);
  EXPECT_EQ(ticket.Key(), key_);
  // The last argument is the number of bytes taken from the data.
  ticket.Add(kSiteFeature, "a", 1);
  ticket.Add(kSiteSuppressFeature, "*VXOrientation", 14);
  ticket.Add(kSiteFeature, "a", 1);  // never merged or de-duplicated
  ticket.Add(kSiteDriverComment, "", 0);
  // Null data gives an empty fragment, whatever the count.
  ticket.Add(kSiteFeature, nullptr, 5);
  const std::vector<TicketFragment> expected = {
      {kSiteFeature, "a"}, {kSiteSuppressFeature, "*VXOrientation"}, {kSiteFeature, "a"},
      {kSiteDriverComment, ""}, {kSiteFeature, ""}};
  EXPECT_EQ(ticket.Fragments(), expected);
  // Create empties the list.
  ticket.Create();
  EXPECT_TRUE(ticket.Fragments().empty());
}

TEST_F(TicketTest, ControlCodeGoesToPageSizeSiteAndLongCodeIsLeftOut) {
  KAVJobTicket ticket = MakeTicket();
  ScopedLogCapture log;
  // *PageSize code goes to the page-size site, whatever site was asked for.
  ticket.AddControlCode(kSiteFeature, "*PageSize", "<</PageSize [595 842]>> setpagedevice");
  // Code of exactly kMaxControlFeatureCode bytes is kept; code one byte longer is dropped and its
  // keyword is logged.
  ticket.AddControlCode(kSiteFeature, "*VXDuplex", std::string(kMaxControlFeatureCode, 'x'));
  ticket.AddControlCode(kSiteFeature, "*VXTooLong", std::string(kMaxControlFeatureCode + 1, 'x'));
  ASSERT_EQ(ticket.Fragments().size(), 2u);
  EXPECT_EQ(ticket.Fragments()[0].site, kSitePageSize);
  EXPECT_EQ(ticket.Fragments()[1].site, kSiteFeature);
  EXPECT_EQ(ticket.Fragments()[1].data.size(), kMaxControlFeatureCode);
  EXPECT_TRUE(log.sink().Contains("*VXTooLong"));
}

TEST_F(TicketTest, XmlAlternatesIntegerAndDataAndReadsBack) {
  // A site of any sign and data with zero bytes, 0xff bytes and a newline must all come back.
  const std::vector<TicketFragment> fragments = {
      {kSiteSuppressFeature, "*VXOrientation"}, {kSitePageSize, ""}, {kSiteFeature, std::string("\x00\xff\n", 3)}};
  const std::string xml = TicketXml(fragments);
  EXPECT_NE(xml.find("<array>"), std::string::npos);
  EXPECT_NE(xml.find("<integer>-9</integer>"), std::string::npos);
  EXPECT_NE(xml.find("<data>"), std::string::npos);
  EXPECT_EQ(ParseTicketXml(xml), fragments);
  // An integer without its data item is refused rather than read as a shorter list.
  EXPECT_FALSE(ParseTicketXml("<plist><array><integer>1</integer></array></plist>").has_value());
}

// The ticket text is written directly; it must stay what libplist writes.
TEST_F(TicketTest, XmlIsWhatLibplistWrites) {
  std::vector<TicketFragment> fragments;
  // Sizes 0 to 3 give each base64 remainder, and the larger ones give longer encoded runs.
  for (std::size_t size : {0, 1, 2, 3, 50, 51, 52, 101, 102, 103, 1000}) {
    std::string data;
    for (std::size_t i = 0; i < size; ++i) data += static_cast<char>((i * 37 + size) & 0xFF);
    // The site is the size minus 9, so integers from -9 to 991, most of them with no named site,
    // must pass through unchanged.
    fragments.push_back({static_cast<PostScriptInjectionSite>(static_cast<int>(size) - 9), data});
  }
  fragments.push_back({kSiteSuppressFeature, "*VXOrientation"});
  // Each prefix of the list is compared, from one fragment up to all twelve.
  for (std::size_t n = 1; n <= fragments.size(); ++n) {
    const std::vector<TicketFragment> some(fragments.begin(), fragments.begin() + static_cast<std::ptrdiff_t>(n));
    orlix::PlistArray items;
    for (const TicketFragment& f : some) {
      items.emplace_back(static_cast<std::int64_t>(f.site));
      items.emplace_back(orlix::PlistData(f.data.begin(), f.data.end()));
    }
    // The expected text is the plist writer's form of an array that alternates site integers and
    // data items.
    EXPECT_EQ(TicketXml(some), orlix::ToPlistXml(orlix::PlistValue(std::move(items)))) << n << " fragments";
  }
  EXPECT_EQ(ParseTicketXml(TicketXml(fragments)), fragments);
  // An empty list reads back as an empty list, not as a refusal.
  EXPECT_EQ(ParseTicketXml(TicketXml({})), std::vector<TicketFragment>{});
}

TEST_F(TicketTest, NewerReleasesNameAFileInTheCacheFolderWithoutWritingIt) {
  // Minor release 7 takes the newer path.
  host_.SetSystemMinorRelease(7);
  KAVJobTicket ticket = MakeTicket();
  ticket.Add(kSiteFeature, "%%KAVDriver\n");
  // Save returns the XML, and on this path SavedXml keeps it too.
  std::optional<std::string> xml = ticket.Save();
  ASSERT_TRUE(xml.has_value());
  EXPECT_EQ(ticket.SavedXml(), *xml);
  const std::string path = ticket.FileName();
  ASSERT_EQ(path.rfind("/var/cache/orlixpde/Orlix.temp", 0), 0u) << path;
  // 36 is the length of a UUID in text form with its hyphens.
  EXPECT_EQ(path.size(), std::string("/var/cache/orlixpde/Orlix.temp").size() + 36);
  EXPECT_FALSE(fs::exists(path));
  // Only the path goes into the settings, under key_; the file itself is never written.
  EXPECT_EQ(host_.settings().GetValue(key_), PlistValue(path));
  EXPECT_EQ(ParseTicketXml(*xml), ticket.Fragments());

  ticket.Save();
  // Each save draws a new name.
  EXPECT_NE(ticket.FileName(), path);  // every save names a new file
}

TEST_F(TicketTest, OlderReleasesWriteTheFileReadableButNotWritableByOthers) {
  host_.SetSystemMinorRelease(6);
  // A plain create under mask 077 would give 0600, so 0644 below shows that the mode is set
  // regardless of the mask.
  const mode_t old_mask = ::umask(077);  // the file must still be readable by the filter
  KAVJobTicket ticket = MakeTicket();
  ticket.Add(kSitePreparseEnd, "%%EndOrlixPreparse1: True\n");
  // The mask is put back right after Save and before any assertion, since a failing ASSERT returns
  // early.
  std::optional<std::string> xml = ticket.Save();
  ::umask(old_mask);
  ASSERT_TRUE(xml.has_value());
  // On this path SavedXml stays empty and the XML goes into the file.
  EXPECT_TRUE(ticket.SavedXml().empty());
  const std::string path = ticket.FileName();
  ASSERT_EQ(path.rfind(dir_.string() + "/Orlix.temp", 0), 0u) << path;
  EXPECT_EQ(ReadFile(path), *xml);
  struct stat info {};
  // lstat is used so that a link in place of the file would not pass as a regular file.
  ASSERT_EQ(::lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  EXPECT_EQ(host_.settings().GetValue(key_), PlistValue(path));
}

TEST_F(TicketTest, OlderReleasesRecordNoPathWhenTheFileCannotBeWritten) {
  host_.SetSystemMinorRelease(6);
  // This folder does not exist, so the file cannot be created.
  host_.SetTemporaryFolder((dir_ / "missing").string());
  ScopedLogCapture log;
  KAVJobTicket ticket = MakeTicket();
  ticket.Add(kSiteFeature, "x");
  // Save still returns the XML, but no file name and no settings entry are left behind.
  EXPECT_TRUE(ticket.Save().has_value());
  EXPECT_TRUE(ticket.FileName().empty());
  EXPECT_FALSE(host_.settings().GetValue(key_).has_value());
  EXPECT_TRUE(log.sink().Contains("cannot create"));
}

// The existing file stays unchanged, and the dangling link is not followed, so its target is never
// created.
TEST_F(TicketTest, ExclusiveWriteRefusesExistingFilesAndLinks) {
  const std::string existing = (dir_ / "existing").string();
  std::ofstream(existing) << "old";
  const std::string link = (dir_ / "link").string();
  const std::string target = (dir_ / "target").string();
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  ScopedLogCapture log;
  EXPECT_FALSE(WriteNewFileExclusively(existing, "new", 0644));
  EXPECT_EQ(ReadFile(existing), "old");  // neither replaced nor removed
  EXPECT_FALSE(WriteNewFileExclusively(link, "new", 0644));
  EXPECT_FALSE(fs::exists(target));  // the link was not followed
}

TEST(CreateRandomFileNameTest, HeadThenAFreshUpperCaseUuid) {
  const std::string a = KAVJobTicket::CreateRandomFileName("/tmp/Orlix.temp", nullptr);
  const std::string b = KAVJobTicket::CreateRandomFileName("/tmp/Orlix.temp", nullptr);
  EXPECT_NE(a, b);
  // 15 is the length of the head "/tmp/Orlix.temp".
  ASSERT_EQ(a.size(), 15u + 36u);
  const std::string uuid = a.substr(15);
  for (std::size_t i = 0; i < uuid.size(); ++i) {
    // Hyphens sit at positions 8, 13, 18 and 23; every other character is a digit or a letter from
    // A to F.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      EXPECT_EQ(uuid[i], '-');
    } else {
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(uuid[i])) || (uuid[i] >= 'A' && uuid[i] <= 'F')) << uuid;
    }
  }
  // A null head gives the bare UUID.
  EXPECT_EQ(KAVJobTicket::CreateRandomFileName(nullptr, nullptr).size(), 36u);

  char out[256];
  const std::string long_head(300, 'h');
  // The returned name is whole, 300 plus 36 = 336, while out receives at most 255 characters and a
  // terminator.
  const std::string name = KAVJobTicket::CreateRandomFileName(long_head.c_str(), out);
  EXPECT_EQ(name.size(), 336u);
  EXPECT_EQ(std::string(out), name.substr(0, 255));  // cut and terminated
}

// *VXSpotPriority and *vxgrayoverride are not stored. The match is on whole names, since
// *VXSpotPriorityX is stored.
TEST_F(TicketTest, SetStoresEveryOptionExceptTheDynamicColourOnes) {
  PlistDictionary values;
  values.Set("*VXDuplex", "DuplexTumble");
  values.Set("*VXSpotPriority", "On");
  values.Set("*vxgrayoverride", "On");
  values.Set("*VXSpotPriorityX", "kept");
  // The first two arguments have no effect on what is stored here.
  settings_ticket_.Set("unused", "unused", values);
  PlistDictionary stored = *host_.settings().CopyAsDictionary();
  EXPECT_EQ(stored.size(), 2u);
  EXPECT_EQ(*stored.Find("*VXDuplex"), PlistValue("DuplexTumble"));
  EXPECT_NE(stored.Find("*VXSpotPriorityX"), nullptr);

  PrintSettingsTicket detached(nullptr, nullptr);
  // Without settings the call must simply return.
  detached.Set("", "", values);  // no settings: nothing happens
}

TEST_F(TicketTest, GetReadsIntegers) {
  MemoryPrintSettings& settings = host_.settings();
  settings.SetValue("int", 42);
  settings.SetValue("real", 3.0);
  settings.SetValue("fraction", 2.5);
  settings.SetValue("huge", static_cast<std::int64_t>(1) << 40);
  settings.SetValue("text", "7");
  struct Case {
    const char* key;
    int status;
    int value;
  };
  // Integral values give 1, the real 3.0 included; a fraction gives 0 with the value cut, 2.5 to
  // 2; an integer beyond int range gives 0; text gives 0 and leaves the value as it was; a missing
  // key gives kHostNotAvailable.
  const Case cases[] = {
      {"int", 1, 42}, {"real", 1, 3}, {"fraction", 0, 2}, {"huge", 0, 0}, {"text", 0, -1},
      {"missing", kHostNotAvailable, -1},
  };
  for (const Case& c : cases) {
    int value = -1;
    EXPECT_EQ(settings_ticket_.Get(c.key, value), c.status) << c.key;
    // The value stored for the out-of-range case is not checked.
    if (std::string(c.key) != "huge") {
      EXPECT_EQ(value, c.value) << c.key;
    }
  }
  int value = 0;
  // A settings ticket with no settings gives kHostBadArgument.
  EXPECT_EQ(PrintSettingsTicket(nullptr, nullptr).Get("int", value), kHostBadArgument);
}

}  // namespace
}  // namespace orlix
