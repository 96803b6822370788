#include "filters/command_processor.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "filters/ticket_lookup.h"
#include "jobticket/injection_site.h"
#include "jobticket/kav_job_ticket.h"
#include "filters/queue_data_rights.h"
#include "serverdata/ppd_file_ptr.h"
#include "serverdata/published_server_data.h"
#include "serverdata/section_chunks.h"
#include "support/other_user.h"
#include "support/ppd_messages.h"

namespace orlix {
namespace {

namespace fs = std::filesystem;

// Driver folders in a fresh temporary folder.
class CommandProcessorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the buffer must be writable. Each test gets its own
    // folder, and TearDown removes it.
    char pattern[] = "/tmp/orlix-cmd-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    folders_ = QueueFoldersBelow(root_);
    // Tests append file names straight to these folder paths.
    for (const std::string& dir : {folders_.tickets, folders_.bidi, folders_.cache}) fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(root_); }

  CommandOutcome Run(std::string_view title, std::string_view text, std::string user = "alice",
                     bool administrator = false) {
    CommandRequest request;
    request.title = title;
    request.text = text;
    request.queue = "orlix-x7500";
    request.user = std::move(user);
    request.folders = folders_;
    // ppd_ stays empty unless MakePpd has run, so tests that never make a PPD run without one.
    request.ppd = ppd_;
    // The update tests treat this URI's host and port as the queue's own server.
    request.device_uri = "ipp://127.0.0.1:9/ipp/print";
    request.administrator = administrator;
    return ProcessCommand(request);
  }
  CommandOutcome RunAsAdministrator(std::string_view title, std::string_view text) {
    return Run(title, text, "root", true);
  }

  // The queue's PPD, as the scheduler keeps it: each "PPD:" item replaces
  // the line of its keyword, new lines go after the first.
  void MakePpd() {
    ppd_ = root_ + "/queue.ppd";
    // A minimal header. Apply keeps its first line in place and inserts new lines right after it.
    std::ofstream(ppd_) << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*LanguageVersion: English\n"
                           "*ModelName: \"Orlix\"\n*NickName: \"Orlix\"\n*PCFileName: \"ORX.PPD\"\n";
  }
  // Reads the current PPD, then turns the outcome's messages into PPD lines. For each line, the
  // keyword is everything up to and including the first ':', and any line starting with it is
  // dropped before the new line is inserted. For example, "*VXLocalJPPresets0001: ..." replaces
  // the old line of chunk 0001. Inserting at position 1 puts each later line above the earlier
  // ones.
  void Apply(const CommandOutcome& outcome) {
    std::ifstream in(ppd_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::istringstream updates(testsupport::PpdLinesFromMessages(outcome.messages));
    for (std::string line; std::getline(updates, line);) {
      const std::string keyword = line.substr(0, line.find(':') + 1);
      std::erase_if(lines, [&](const std::string& l) { return l.rfind(keyword, 0) == 0; });
      lines.insert(lines.begin() + 1, line);
    }
    // The whole file is rewritten, so lines that were dropped are really gone.
    std::ofstream out(ppd_, std::ios::trunc);
    for (const std::string& line : lines) out << line << "\n";
  }
  std::string StoredSection(const std::string& key) {
    // Reads back through the same PPD file access the published data uses, so a chunk the Apply
    // step left wrong shows up here.
    PpdFilePtr ppd = OpenPpdFile(ppd_.c_str());
    return std::string(ReadSectionFromPpd(ppd.get(), key).bytes.view());
  }

  std::string TicketPath(const std::string& name) const { return folders_.tickets + name; }

  std::string root_;
  std::string ppd_;
  QueueFolders folders_;
};

// Reads bytes unchanged, binary mode, for exact comparisons.
std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// "PPD:" lines: every value Base64 or the empty "" terminator, every
// keyword at most 40 characters, every line within 1024 bytes.
void ExpectSafeUpdateMessages(const std::string& messages) {
  // One item: a keyword of 1 to 40 letters or digits, '=', then Base64 or the literal "" that ends
  // a section.
  static const std::regex kItem(R"(^[A-Za-z0-9]{1,40}=([A-Za-z0-9+/]+=*|""))");
  std::size_t start = 0;
  while (start < messages.size()) {
    const std::size_t end = messages.find('\n', start);
    const std::string line = messages.substr(start, end - start);
    start = end + 1;
    if (line.rfind("PPD:", 0) != 0) continue;
    // The +1 counts the newline, so a full line including it stays within 1024 bytes.
    EXPECT_LE(line.size() + 1, 1024u);
    std::size_t pos = 4;
    // Items follow "PPD:" one by one, each after a single space, and each must match the item
    // pattern.
    while (pos < line.size()) {
      ASSERT_EQ(line[pos], ' ');
      const std::size_t next = line.find(' ', pos + 1);
      const std::string item = line.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
      EXPECT_TRUE(std::regex_match(item, kItem)) << item;
      pos = next == std::string::npos ? line.size() : next;
    }
  }
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Rebuilds a section straight from the messages, without a PPD. Every " key..." item is mapped
// from its name to its value, with "" becoming empty. ReadSection then asks for chunks by the
// names ChunkName gives for each index.
std::string SectionFromMessages(const std::string& messages, const std::string& key) {
  std::map<std::string, std::string> items;
  std::size_t pos = 0;
  while ((pos = messages.find(' ' + key, pos)) != std::string::npos) {
    const std::size_t eq = messages.find('=', pos);
    const std::size_t end = messages.find_first_of(" \n", eq);
    std::string value = messages.substr(eq + 1, end - eq - 1);
    if (value == "\"\"") value.clear();
    items[messages.substr(pos + 1, eq - pos - 1)] = value;
    pos = end;
  }
  SectionReadResult result = ReadSection(key, [&](std::uint32_t index) -> std::optional<std::string_view> {
    // A chunk that was never sent answers nullopt.
    auto it = items.find(ChunkName(key, index));
    if (it == items.end()) return std::nullopt;
    return std::string_view(it->second);
  });
  return std::string(result.bytes.view());
}

TEST_F(CommandProcessorTest, SectionCommandsBecomeUpdateMessages) {
  struct Case {
    std::string title;
    std::string key;
  };
  const Case cases[] = {
      {"Command_KAVPrefs", "VXDriverPreference"},
      {"Command_KAVPrefs0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", "VXDriverPreference"},
      {"Command_PRINTERLOCALPRESETS", "VXLocalJPPresets"},
  };
  // Quotes, newlines and enough text for several message lines.
  std::string text = "<dict><key>\"quoted\"</key>\n";
  // 3000 varied lowercase letters, so the section needs more than one message line.
  for (int i = 0; i < 3000; ++i) text += static_cast<char>('a' + (i * 7919) % 26);
  for (const Case& c : cases) {
    const CommandOutcome outcome = RunAsAdministrator(c.title, text);
    EXPECT_TRUE(outcome.accepted) << c.title << outcome.messages;
    ExpectSafeUpdateMessages(outcome.messages);
    // The section reassembled from the messages must equal the text byte for byte, quotes and
    // newline included.
    EXPECT_EQ(SectionFromMessages(outcome.messages, c.key), text) << c.title;
  }
}

constexpr char kId[] = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";

// The write title carries the ticket id directly after the command name.
std::string WriteTitle(const std::string& id = kId) { return "Command_WritePSTemp" + id; }

TEST_F(CommandProcessorTest, OneCommandWritesTheTicketForItsUserAndId) {
  const std::string xml = TicketXml({{kSiteFeature, "(x) pop"}});
  const CommandOutcome written = Run(WriteTitle(), xml);
  ASSERT_TRUE(written.accepted) << written.messages;
  const std::string name = TicketFileName("alice", kId);
  // The file name tells neither the user nor anything but the id.
  EXPECT_EQ(name, "522b276a356bdf39013dfabea2cd43e141ecc9e8." + std::string(kId));
  struct stat info {};
  ASSERT_EQ(::stat(TicketPath(name).c_str(), &info), 0);
  // Only the writing process's user may read or write the ticket.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_uid, ::geteuid());

  // Another user's job naming the same id finds nothing and leaves it alone.
  const JobTicketLookup foreign = LoadJobTicket(kId, "bob", "7", folders_);
  EXPECT_FALSE(foreign.fragments);
  EXPECT_NE(foreign.error.find("no ticket"), std::string::npos) << foreign.error;
  EXPECT_TRUE(fs::exists(TicketPath(name)));

  // Read once by alice's job (the id in either case), then gone.
  std::string lower = kId;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The id is matched case-insensitively, and a successful read removes the ticket file.
  const JobTicketLookup lookup = LoadJobTicket(lower, "alice", "8", folders_);
  ASSERT_TRUE(lookup.fragments.has_value()) << lookup.error;
  EXPECT_EQ(lookup.fragments->size(), 1u);
  EXPECT_FALSE(fs::exists(TicketPath(name)));
  const JobTicketLookup again = LoadJobTicket(kId, "alice", "9", folders_);
  EXPECT_FALSE(again.fragments);
  EXPECT_FALSE(again.error.empty());
}

TEST_F(CommandProcessorTest, TicketIdsAreUsedOnceAndTheEmptyTextDiscards) {
  const std::string xml = TicketXml({{kSiteFeature, "x"}});
  const std::string name = TicketFileName("alice", kId);
  EXPECT_TRUE(Run(WriteTitle(), xml, "alice").accepted);
  // A second write of the same id never replaces the first.
  EXPECT_FALSE(Run(WriteTitle(), TicketXml({{kSiteFeature, "y"}}), "alice").accepted);
  // bob writes his own ticket under the same id; alice's stays hers.
  EXPECT_TRUE(Run(WriteTitle(), TicketXml({{kSiteFeature, "bob"}}), "bob").accepted);
  // A one-character text of kEmptyCommandText discards the caller's own ticket under that id, and
  // only that user's ticket.
  EXPECT_TRUE(Run(WriteTitle(), std::string_view(kEmptyCommandText, 1), "bob").accepted);
  EXPECT_FALSE(fs::exists(TicketPath(TicketFileName("bob", kId))));
  EXPECT_EQ(ReadFileText(TicketPath(name)), xml);
  // The old announcement is accepted and changes nothing.
  const CommandOutcome old = Run("Command_PSTempFileName", TicketPath("Orlix.tempA"), "alice");
  EXPECT_TRUE(old.accepted);
  EXPECT_NE(old.messages.find("INFO: "), std::string::npos);
  EXPECT_FALSE(fs::exists(TicketPath("Orlix.tempA")));
  // alice's discard removes hers.
  EXPECT_TRUE(Run(WriteTitle(), std::string_view(kEmptyCommandText, 1), "alice").accepted);
  EXPECT_FALSE(fs::exists(TicketPath(name)));
}

TEST_F(CommandProcessorTest, WritingATicketSweepsTicketsOlderThanADay) {
  const std::string old_path = TicketPath(TicketFileName("carol", "11111111-2222-3333-4444-555555555555"));
  const std::string fresh_path = TicketPath(TicketFileName("carol", "66666666-2222-3333-4444-555555555555"));
  for (const std::string& path : {old_path, fresh_path}) {
    std::ofstream(path) << "x";
    ::chmod(path.c_str(), 0600);
  }
  // 25 hours is past the one-day age. The fresh ticket, written moments ago, must survive the
  // sweep.
  const auto day_ago = fs::file_time_type::clock::now() - std::chrono::hours(25);
  fs::last_write_time(old_path, day_ago);
  EXPECT_TRUE(Run(WriteTitle(), TicketXml({{kSiteFeature, "x"}})).accepted);
  EXPECT_FALSE(fs::exists(old_path));
  EXPECT_TRUE(fs::exists(fresh_path));
}

TEST_F(CommandProcessorTest, BadInputIsRefusedWithAnErrorLine) {
  // Each is one byte over its limit.
  const std::string big_section(kMaxSectionTextBytes + 1, 'x');
  const std::string big_text(kMaxCommandTextBytes + 1, 'x');
  struct Case {
    const char* name;
    std::string title;
    std::string text;
  };
  // Every case is sent as alice without administrator rights. Each fails on its input: the title,
  // a length limit, an id that is not a UUID, a locale with a quote or too long, a file name or
  // folder outside what is allowed, or a text without delimiters.
  const Case cases[] = {
      {"unknown title", "Command_FormatDisk", "x"},
      {"title case matters", "COMMAND_KAVPREFS", "x"},
      {"oversized section", "Command_KAVPrefs", big_section},
      {"oversized text", "Command_WritePSTemp", big_text},
      {"ticket without id", "Command_WritePSTemp", TicketXml({})},
      {"ticket id not a UUID", "Command_WritePSTemp../../x", TicketXml({})},
      {"locale with quote", "Command_LocaleCode", "en\"US"},
      {"locale too long", "Command_LocaleCode", std::string(100, 'e')},
      {"foreign update file", "Command_DeleteUpdateFiles", "../../etc/passwd"},
      {"mailbox outside", "Command_PSVXDestination", "/Library/Caches/KAV/../../etc"},
      {"update without delimiters", "Command_UpdateCommands", "just text"},
  };
  for (const Case& c : cases) {
    const CommandOutcome outcome = Run(c.title, c.text);
    EXPECT_FALSE(outcome.accepted) << c.name;
    // The answer starts with an ERROR line and carries no PPD update.
    EXPECT_EQ(outcome.messages.rfind("ERROR: ", 0), 0u) << c.name << ": " << outcome.messages;
    EXPECT_EQ(outcome.messages.find("PPD:"), std::string::npos) << c.name;
    EXPECT_LT(outcome.messages.size(), 2047u) << c.name;
  }
  // Nothing was made in the ticket folder but what the cases may not make.
  for (const auto& entry : fs::directory_iterator(folders_.tickets)) ADD_FAILURE() << entry.path();
}

TEST_F(CommandProcessorTest, DamagedTicketXmlIsRefused) {
  // XML cut off in the middle is refused before anything is written.
  EXPECT_FALSE(Run(WriteTitle(), "<plist><array><integer>81").accepted);
  EXPECT_FALSE(fs::exists(TicketPath(TicketFileName("alice", kId))));
}

TEST_F(CommandProcessorTest, QueueFilesCommands) {
  // The trailing newline is dropped and the locale is written as the first line of the queue's
  // .locale file.
  EXPECT_TRUE(Run("Command_LocaleCode", "de_DE\n").accepted);
  std::ifstream locale(folders_.bidi + "orlix-x7500.locale");
  std::string line;
  std::getline(locale, line);
  EXPECT_EQ(line, "de_DE");

  std::ofstream(folders_.bidi + "orlix-x7500.bididata") << "x";
  std::ofstream(folders_.bidi + "orlix-x7500.open") << "";
  std::ofstream(folders_.bidi + "other.bididata") << "x";
  // A named file removes only that file. The one-character empty text then removes this queue's
  // remaining files but leaves those of other queues.
  EXPECT_TRUE(RunAsAdministrator("Command_DeleteUpdateFiles", "orlix-x7500.open").accepted);
  EXPECT_TRUE(fs::exists(folders_.bidi + "orlix-x7500.bididata"));
  EXPECT_FALSE(fs::exists(folders_.bidi + "orlix-x7500.open"));
  EXPECT_TRUE(RunAsAdministrator("Command_DeleteUpdateFiles", std::string_view(kEmptyCommandText, 1)).accepted);
  EXPECT_FALSE(fs::exists(folders_.bidi + "orlix-x7500.bididata"));
  EXPECT_TRUE(fs::exists(folders_.bidi + "other.bididata"));

  EXPECT_TRUE(Run("Command_PSVXDestination", "/Library/Caches/KAV/Box_1").accepted);
  // The queue's own server (the device URI's host) refuses the connection:
  // accepted, and the cause is named.
  const CommandOutcome update = Run("Command_UpdateCommands", "ID-1::DELIMIT::127.0.0.1:9::DELIMIT::/tmp/kavcopy.ppd");
  EXPECT_TRUE(update.accepted) << update.messages;
  EXPECT_NE(update.messages.find("refused"), std::string::npos) << update.messages;
}

// What one user may change for every user of the queue, and what only an
// administrator may.
TEST_F(CommandProcessorTest, QueueWideDataNeedsAnAdministratorToDeleteOrRedirect) {
  MakePpd();
  // Two records, each ended by the "Data End" string: the queue's own with localhost:9, and a
  // second named Other. without_other drops that record and changes the address.
  const std::string list =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>orlix-x7500</string>"
      "<string>localhost:9</string><true/><string>2</string><string>----- Data End -----</string>"
      "<string>Other</string><string>o.example</string><false/><string>2</string>"
      "<string>----- Data End -----</string></array></plist>";
  const std::string without_other =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>orlix-x7500</string>"
      "<string>10.9.9.9</string><true/><string>2</string><string>----- Data End -----</string></array></plist>";
  // Applied as administrator, so the list is in the queue's PPD before any user case runs.
  Apply(RunAsAdministrator("Command_KAVPrefs", list));
  std::ofstream(folders_.bidi + "orlix-x7500.bididata") << "last good";
  struct Case {
    const char* name;
    std::string title, text;
    bool user_ok, administrator_ok;
  } cases[] = {
      {"delete server data", "Command_DeleteUpdateFiles", "orlix-x7500.bididata", false, true},
      {"fetch from elsewhere", "Command_UpdateCommands", "I::DELIMIT::192.0.2.1::DELIMIT::x.ppd", false, true},
      {"fetch from the device's host", "Command_UpdateCommands", "I::DELIMIT::127.0.0.1:9::DELIMIT::x.ppd", true, true},
      {"address list that drops a record", "Command_KAVPrefs", without_other, false, true},
      {"address list that is not a list", "Command_KAVPrefs", "just text", false, true},
      {"address list keeping every record", "Command_KAVPrefs", list, true, true},
      {"language", "Command_LocaleCode", "de", true, true},
      {"local presets", "Command_PRINTERLOCALPRESETS", "<presets/>", true, true},
  };
  // Each case is first sent by plain user alice. A refusal must name the need for an administrator
  // and change nothing in the PPD.
  for (const Case& c : cases) {
    const CommandOutcome user = Run(c.title, c.text);
    EXPECT_EQ(user.accepted, c.user_ok) << c.name << ": " << user.messages;
    if (!c.user_ok) {
      EXPECT_EQ(user.messages.rfind("ERROR: ", 0), 0u) << user.messages;
      EXPECT_NE(user.messages.find("administrator"), std::string::npos) << user.messages;
      EXPECT_EQ(user.messages.find("PPD:"), std::string::npos) << c.name;
    }
  }
  // The user cases ran first, so the file must still be there. The administrator's delete below
  // removes it.
  EXPECT_TRUE(fs::exists(folders_.bidi + "orlix-x7500.bididata")) << "a user deleted the server data";
  // A user's list without Other must not have replaced the stored one.
  EXPECT_NE(StoredSection("VXDriverPreference").find("Other"), std::string::npos);
  // The remembered address of the queue counts as its server too.
  const CommandOutcome remembered =
      Run("Command_UpdateCommands", "I::DELIMIT::localhost:9::DELIMIT::x.ppd", "alice");
  EXPECT_TRUE(remembered.accepted) << remembered.messages;
  for (const Case& c : cases) {
    if (c.title == "Command_UpdateCommands" && c.text.find("192.0.2.1") != std::string::npos) continue;  // slow
    EXPECT_EQ(RunAsAdministrator(c.title, c.text).accepted, c.administrator_ok) << c.name;
  }
  EXPECT_FALSE(fs::exists(folders_.bidi + "orlix-x7500.bididata"));
}

TEST(QueueAdministrator, RootAndTheAdministratorGroupOnly) {
  // root counts without any lookup. An empty or unknown name never counts.
  EXPECT_TRUE(IsQueueAdministrator("root"));
  EXPECT_FALSE(IsQueueAdministrator(""));
  EXPECT_FALSE(IsQueueAdministrator("no-such-account-here"));
  const auto user = testsupport::TestUser("orlixtest-b");
  // Making local accounts needs root, so the rest is skipped without it.
  if (!user) GTEST_SKIP() << "needs root to make local accounts";
  EXPECT_FALSE(IsQueueAdministrator(user->name));
  if (::getgrnam(kQueueAdministratorGroup) == nullptr) GTEST_SKIP() << "no group " << kQueueAdministratorGroup;
  const auto admin = testsupport::TestUser("orlixtest-adm");
  ASSERT_TRUE(admin);
  const char* argv[] = {"gpasswd", "-a", "orlixtest-adm", kQueueAdministratorGroup, nullptr};
  pid_t pid = 0;
  // gpasswd adds the test account to the administrator group. After that, the same kind of account
  // that was refused above must count.
  ASSERT_EQ(::posix_spawnp(&pid, "gpasswd", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(IsQueueAdministrator(admin->name));
}

// A store smaller than the last leaves no data of the last one behind: the
// PPD shrinks back to what the new text needs.
TEST_F(CommandProcessorTest, SmallerStoreEmptiesTheChunksOfTheLargerOne) {
  MakePpd();
  // Re-reads the PPD size each time it is called.
  const auto size = [&] { return fs::file_size(ppd_); };
  const std::uintmax_t empty_size = size();
  std::string big;  // hardly compressible: many chunks
  std::uint32_t state = 12345;
  // 64 KiB of varied printable characters, so the stored chunks stay many.
  for (int i = 0; i < 64 * 1024; ++i) {
    state = state * 1103515245u + 12345u;
    big += static_cast<char>('!' + (state >> 16) % 90);
  }
  Apply(RunAsAdministrator("Command_PRINTERLOCALPRESETS", big));
  ASSERT_EQ(StoredSection("VXLocalJPPresets"), big);
  const std::uintmax_t big_size = size();
  // The small store is sent by a plain user. Local presets are open to users, as the earlier
  // rights test shows.
  const CommandOutcome small = Run("Command_PRINTERLOCALPRESETS", "<presets/>");
  ExpectSafeUpdateMessages(small.messages);
  Apply(small);
  EXPECT_EQ(StoredSection("VXLocalJPPresets"), "<presets/>");
  // Every line of the big store is emptied: what is left is the keyword of
  // each former chunk, no data.
  std::ifstream in(ppd_);
  std::size_t chunk_lines = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("*VXLocalJPPresets", 0) != 0) continue;
    ++chunk_lines;
    // Chunk 0000 holds the new text. A line of at most 24 bytes has room for a chunk keyword and
    // an empty value, but not for data.
    if (line.rfind("*VXLocalJPPresets0000:", 0) != 0) {
      EXPECT_LE(line.size(), 24u) << line;
    }
  }
  // Over 100 emptied chunk lines show the big store was spread over that many chunks.
  EXPECT_GT(chunk_lines, 100u);
  // The PPD grew by less than a quarter of what the big store added over the empty file.
  EXPECT_LT(size() - empty_size, (big_size - empty_size) / 4) << big_size << " -> " << size();
}

// Old clients still send their remembered answers: refused, and what such
// stores left in the queue's PPD is emptied.
TEST_F(CommandProcessorTest, RememberedAnswersAreNoLongerKeptInTheQueue) {
  MakePpd();
  const std::string old = "<dict><key>bob</key><string>1" + std::string(2000, 'x') + "</string></dict>";
  CommandOutcome left;
  // Writes old data the way an earlier store would have: chunked section lines, with no command
  // involved.
  left.messages = FormatPpdUpdateMessages("VXPopupJnData", EncodeSectionChunks(old));
  Apply(left);
  ASSERT_EQ(StoredSection("VXPopupJnData"), old);
  // Even though the command is refused, its messages still carry the lines that empty the old
  // section.
  const CommandOutcome outcome = Run("command_PopupJnData", "<dict><key>alice</key><string>2</string></dict>");
  EXPECT_FALSE(outcome.accepted);
  Apply(outcome);
  EXPECT_EQ(StoredSection("VXPopupJnData"), "");
  EXPECT_EQ(ReadTextFile(ppd_).find("eNr"), std::string::npos) << "old chunks are emptied";
}

// Each request's answer is published in the queue's PPD for desktops that
// never see this machine's folders: read back with libcups, a later
// request's answer goes first, the data stays until a fetch replaces it, and
// a smaller publish leaves no chunk of a larger one.
TEST_F(CommandProcessorTest, ServerDataAnswersArePublishedInThePPD) {
  using State = PublishedServerData::State;
  MakePpd();
  // Each read opens the PPD afresh, so it sees the last Apply.
  auto answer = [&](const std::string& id) {
    PpdFilePtr ppd = OpenPpdFile(ppd_.c_str());
    EXPECT_NE(ppd, nullptr);
    return ReadPublishedServerData(ppd.get(), id);
  };
  std::string big;  // a bidi data text of many lines that compresses poorly
  std::uint32_t state = 777;
  // 200 lines of 60 varied letters each, so the published data needs many chunks.
  for (int line = 0; line < 200; ++line) {
    big += "VXTrayInfo" + std::to_string(line) + ": ";
    for (int i = 0; i < 60; ++i) {
      state = state * 1103515245u + 12345u;
      big += static_cast<char>('A' + (state >> 16) % 26);
    }
    big += "\n";
  }
  // The arguments are PPD path, request id, whether the fetch succeeded, and the text. The call
  // answers with messages to apply, not with a changed file.
  const std::string first = PublishServerDataMessages(ppd_, "REQ-1", true, big);
  ExpectSafeUpdateMessages(first);
  CommandOutcome outcome;
  outcome.messages = first;
  Apply(outcome);
  const std::uintmax_t big_size = fs::file_size(ppd_);
  EXPECT_EQ(answer("REQ-1").state, State::kData);
  EXPECT_EQ(answer("REQ-1").text, big);
  // An id that was never published reads as pending.
  EXPECT_EQ(answer("REQ-2").state, State::kPending);

  // A failed fetch: its reason is the answer, the last good data stays.
  outcome.messages = PublishServerDataMessages(ppd_, "REQ-2", false, "cannot connect: connection refused\nmore");
  Apply(outcome);
  EXPECT_EQ(answer("REQ-2").state, State::kError);
  // The newline in the reason becomes a space, so the reason stays on the request's single list
  // line.
  EXPECT_EQ(answer("REQ-2").text, "cannot connect: connection refused more");
  EXPECT_EQ(answer("REQ-1").text, big);

  // A smaller text replaces the data; the chunks of the larger are emptied.
  outcome.messages = PublishServerDataMessages(ppd_, "REQ-3", true, "VXTonerInfo0000: x\n");
  ExpectSafeUpdateMessages(outcome.messages);
  Apply(outcome);
  EXPECT_EQ(answer("REQ-3").text, "VXTonerInfo0000: x\n");
  EXPECT_EQ(answer("REQ-1").text, "VXTonerInfo0000: x\n");  // the newest data answers an older "ok"
  // The list holds one line per request, newest first: the id, then "ok" or "error" with its
  // reason.
  EXPECT_EQ(StoredSection("VXServerDataAnswers"), "REQ-3 ok\nREQ-2 error cannot connect: connection refused more\nREQ-1 ok\n");
  EXPECT_LT(fs::file_size(ppd_), big_size / 3);

  // Only the most recent requests are kept; an id cannot be a list line.
  for (int i = 0; i < 20; ++i) {
    outcome.messages = PublishServerDataMessages(ppd_, "R" + std::to_string(i), false, "refused");
    Apply(outcome);
  }
  EXPECT_EQ(answer("R19").state, State::kError);
  // R4 to R19 are the sixteen newest requests and are still listed. R3 has sixteen newer after it,
  // has dropped out, and reads as pending like an unknown id.
  EXPECT_EQ(answer("R4").state, State::kError);
  EXPECT_EQ(answer("R3").state, State::kPending);
  for (const char* id : {"", "two words", "line\nbreak"})
    EXPECT_EQ(PublishServerDataMessages(ppd_, id, false, "x"), "") << id;
}

// The request as the panel sends it: an unreachable server's cause reaches
// the PPD under the request's id.
TEST_F(CommandProcessorTest, AnUnreachableServerIsPublishedUnderTheRequestsId) {
  MakePpd();
  // Nothing answers at the device's host, so the fetch fails. The command is still accepted, and
  // the failure is published under ID-9.
  const CommandOutcome update = Run("Command_UpdateCommands", "ID-9::DELIMIT::127.0.0.1:9::DELIMIT::/tmp/kavcopy.ppd");
  EXPECT_TRUE(update.accepted) << update.messages;
  ExpectSafeUpdateMessages(update.messages);
  Apply(update);
  PpdFilePtr ppd = OpenPpdFile(ppd_.c_str());
  const PublishedServerData answer = ReadPublishedServerData(ppd.get(), "ID-9");
  EXPECT_EQ(answer.state, PublishedServerData::State::kError);
  EXPECT_NE(answer.text.find("refused"), std::string::npos) << answer.text;
}

TEST(CommandBaseName, StripsOnlyAUuid) {
  // Only a whole 36-character UUID at the end is stripped.
  EXPECT_EQ(CommandBaseName("Command_KAVPrefs0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"), "Command_KAVPrefs");
  EXPECT_EQ(CommandBaseName("Command_KAVPrefs"), "Command_KAVPrefs");
  // A single non-hex character leaves the title as it is.
  EXPECT_EQ(CommandBaseName("Command_KAVPrefs0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1fX"),
            "Command_KAVPrefs0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1fX");
  // A title that is only a UUID keeps it, since there is no command name before it.
  EXPECT_EQ(CommandBaseName("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"), "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
}

// Reuses the command fixture for its folders and for Run.
class TicketLookupTest : public CommandProcessorTest {};

TEST_F(TicketLookupTest, OnlyTheJobUsersOwnPlainTicketIsUsed) {
  const std::string xml = TicketXml({{kSiteFeature, "x"}});
  const std::string name = TicketFileName("alice", kId);
  // Writes a ticket file with exactly the given mode.
  auto plant = [&](const std::string& file, const std::string& text, mode_t mode) {
    std::ofstream(folders_.tickets + file) << text;
    ::chmod((folders_.tickets + file).c_str(), mode);
  };
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string reference;
    const char* error;  // part of the expected error
  };
  // The cases run in order and build on one another. The first plants alice's ticket, a later one
  // removes it, the link case leaves a symlink under the ticket's name, and each later case
  // removes what is there before planting its own file.
  const Case cases[] = {
      {"a path instead of an id", [&] { plant(name, xml, 0600); }, folders_.tickets + name, "not a ticket id"},
      {"an id with a path", [&] {}, std::string(kId) + "/../x", "not a ticket id"},
      {"missing", [&] { fs::remove(folders_.tickets + name); }, kId, "no ticket"},
      {"a link", [&] { plant("real", xml, 0600); fs::create_symlink(folders_.tickets + "real", folders_.tickets + name); },
       kId, "not used"},
      {"writable by others", [&] { fs::remove(folders_.tickets + name); plant(name, xml, 0666); }, kId, "not used"},
      {"damaged", [&] { fs::remove(folders_.tickets + name); plant(name, "<plist>", 0600); }, kId, "damaged"},
  };
  for (const Case& c : cases) {
    c.prepare();
    const JobTicketLookup lookup = LoadJobTicket(c.reference, "alice", "5", folders_);
    // A refused ticket gives no fragments and an error naming the cause.
    EXPECT_FALSE(lookup.fragments) << c.name;
    EXPECT_NE(lookup.error.find(c.error), std::string::npos) << c.name << ": " << lookup.error;
  }
  // No reference: nothing to use and nothing wrong.
  const JobTicketLookup none = LoadJobTicket("", "alice", "5", folders_);
  EXPECT_FALSE(none.fragments);
  EXPECT_TRUE(none.error.empty());
}

TEST_F(TicketLookupTest, ADocumentCountSharesTheTicketAcrossOneJobsDocuments) {
  const std::string xml = TicketXml({{kSiteFeature, "x"}});
  const std::string name = TicketFileName("alice", kId);
  std::ofstream(folders_.tickets + name) << xml;
  ::chmod((folders_.tickets + name).c_str(), 0600);
  // "/3" after the id allows three documents of one job to read the same ticket.
  const std::string reference = std::string(kId) + "/3";
  for (int document = 1; document <= 3; ++document) {
    // Another job of the same user cannot take over the claimed ticket.
    if (document == 2) {
      // Job 12 claimed the ticket with its first document, so job 13 of the same user gets
      // nothing.
      EXPECT_FALSE(LoadJobTicket(reference, "alice", "13", folders_).fragments);
    }
    const JobTicketLookup lookup = LoadJobTicket(reference, "alice", "12", folders_);
    EXPECT_TRUE(lookup.fragments) << document << ": " << lookup.error;
  }
  // The third read uses up the count and removes the file, so a fourth read finds nothing.
  EXPECT_TRUE(fs::is_empty(folders_.tickets));
  EXPECT_FALSE(LoadJobTicket(reference, "alice", "12", folders_).fragments);
  // A count of zero, one with a leading zero, non-digits, no digits at all, and 1000 are all
  // refused.
  for (const char* bad : {"/0", "/1000", "/x", "/", "/01"}) {
    EXPECT_FALSE(ParseTicketReference(std::string(kId) + bad)) << bad;
  }
}

TEST_F(TicketLookupTest, TicketOfAnotherUserIsNeitherUsedNorRemoved) {
  // Giving a file to another owner needs root, so without it the test is skipped.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file away";
  const std::string path = folders_.tickets + TicketFileName("alice", kId);
  std::ofstream(path) << TicketXml({{kSiteFeature, "x"}});
  ::chmod(path.c_str(), 0600);
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  const JobTicketLookup lookup = LoadJobTicket(kId, "alice", "5", folders_);
  EXPECT_FALSE(lookup.fragments);
  EXPECT_NE(lookup.error.find("another user"), std::string::npos) << lookup.error;
  // The lookup names the other owner and leaves that user's file in place.
  EXPECT_TRUE(fs::exists(path));
}

}  // namespace
}  // namespace orlix
