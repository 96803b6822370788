// The printer-address list: records, data blocks, and both homes of the
// list (a file on release 6, the queue's PPD through a command job after).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "connectivity/kav_tandem_printer_plist.h"
#include "connectivity/address_list_merge.h"
#include "connectivity/printer_list_file.h"
#include "filters/command_processor.h"
#include "host/memory_host.h"
#include "serverdata/command_job_seam.h"
#include "serverdata/diagnostics.h"
#include "serverdata/ppd_msg_hdlr.h"
#include "serverdata/section_test_support.h"
#include "serverdata/wide_text.h"

namespace {

using orlix::PlistArray;
using orlix::PlistValue;

// Wraps a brace list of mixed values, strings and booleans alike, into a PlistArray, so that each
// test can spell out the list elements in order.
PlistArray Strings(std::initializer_list<PlistValue> values) { return PlistArray(values); }

// A record reads: name, address, flag, version "2", then its blocks, then kTandemRecordEnd. At
// index 0 a boolean stands where the address belongs, so no record starts there; the match is the
// record at index 2, which Exists returns.
TEST(TandemPrinterList, NamesMatchInAnyCaseAndDamagedRecordsAreSkipped) {
  KAVTandemPrinterPList list(Strings({"Printer A", true, "Printer A", "10.0.0.5", true, "2", kTandemRecordEnd}));
  bool found = false;
  EXPECT_EQ(list.Exists("printer a", &found), 2u);
  EXPECT_TRUE(found);
  EXPECT_EQ(list.Find("PRINTER A"), "10.0.0.5");
  // getIPEnabled reads the flag of the matching record; an unknown name gives false.
  EXPECT_TRUE(list.getIPEnabled("printer a"));
  EXPECT_EQ(list.Find("Other"), "");
  EXPECT_FALSE(list.getIPEnabled("Other"));
  // setIPEnabled reports whether a record was found; for an unknown name it adds nothing.
  EXPECT_FALSE(list.setIPEnabled("Other", true));
  EXPECT_TRUE(list.setIPEnabled("Printer A", false));
  EXPECT_FALSE(list.getIPEnabled("Printer A"));
}

TEST(TandemPrinterList, AddCreatesAndUpdatesRecords) {
  KAVTandemPrinterPList list{PlistArray()};
  // Add on an empty list creates a full version-2 record, closed by the end marker.
  EXPECT_TRUE(list.Add("Orlix", "srv1", true));
  EXPECT_EQ(list.Elements(), Strings({"Orlix", "srv1", true, "2", kTandemRecordEnd}));
  // The block header "5:1" holds the block id and its line count, and the lines follow it.
  list.AddDataBlob("Orlix", 1, 5, {"keep me"});
  // A name that differs only in case updates the existing record. The stored name keeps its
  // spelling, the address and flag change, and the block stays.
  EXPECT_TRUE(list.Add("ORLIX", "srv2", false));
  EXPECT_EQ(list.Elements(), Strings({"Orlix", "srv2", false, "2", "5:1", "keep me", kTandemRecordEnd}));
  EXPECT_TRUE(list.IsModified());
}

TEST(TandemPrinterList, OlderRecordsAreBroughtUpToVersionTwo) {
  // A version-0 record with no end marker is rewritten by Add as a plain version-2 record, and its
  // trailing "old" is dropped.
  KAVTandemPrinterPList v0(Strings({"P", "a", false, "0", "old"}));
  v0.Add("P", "b", true);
  EXPECT_EQ(v0.Elements(), Strings({"P", "b", true, "2", kTandemRecordEnd}));

  // The version-1 record holds a count "2", the two counted items and "tail". Add replaces
  // everything up to Q's name with a version-2 record, and Q follows untouched.
  KAVTandemPrinterPList v1(Strings({"P", "a", false, "1", "2", "x", "y", "tail", "Q", "q", true, "2", kTandemRecordEnd}));
  v1.Add("P", "b", true);
  EXPECT_EQ(v1.Elements(),
            Strings({"P", "b", true, "2", kTandemRecordEnd, "Q", "q", true, "2", kTandemRecordEnd}));
}

TEST(TandemPrinterList, DataBlocksAreReplacedByIdOnly) {
  KAVTandemPrinterPList list(Strings({"P", "a", true, "2", "21:3", "l1", "l2", "l3", kTandemRecordEnd}));
  // Block 1 is not block 21, though "21:3" contains "1:".
  list.AddDataBlob("P", 2, 1, {"one", "two"});
  EXPECT_EQ(list.Elements(),
            Strings({"P", "a", true, "2", "1:2", "one", "two", "21:3", "l1", "l2", "l3", kTandemRecordEnd}));
  // Replacing block 21 removes its three lines and puts the new one-line block first, ahead of
  // block 1.
  list.AddDataBlob("P", 1, 21, {"new"});
  EXPECT_EQ(list.Elements(), Strings({"P", "a", true, "2", "21:1", "new", "1:2", "one", "two", kTandemRecordEnd}));

  std::vector<std::string> lines;
  // Lookup by name ignores case here too, as Find does.
  EXPECT_TRUE(list.GetDataBlob("p", 1, &lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
  // An id with no block and a name with no record both give false.
  EXPECT_FALSE(list.GetDataBlob("P", 7, &lines));
  EXPECT_FALSE(list.GetDataBlob("Other", 1, &lines));
  EXPECT_TRUE(list.AddDataBlob("Other", 1, 1, {"x"}));  // no record: nothing
}

TEST(TandemPrinterList, LinesThatAreNotUtf8KeepTheirPlace) {
  KAVTandemPrinterPList list(Strings({"P", "a", true, "2", kTandemRecordEnd}));
  list.AddDataBlob("P", 3, 4, {"a", "b\xFF", "c"});
  std::vector<std::string> lines;
  ASSERT_TRUE(list.GetDataBlob("P", 4, &lines));
  // The byte that is not UTF-8 becomes the Unicode replacement character, and the line stays
  // second of three.
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b\xEF\xBF\xBD", "c"}));
}

// Only version-2 records have blocks, so the "1:1" in this version-1 record is not read as a
// block.
TEST(TandemPrinterList, OldVersionsHaveNoBlocks) {
  KAVTandemPrinterPList list(Strings({"P", "a", true, "1", "1:1", "x", kTandemRecordEnd}));
  std::vector<std::string> lines;
  EXPECT_FALSE(list.GetDataBlob("P", 1, &lines));
}

// A queue whose name equals another record's address, version, block header
// or block line is a new record: names are compared at record starts only.
TEST(TandemPrinterList, NamesMatchOnlyAtRecordStarts) {
  const PlistArray original = Strings({"Orlix", "2", true, "2", "0:1", "*VXDuplex", kTandemRecordEnd});
  // Each name equals a value inside Orlix's record: its address, its block header, its block line
  // or the end marker.
  for (const char* name : {"2", "0:1", "*VXDuplex", kTandemRecordEnd}) {
    KAVTandemPrinterPList list(original);
    bool found = true;
    list.Exists(name, &found);
    EXPECT_FALSE(found) << name;
    EXPECT_EQ(list.Find(name), "") << name;
    // Add and AddDataBlob append a new record after Orlix's and leave Orlix's elements as they
    // were.
    list.Add(name, "10.0.0.9", false);
    list.AddDataBlob(name, 1, 0, {"*VXStaple"});
    PlistArray expected = original;
    for (const PlistValue& v : Strings({name, "10.0.0.9", false, "2", "0:1", "*VXStaple", kTandemRecordEnd}))
      expected.push_back(v);
    EXPECT_EQ(list.Elements(), expected) << name;
    std::vector<std::string> lines;
    // Orlix's own block must still be found after the new record has been added.
    ASSERT_TRUE(list.GetDataBlob("Orlix", 0, &lines)) << name;
    EXPECT_EQ(lines, std::vector<std::string>{"*VXDuplex"}) << name;
  }
}

// A damaged record (a version-"1" count that is too large or no number, a
// block that claims more lines than its record holds before the next one
// starts) never takes the records after it along.
TEST(TandemPrinterList, ADamagedRecordKeepsTheRecordsAfterIt) {
  const PlistArray q = Strings({"Q", "q", true, "2", "0:1", "*VXStaple", kTandemRecordEnd});
  struct Case {
    const char* what;
    PlistArray damaged;
  };
  // In the loop, each damaged record is followed by the intact record q.
  const Case cases[] = {
      {"count too large", Strings({"P", "a", false, "1", "999", "x", "tail"})},
      {"count no number", Strings({"P", "a", false, "1", "many", "x", "tail"})},
      {"block longer than its record, no end marker", Strings({"P", "a", true, "2", "1:5", "w"})},
  };
  for (const Case& c : cases) {
    PlistArray elements = c.damaged;
    elements.insert(elements.end(), q.begin(), q.end());
    KAVTandemPrinterPList list(elements);
    std::vector<std::string> lines;
    // Whether the damaged block can be read depends on the case; when it can, only the one line it
    // really holds comes back.
    if (list.GetDataBlob("P", 1, &lines)) {
      EXPECT_EQ(lines, std::vector<std::string>{"w"}) << c.what;
    }
    // Rewriting P must stop where Q starts: the last q.size() elements must still be exactly q.
    list.Add("P", "b", true);
    list.AddDataBlob("P", 1, 1, {"new"});
    ASSERT_GE(list.Elements().size(), q.size()) << c.what;
    EXPECT_EQ(PlistArray(list.Elements().end() - static_cast<std::ptrdiff_t>(q.size()), list.Elements().end()), q)
        << c.what;
    EXPECT_EQ(list.Find("Q"), "q") << c.what;
    EXPECT_EQ(list.Find("P"), "b") << c.what;
    lines.clear();
    ASSERT_TRUE(list.GetDataBlob("P", 1, &lines)) << c.what;
    EXPECT_EQ(lines, std::vector<std::string>{"new"}) << c.what;
  }
}

// The queue as far as this list needs it: the driver's command processor
// answers the "Command_KAVPrefs" job, and, as the print system does, its
// "PPD:" messages become the "DriverPreference" section of the queue's PPD
// and an "ERROR:" line marks the completed job as refused.
class QueueStore {
 public:
  // The job-wait callback receives only a title, so the queue's state reaches it through this
  // pointer, which each SetUp points at its own fixture's instance.
  static QueueStore* current;
  std::string ppdPath;
  orlix::MemoryHost* host = nullptr;
  // Counts the callback's calls, one for each command job that a Save waited on.
  int waits = 0;

  // Answers the most recently sent command job. It checks the job's title, runs the job through
  // the command processor for the "Orlix" queue, and rewrites the queue's PPD from the PPD lines
  // that the messages produce.
  static orlix::CommandJobEnd Answer(const char* title) {
    QueueStore& q = *current;
    ++q.waits;
    const orlix::SentCommand& job = q.host->SentCommands().back();
    EXPECT_EQ(job.job_title, title);
    orlix::CommandRequest request;
    request.title = job.job_title;
    request.text = job.text;
    request.queue = "Orlix";
    const orlix::CommandOutcome outcome = orlix::ProcessCommand(request);
    const std::string lines = orlix_test::PpdLinesFromMessages(outcome.messages);
    // When the messages yield no PPD lines, the PPD file is left as it was, so the stored list
    // stays unchanged.
    if (!lines.empty()) std::ofstream(q.ppdPath) << orlix_test::MinimalPpd(lines);
    // An "ERROR:" anywhere in the messages makes the job count as refused.
    return outcome.messages.find("ERROR:") != std::string::npos ? orlix::CommandJobEnd::kRefused
                                                                 : orlix::CommandJobEnd::kCompleted;
  }
};
QueueStore* QueueStore::current = nullptr;

class StoredListTest : public ::testing::Test {
 protected:
  // Sets up the cache folder and a minimal PPD with no added lines, then the queue state and the
  // callback, then points XDG_CONFIG_HOME at the temp folder for the release-6 file.
  void SetUp() override {
    host_.SetCacheFolder(dir_.path() + "/cache/");
    host_.printer().SetPPDPath(dir_.Write("queue.ppd", orlix_test::MinimalPpd("")));
    queue_.ppdPath = *host_.printer().PPDPath();
    queue_.host = &host_;
    QueueStore::current = &queue_;
    // From here on, every Save that sends a command job waits through QueueStore::Answer.
    orlix::SetCommandJobWait(&QueueStore::Answer);
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    savedXdg_ = xdg ? std::optional<std::string>(xdg) : std::nullopt;
    // The old value was kept just above so that TearDown can restore it or unset the variable.
    setenv("XDG_CONFIG_HOME", (dir_.path() + "/config").c_str(), 1);
  }
  void TearDown() override {
    // Clearing the callback keeps it from reaching this fixture's QueueStore after the fixture is
    // gone.
    orlix::SetCommandJobWait(nullptr);
    if (savedXdg_) setenv("XDG_CONFIG_HOME", savedXdg_->c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
  }

  orlix_test::TempDir dir_;
  orlix::MemoryHost host_;
  // Declared after host_, so it is built after host_ and destroyed before it; while it lives,
  // host_ is installed as the current host.
  orlix::ScopedCurrentHost installed_{host_};
  QueueStore queue_;
  std::optional<std::string> savedXdg_;
};

TEST_F(StoredListTest, SavedThroughACommandJobAndReadBackFromThePPD) {
  {
    // With nothing stored yet the read fails, but Save still goes ahead; compare the cache-marker
    // case below.
    KAVTandemPrinterPList list;
    EXPECT_FALSE(list.ReadSucceeded());
    list.Add("Orlix", "srv.example.com", true);
    list.AddDataBlob("Orlix", 1, 3, {"Grüße"});
    ASSERT_TRUE(list.Save());
  }
  ASSERT_EQ(host_.SentCommands().size(), 1u);
  EXPECT_EQ(host_.SentCommands()[0].job_title.rfind("Command_KAVPrefs", 0), 0u);
  // "Command_KAVPrefs" is 16 characters and is followed by the 36-character id.
  EXPECT_EQ(host_.SentCommands()[0].job_title.size(), 16u + 36u);  // + UUID
  EXPECT_EQ(queue_.waits, 1);

  // A fresh list reads what the job stored in the queue's PPD.
  KAVTandemPrinterPList again;
  EXPECT_TRUE(again.ReadSucceeded());
  EXPECT_EQ(again.Find("orlix"), "srv.example.com");
  EXPECT_TRUE(again.getIPEnabled("Orlix"));
  std::vector<std::string> lines;
  ASSERT_TRUE(again.GetDataBlob("Orlix", 3, &lines));
  EXPECT_EQ(lines, std::vector<std::string>{"Grüße"});
}

// Two users of the queue read the list, each changes something else, both
// save: the second save keeps the first one's change.
TEST_F(StoredListTest, TwoUsersSavingAtOnceKeepBothChanges) {
  {
    KAVTandemPrinterPList first;
    first.Add("Orlix", "srv.example.com", true);
    first.AddDataBlob("Orlix", 1, 1, {"shortcuts v1"});
    first.AddDataBlob("Orlix", 1, 2, {"watermarks v1"});
    first.Add("Other", "other.example.com", false);
    ASSERT_TRUE(first.Save());
  }
  KAVTandemPrinterPList alice;
  // Both lists read the same stored state before either saves, so the second save meets a stored
  // list that is newer than the one it read.
  KAVTandemPrinterPList bob;  // read before alice saves
  alice.AddDataBlob("Orlix", 1, 1, {"alice's shortcuts"});
  alice.Add("Third", "third.example.com", true);
  bob.AddDataBlob("Orlix", 1, 2, {"bob's watermarks"});
  bob.setIPEnabled("Other", true);
  ASSERT_TRUE(alice.Save());
  ASSERT_TRUE(bob.Save());

  KAVTandemPrinterPList stored;
  std::vector<std::string> shortcuts, watermarks;
  ASSERT_TRUE(stored.GetDataBlob("Orlix", 1, &shortcuts));
  ASSERT_TRUE(stored.GetDataBlob("Orlix", 2, &watermarks));
  // Each list's block change survives, and so do the record that one list added and the flag that
  // the other list set.
  EXPECT_EQ(shortcuts, std::vector<std::string>{"alice's shortcuts"});
  EXPECT_EQ(watermarks, std::vector<std::string>{"bob's watermarks"});
  EXPECT_EQ(stored.Find("Third"), "third.example.com");
  EXPECT_TRUE(stored.getIPEnabled("Other"));
  EXPECT_EQ(stored.Find("Orlix"), "srv.example.com");
}

// MergeAddressLists takes the list as it was read (base), this side's version (mine) and the
// version stored now (theirs).
TEST(AddressListMerge, ChangesJoinRecordByRecordAndBlockByBlock) {
  using orlix::PlistArray;
  using orlix::PlistValue;
  // Builds a version-2 record with the flag set and the given block elements.
  auto record = [](const char* name, const char* address, std::vector<PlistValue> blocks) {
    PlistArray r{PlistValue(name), PlistValue(address), PlistValue(true), PlistValue("2")};
    for (PlistValue& b : blocks) r.push_back(std::move(b));
    r.emplace_back(kTandemRecordEnd);
    return r;
  };
  // Joins the given records into one list.
  auto join = [](std::initializer_list<PlistArray> records) {
    PlistArray out;
    for (const PlistArray& r : records) out.insert(out.end(), r.begin(), r.end());
    return out;
  };
  const PlistArray a = record("A", "a1", {PlistValue("1:1"), PlistValue("x")});
  const PlistArray aMine = record("A", "a2", {PlistValue("1:1"), PlistValue("x")});
  const PlistArray aTheirs = record("A", "a1", {PlistValue("1:1"), PlistValue("y")});
  const PlistArray b = record("B", "b1", {});
  const PlistArray bTheirs = record("B", "b9", {});
  // A version-0 record is not merged field by field: mine's whole record wins, so the flag change
  // in theirs is lost.
  struct Case {
    const char* name;
    PlistArray base, mine, theirs, expected;
  } cases[] = {
      {"nothing changed here: theirs", join({a, b}), join({a, b}), join({aTheirs, bTheirs}), join({aTheirs, bTheirs})},
      {"address here, block there", join({a}), join({aMine}), join({aTheirs}),
       record("A", "a2", {PlistValue("1:1"), PlistValue("y")})},
      {"removed there, untouched here", join({a, b}), join({a, b}), join({a}), join({a})},
      {"new here, kept", join({a}), join({a, b}), join({aTheirs}), join({aTheirs, b})},
      {"nothing stored yet", PlistArray{}, join({a}), PlistArray{}, join({a})},
      {"an old record is taken whole", PlistArray{PlistValue("C"), PlistValue("c"), PlistValue(true), PlistValue("0"), PlistValue("z")},
       PlistArray{PlistValue("C"), PlistValue("c2"), PlistValue(true), PlistValue("0"), PlistValue("z")},
       PlistArray{PlistValue("C"), PlistValue("c"), PlistValue(false), PlistValue("0"), PlistValue("z")},
       PlistArray{PlistValue("C"), PlistValue("c2"), PlistValue(true), PlistValue("0"), PlistValue("z")}},
  };
  // In "address here, block there", mine changed A's address to a2 and theirs changed block 1's
  // line to y, and the merge keeps both. A record removed only in theirs stays removed, and one
  // added only in mine is kept.
  for (const Case& c : cases) EXPECT_EQ(orlix::MergeAddressLists(c.base, c.mine, c.theirs), c.expected) << c.name;
}

// A list the queue's command processor refuses (above its limit for a
// section) is reported as not saved, and the stored list stays as it was.
TEST_F(StoredListTest, AListTheQueueRefusesIsNotSaved) {
  {
    KAVTandemPrinterPList list;
    list.Add("Orlix", "srv.example.com", true);
    ASSERT_TRUE(list.Save());
  }
  KAVTandemPrinterPList list;
  // One block of 300 lines of 1000 characters each, about 300 000 characters, goes past the
  // processor's limit for a section.
  list.AddDataBlob("Orlix", 300, 1, std::vector<std::string>(300, std::string(1000, 'w')));
  EXPECT_FALSE(list.Save());
  // Two waits: one for the first save and one for this refused save.
  EXPECT_EQ(queue_.waits, 2);
  KAVTandemPrinterPList again;
  EXPECT_EQ(again.Find("Orlix"), "srv.example.com");
  std::vector<std::string> lines;
  EXPECT_FALSE(again.GetDataBlob("Orlix", 1, &lines));

  // A job that was cancelled stored nothing either; one still pending when
  // the wait ends is answered later.
  again.Add("Orlix", "srv2.example.com", true);
  // A failed job makes Save report false.
  orlix::SetCommandJobWait([](const char*) { return orlix::CommandJobEnd::kFailed; });
  EXPECT_FALSE(again.Save());
  // The change not stored is still there to store.
  orlix::SetCommandJobWait([](const char*) { return orlix::CommandJobEnd::kNoEnd; });
  // kNoEnd counts as saved.
  EXPECT_TRUE(again.Save());
  // Four jobs were sent: the first save, the refused one, the failed one and the pending one.
  EXPECT_EQ(host_.SentCommands().size(), 4u);
}

// A list saved with nothing changed since it was read, or since it was last
// saved, sends no command job: each one is a job the queue runs before the
// next print. Putting back the same address and flag is no change.
TEST_F(StoredListTest, NothingChangedSendsNothing) {
  {
    KAVTandemPrinterPList list;
    list.Add("Orlix", "srv.example.com", false);
    ASSERT_TRUE(list.Save());
    // The second Save has nothing new since the first, so it sends no job.
    ASSERT_TRUE(list.Save());
  }
  ASSERT_EQ(host_.SentCommands().size(), 1u);
  KAVTandemPrinterPList again;
  // The same address and flag as stored leave the list unmodified.
  again.Add("Orlix", "srv.example.com", false);
  EXPECT_TRUE(again.Save());
  EXPECT_EQ(host_.SentCommands().size(), 1u);
  // A changed flag is a change, so this Save sends the second job.
  again.setIPEnabled("Orlix", true);
  EXPECT_TRUE(again.Save());
  EXPECT_EQ(host_.SentCommands().size(), 2u);
  KAVTandemPrinterPList third;
  // A fresh read shows the flag that job stored.
  EXPECT_TRUE(third.getIPEnabled("Orlix"));
}

// Elements of any type another program left in the list, dates included,
// survive a save of the list.
TEST_F(StoredListTest, ForeignElementsOfEveryTypeSurviveASave) {
  // One element each of date, integer, real, data and nested array, none of which forms a record.
  const PlistArray foreign = Strings({PlistValue(orlix::PlistDate{756216000, 0}), PlistValue(7), PlistValue(0.5),
                                      PlistValue(orlix::PlistData{0x01}), PlistValue(PlistArray{PlistValue("a")})});
  {
    KAVTandemPrinterPList list(foreign);
    // The record goes after the foreign elements, with a non-ASCII address that must survive the
    // trip through the PPD.
    list.Add("Orlix", "Papier glacé 紙", true);
    ASSERT_TRUE(list.Save());
  }
  KAVTandemPrinterPList again;
  ASSERT_TRUE(again.ReadSucceeded());
  ASSERT_GE(again.Elements().size(), foreign.size());
  // The foreign elements must come back first and in their original order.
  EXPECT_EQ(PlistArray(again.Elements().begin(), again.Elements().begin() + static_cast<std::ptrdiff_t>(foreign.size())),
            foreign);
  EXPECT_EQ(again.Find("Orlix"), "Papier glacé 紙");
}

TEST_F(StoredListTest, AnUnreadListWithACacheMarkerIsNotSaved) {
  std::filesystem::create_directories(dir_.path() + "/cache");
  // An empty file of this name in the cache folder is the marker that a list exists.
  dir_.Write("cache/KAV.TandemPrinterV2.plist", "");
  // The PPD holds a damaged section: not read, and the cache says a list exists.
  {
    orlix::ScopedDiagnosticCapture messages;
    // The handler's committed text is captured as diagnostic messages, and those become the PPD
    // lines of a "DriverPreference" section whose text is not a list.
    CPPDMsgHdlr("", "DriverPreference").Commit(std::wstring(L"not a list"));
    std::ofstream(queue_.ppdPath) << orlix_test::MinimalPpd(orlix_test::PpdLinesFromMessages(messages.text()));
  }
  KAVTandemPrinterPList list;
  EXPECT_TRUE(list.CachePresent());
  EXPECT_FALSE(list.ReadSucceeded());
  list.Add("P", "a", true);
  // A list that exists but could not be read is not overwritten: Save fails without sending a job.
  EXPECT_FALSE(list.Save());
  EXPECT_TRUE(host_.SentCommands().empty());
}

TEST_F(StoredListTest, AnEmptySectionClearsTheCacheMarker) {
  std::filesystem::create_directories(dir_.path() + "/cache");
  dir_.Write("cache/KAV.TandemPrinterV2.plist", "");
  KAVTandemPrinterPList list;
  // With the marker present but the queue's PPD as SetUp wrote it, CachePresent reports false and
  // Save goes ahead.
  EXPECT_FALSE(list.CachePresent());
  list.Add("P", "a", true);
  EXPECT_TRUE(list.Save());
}

TEST_F(StoredListTest, ReleaseSixKeepsTheListInTheUsersConfigurationFolder) {
  // On release 6 the list lives in a file under XDG_CONFIG_HOME, which SetUp pointed at the temp
  // folder.
  host_.SetSystemMinorRelease(6);
  {
    KAVTandemPrinterPList list;
    list.Add("Orlix", "10.1.2.3", false);
    ASSERT_TRUE(list.Save());
  }
  // No command job is sent on this release.
  EXPECT_TRUE(host_.SentCommands().empty());
  EXPECT_TRUE(std::filesystem::exists(dir_.path() + "/config/orlixpde/KAV.TandemPrinterV2.plist"));
  KAVTandemPrinterPList again;
  EXPECT_EQ(again.Find("Orlix"), "10.1.2.3");
}

TEST_F(StoredListTest, NoPrinterNoSave) {
  // With no current printer there is no queue to store the list in, so Save fails.
  host_.session().SetCurrentPrinter(nullptr);
  KAVTandemPrinterPList list;
  list.Add("P", "a", true);
  EXPECT_FALSE(list.Save());
}

TEST(PrinterListFileTest, KeepsThePCFileNames) {
  orlix_test::TempDir dir;
  dir.Write("PrinterList.plist",
            orlix::ToPlistXml(PlistValue(orlix::PlistDictionary{})) );
  EXPECT_FALSE(PrinterListFile(dir.path()).IsUsable());
  orlix::PlistDictionary d;
  d.Set("PCFILENAME", PlistValue(PlistArray{"ORX7500.PPD"}));
  dir.Write("PrinterList.plist", orlix::ToPlistXml(PlistValue(d)));
  PrinterListFile file(dir.path());
  ASSERT_TRUE(file.IsUsable());
  EXPECT_EQ(*file.PCFileNames(), PlistValue(PlistArray{"ORX7500.PPD"}));
  // A folder with no list file is not usable either.
  EXPECT_FALSE(PrinterListFile(dir.path() + "/missing").IsUsable());
}

}  // namespace
