// Two local users (not root) print through the sandbox's queue the way
// people do, at the same time: every document at the print server carries
// exactly its own print's notes and options, a ticket reaches only its own
// user's job, a print whose ticket cannot be had fails loudly, nothing of a
// print's notes is readable by the other user, and no ticket is left over.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string_view>
#include <thread>

#include "cups_sandbox_env.h"
#include "filters/ticket_lookup.h"
#include "jobticket/injection_site.h"
#include "jobticket/kav_job_ticket.h"
#include "serverdata/command_job_seam.h"
#include "test_users.h"
#include "util/plugin_identity.h"

namespace orlix::cups_test {
namespace {

namespace fs = std::filesystem;

const std::string kSamples = ORLIX_SAMPLES_DIR;
const std::string kDocument = kSamples + "/one-page.ps";
const std::string kOrlixpde = std::string(ORLIX_BUILD_DIR) + "/tools/orlixpde";
constexpr char kDumpJobVariable[] = "ORLIX_TEST_DUMP_JOB";

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

// The documents the server received after `before`, waiting (up to 60 s)
// until there are `count`.
std::vector<std::string> NewDocuments(const std::vector<std::string>& before, std::size_t count) {
  const std::set<std::string> old(before.begin(), before.end());
  std::vector<std::string> found;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    found.clear();
    for (const std::string& path : ServerDocuments()) {
      if (!old.count(path)) found.push_back(path);
    }
    if (found.size() >= count || std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::vector<std::string> texts;
  // A document may still be being written: read it once it ends.
  for (const std::string& path : found) {
    std::string text;
    for (int i = 0; i < 50; ++i) {
      text = ReadFile(path);
      if (text.find("%%EOF") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    texts.push_back(text);
  }
  return texts;
}

// The ticket files of the test users (other tests' users are not ours to judge).
std::vector<std::string> TicketFiles() {
  std::vector<std::string> prefixes;
  for (const char* user : {"orlixpde-test-a", "orlixpde-test-b"}) {
    prefixes.push_back(TicketFileName(user, "00000000-0000-0000-0000-000000000000").substr(0, 41));
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(TicketFolder())) {
    const std::string name = entry.path().filename();
    for (const std::string& prefix : prefixes) {
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
  }
  return names;
}

class TwoUsersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SandboxRunning()) GTEST_SKIP() << "the CUPS sandbox does not run here";
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the test users";
    std::optional<TestUser> a = EnsureTestUser("orlixpde-test-a");
    std::optional<TestUser> b = EnsureTestUser("orlixpde-test-b");
    if (!a || !b) GTEST_SKIP() << "the test users cannot be made here";
    a_ = *a;
    b_ = *b;
    // The queue's PPD as lpadmin leaves it (a command job's answer may have
    // rewritten it with the scheduler's umask).
    const std::string ppd = std::string(std::getenv("CUPS_SERVERROOT")) + "/ppd/" + kQueue + ".ppd";
    // (The scheduler may be rewriting it just now: it is briefly missing.)
    int changed = -1;
    for (int i = 0; i < 100 && (changed = ::chmod(ppd.c_str(), 0640)) != 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(changed, 0) << ppd;
    struct stat info {};
    ASSERT_EQ(::stat(ppd.c_str(), &info), 0);
    ASSERT_EQ(info.st_uid, 0u);
  }
  void TearDown() override {
    RemoveTestUserConfig(a_);
    RemoveTestUserConfig(b_);
  }

  std::vector<std::string> PrintCommand(const std::string& note, const std::string& duplex) const {
    return {kOrlixpde, "print", "-d", kQueue, "--keys", kSamples + "/demo-keys.conf", "--timeout", "120",
            "-o", "Notes1=" + note, "-o", "VXDuplex=" + duplex, kDocument};
  }

  TestUser a_, b_;
};

TEST_F(TwoUsersTest, PrintsOfTwoUsersAtOnceEachReachTheServerWithTheirOwnTicket) {
  const std::vector<std::string> before = ServerDocuments();
  struct Print {
    std::string note;
    std::string duplex;
    StartedProgram program;
  };
  std::vector<Print> prints;
  for (int i = 0; i < 5; ++i) {
    for (const TestUser* user : {&a_, &b_}) {
      Print print;
      print.note = user->name + "-print-" + std::to_string(i);
      print.duplex = (i + (user == &b_)) % 2 == 0 ? "DuplexTumble" : "DuplexNoTumble";
      print.program = StartAs(*user, PrintCommand(print.note, print.duplex));
      prints.push_back(std::move(print));
    }
  }
  std::map<std::string, std::string> duplex_of;
  for (Print& print : prints) {
    std::string output;
    EXPECT_EQ(Finish(print.program, &output), 0) << print.note << ": " << output;
    EXPECT_NE(output.find("completed"), std::string::npos) << output;
    duplex_of[print.note] = print.duplex;
  }

  const std::vector<std::string> documents = NewDocuments(before, prints.size());
  ASSERT_EQ(documents.size(), prints.size());
  std::set<std::string> seen;
  for (const std::string& doc : documents) {
    // Exactly one print's note (in the header and in its feature block), and
    // that print's own duplex choice.
    std::set<std::string> notes;
    for (std::size_t at = doc.find("%%KAVCustom1: "); at != std::string::npos; at = doc.find("%%KAVCustom1: ", at + 1)) {
      notes.insert(doc.substr(at + 14, doc.find('\n', at) - at - 14));
    }
    ASSERT_EQ(notes.size(), 1u) << ::testing::PrintToString(notes);
    const std::string note = *notes.begin();
    EXPECT_EQ(Count(doc, "%%BeginFeature: *Notes1 " + note + "\n"), 1u) << note;
    EXPECT_EQ(Count(doc, "%%BeginFeature: *VXDuplex "), 1u) << note;
    ASSERT_TRUE(duplex_of.count(note)) << note;
    EXPECT_TRUE(seen.insert(note).second) << "two documents carry " << note;
    EXPECT_NE(doc.find("%%BeginFeature: *VXDuplex " + duplex_of[note]), std::string::npos) << note;
  }
  EXPECT_EQ(seen.size(), prints.size());
  EXPECT_TRUE(TicketFiles().empty()) << ::testing::PrintToString(TicketFiles());
}

// A command job as `user` writing the ticket `id` (what the print path sends).
int WriteTicketAs(const TestUser& user, const std::string& id, const std::string& xml) {
  const std::string file = user.config + "/ticket.xml";
  std::ofstream(file) << xml;
  ::chmod(file.c_str(), 0644);
  std::string output;
  const int status = RunAs(user,
                           {"lp", "-d", kQueue, "-t", "Command_WritePSTemp" + id, "-o",
                            "document-format=application/vnd.cups-command", file},
                           &output);
  EXPECT_EQ(status, 0) << output;
  // The command job ends quickly; the ticket is then in the folder.
  for (int i = 0; i < 100 && TicketFiles().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return status;
}

// The id of the job `lp` reported ("request id is Q-N (1 file(s))").
int JobIdFromLp(const std::string& output) {
  const std::size_t dash = output.find(std::string(kQueue) + "-");
  return dash == std::string::npos ? 0 : std::atoi(output.c_str() + dash + std::string(kQueue).size() + 1);
}

TEST_F(TwoUsersTest, AJobOfAnotherUserNamingATicketIdGetsNothingAndTheOwnerStillDoes) {
  const std::string id = NewUUIDString();
  const std::string key = CreatePostscriptDataFileKey();
  ASSERT_EQ(WriteTicketAs(a_, id, TicketXml({{kSiteDriverComment, "%%KAVDriver: a's ticket"}})), 0);
  ASSERT_EQ(TicketFiles().size(), 1u);

  // b names a's id: b's job stops with the reason, a's ticket stays.
  const std::vector<std::string> before = ServerDocuments();
  std::string output;
  ASSERT_EQ(RunAs(b_, {"lp", "-d", kQueue, "-o", key + "=" + id, kDocument}, &output), 0) << output;
  const int stolen = JobIdFromLp(output);
  ASSERT_GT(stolen, 0) << output;
  EXPECT_EQ(WaitForJobState(stolen), IPP_JSTATE_STOPPED);
  EXPECT_NE(JobMessage(stolen).find("no ticket"), std::string::npos) << JobMessage(stolen);
  cupsCancelJob2(CUPS_HTTP_DEFAULT, kQueue, stolen, 0);
  EXPECT_EQ(TicketFiles().size(), 1u);

  // a's own job gets it, once.
  ASSERT_EQ(RunAs(a_, {"lp", "-d", kQueue, "-o", key + "=" + id, kDocument}, &output), 0) << output;
  const int own = JobIdFromLp(output);
  EXPECT_EQ(WaitForJobState(own), IPP_JSTATE_COMPLETED) << JobMessage(own);
  const std::vector<std::string> documents = NewDocuments(before, 1);
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_NE(documents[0].find("%%KAVDriver: a's ticket"), std::string::npos);
  EXPECT_TRUE(TicketFiles().empty());
}

TEST_F(TwoUsersTest, APrintWhoseTicketCannotBeWrittenFailsAndSubmitsNothing) {
  const std::string tickets = TicketFolder();
  const std::vector<std::string> before = ServerDocuments();
  ASSERT_EQ(::chmod(tickets.c_str(), 0500), 0);  // the filters' user cannot create the ticket
  std::string output;
  const int status = RunAs(a_, PrintCommand("unwritten", "DuplexTumble"), &output);
  ::chmod(tickets.c_str(), 0700);
  EXPECT_EQ(status, 1) << output;
  EXPECT_NE(output.find("not written"), std::string::npos) << output;
  EXPECT_NE(output.find("Permission denied"), std::string::npos) << output;
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(ServerDocuments().size(), before.size());
  EXPECT_TRUE(TicketFiles().empty());
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, kQueue, 0, CUPS_WHICHJOBS_ACTIVE);
  cupsFreeJobs(count, jobs);
  EXPECT_EQ(count, 0) << "the failed ticket's job is not left waiting";
}

TEST_F(TwoUsersTest, AStoppedQueueIsReportedWithItsReasonWithinSeconds) {
  std::string output;
  ASSERT_EQ(RunProgram({"cupsdisable", "-r", "maintenance", kQueue}, &output), 0) << output;
  const auto start = std::chrono::steady_clock::now();
  const int status = RunAs(a_, PrintCommand("stopped", "DuplexTumble"), &output);
  const auto took = std::chrono::steady_clock::now() - start;
  RunProgram({"cupsenable", kQueue});
  EXPECT_EQ(status, 1) << output;
  EXPECT_NE(output.find("printer '" + std::string(kQueue) + "' is stopped: maintenance"), std::string::npos)
      << output;
  EXPECT_LT(took, std::chrono::seconds(15));
  EXPECT_TRUE(TicketFiles().empty());
}

TEST_F(TwoUsersTest, AQueueWhosePPDCannotBeHadIsNamedAsSuch) {
  const std::string raw = "orlix-test-raw";
  std::string output;
  ASSERT_EQ(RunProgram({"lpadmin", "-p", raw, "-E", "-v", "file:/dev/null"}, &output), 0) << output;
  const int status = RunAs(a_, {kOrlixpde, "print", "-d", raw, kDocument}, &output);
  RunProgram({"lpadmin", "-x", raw});
  EXPECT_EQ(status, 2) << output;
  EXPECT_NE(output.find("cannot read the PPD of queue '" + raw + "'"), std::string::npos) << output;
  EXPECT_EQ(output.find("not one this driver serves"), std::string::npos) << output;
}

TEST_F(TwoUsersTest, AQueueThatIsNotThereIsNamedAsSuch) {
  std::string output;
  const int status = RunAs(a_, {kOrlixpde, "print", "-d", "orlix-test-missing", kDocument}, &output);
  EXPECT_EQ(status, 2) << output;
  EXPECT_NE(output.find("no queue 'orlix-test-missing' on the print system"), std::string::npos) << output;
  EXPECT_EQ(output.find("cannot read the PPD"), std::string::npos) << output;
}

// Not a test of its own: run as another user (with kDumpJobVariable naming
// a job), prints every attribute of that job this user may see.
TEST(TwoUsersHelper, DumpJobAttributes) {
  const char* job = std::getenv(kDumpJobVariable);
  if (job == nullptr || !SandboxRunning()) GTEST_SKIP() << "a helper for TwoUsersTest";
  for (const char* which : {"job", "list"}) {
    ipp_t* request = ippNewRequest(std::string(which) == "job" ? IPP_OP_GET_JOB_ATTRIBUTES : IPP_OP_GET_JOBS);
    if (std::string(which) == "job") {
      ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr,
                   (std::string("ipp://localhost/jobs/") + job).c_str());
    } else {
      ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/printers/");
      ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    }
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    ASSERT_NE(response, nullptr) << cupsLastErrorString();
    for (ipp_attribute_t* a = ippFirstAttribute(response); a != nullptr; a = ippNextAttribute(response)) {
      if (ippGetName(a) == nullptr) continue;
      char value[4096];
      ippAttributeString(a, value, sizeof value);
      std::printf("ATTR %s=%s\n", ippGetName(a), value);
    }
    ippDelete(response);
  }
}

TEST_F(TwoUsersTest, AnotherUserReadsNoneOfAPrintsNotesInItsJobAttributes) {
  const char* const secrets[] = {"4321", "hunter22", "acct-778899"};
  std::vector<std::string> command = {kOrlixpde, "print", "-d", kQueue, "--keys", kSamples + "/demo-keys.conf",
                                      "--json", "-o", "VXSecurePIN=4321", "-o", "VXDSPassword=hunter22",
                                      "-o", "Notes1=acct-778899", "-o", "VXDuplex=DuplexTumble", kDocument};
  std::string output;
  ASSERT_EQ(RunAs(a_, command, &output), 0) << output;
  const std::size_t at = output.find("\"job_id\": ");
  ASSERT_NE(at, std::string::npos) << output;
  const std::string job = std::to_string(std::atoi(output.c_str() + at + 10));

  ::setenv(kDumpJobVariable, job.c_str(), 1);
  std::string seen;
  const int status = RunAs(b_, {std::string(ORLIX_BUILD_DIR) + "/tests/cups/cups_tests",
                                "--gtest_filter=TwoUsersHelper.DumpJobAttributes"},
                           &seen);
  ::unsetenv(kDumpJobVariable);
  ASSERT_EQ(status, 0) << seen;
  ASSERT_NE(seen.find("ATTR job-id=" + job), std::string::npos) << seen;
  // The job names its ticket by an id and carries only standard attributes.
  // As a value of its own: the digits of a PIN also turn up inside job
  // UUIDs and ticket ids ("...-4321-...").
  const auto contains_word = [&seen](std::string_view word) {
    const auto alnum = [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '.';
    };
    for (std::size_t at = seen.find(word); at != std::string::npos; at = seen.find(word, at + 1)) {
      const std::size_t end = at + word.size();
      if ((at == 0 || !alnum(seen[at - 1])) && (end == seen.size() || !alnum(seen[end]))) return true;
    }
    return false;
  };
  for (const char* secret : secrets) EXPECT_FALSE(contains_word(secret)) << secret << "\n" << seen;
  for (const char* keyword : {"VXSecurePIN", "VXDSPassword", "Notes1", "VXDuplex"}) {
    EXPECT_EQ(seen.find(keyword), std::string::npos) << keyword << "\n" << seen;
  }
  EXPECT_NE(seen.find("sides=two-sided-short-edge"), std::string::npos) << seen;
}

}  // namespace
}  // namespace orlix::cups_test
