// The queue's command processor as the scheduler runs it: the program the
// queue names (orlixpde-command) answers the job ticket's command itself and
// hands every other command to orlixpde-command-full beside it. Each is run
// here as a filter (argv, environment, the document as a file or on standard
// input) and compared with ProcessCommand, the library's answer: the same
// standard error, exit status and files.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "filters/command_processor.h"
#include "filters/filter_log.h"
#include "filters/ticket_command.h"
#include "filters/ticket_lookup.h"
#include "jobticket/injection_site.h"
#include "jobticket/ticket_xml.h"
#include "support/run_program.h"

namespace orlix {
namespace {

namespace fs = std::filesystem;

const std::string kProgramFolder = ORLIX_TOOLS_BIN_DIR "/orlixpde-command";
const std::string kSmallProgram = kProgramFolder + "/orlixpde-command";
const std::string kFullProgram = kProgramFolder + "/orlixpde-command-full";
constexpr char kQueue[] = "orlix-x7500";
constexpr char kUser[] = "alice";
constexpr char kId[] = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileText(const std::string& path, const std::string& text, mode_t mode) {
  std::ofstream(path, std::ios::binary) << text;
  ::chmod(path.c_str(), mode);
}

struct FilterRun {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string errors;
};

// Runs `program` as the scheduler runs a filter: argv[0] the queue's name,
// then `arguments`; standard input from `input` (or /dev/null); only the
// environment given.
FilterRun RunFilter(const std::string& program, const std::vector<std::string>& arguments, const std::string& input,
                    const std::vector<std::string>& environment) {
  FilterRun run;
  int err_pipe[2];
  if (::pipe(err_pipe) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
  std::vector<std::string> argv_text{kQueue};
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv, envp;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = environment;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(err_pipe[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(err_pipe[0], buffer, sizeof buffer)) > 0) run.errors.append(buffer, static_cast<std::size_t>(n));
  ::close(err_pipe[0]);
  if (spawned != 0) return run;
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

// `text` with each mention of `folder` as "STATE" (a log line names a path).
std::string WithoutFolder(std::string text, const std::string& folder) {
  for (std::size_t at = 0; (at = text.find(folder, at)) != std::string::npos;) text.replace(at, folder.size(), "STATE");
  return text;
}

// Every file below `root`: its path below root, mode and bytes.
std::map<std::string, std::string> FolderContents(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    struct stat info {};
    ::stat(entry.path().c_str(), &info);
    std::ostringstream mode;
    mode << std::oct << (info.st_mode & 07777);
    files[fs::relative(entry.path(), root).string()] = mode.str() + " " + ReadFileText(entry.path());
  }
  return files;
}

// One command job run three ways, each in its own driver folders set up
// alike: by ProcessCommand in this process, and by each program as a filter.
class CommandProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orlix-cmdprog-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  // A fresh state folder (tickets/, bidi/, cache/) named `name`, holding a
  // ticket of `kUser` under kId when `with_ticket`.
  std::string StateFolder(const std::string& name, bool with_ticket) {
    const std::string state = root_ + "/" + name;
    const QueueFolders folders = QueueFoldersBelow(state);
    for (const std::string& dir : {folders.tickets, folders.bidi, folders.cache}) fs::create_directories(dir);
    if (with_ticket) WriteFileText(folders.tickets + TicketFileName(kUser, kId), "earlier", 0600);
    return state;
  }

  std::vector<std::string> Environment(const std::string& state) const {
    // A sanitizer build's filters run without the leak check, as the
    // sandbox's scheduler runs them.
    return {"PRINTER=" + std::string(kQueue), "PPD=" + root_ + "/no-such.ppd", "DEVICE_URI=ipp://127.0.0.1:9/ipp/print",
            "ORLIXPDE_STATE_DIR=" + state, "PATH=/usr/bin:/bin", "ASAN_OPTIONS=detect_leaks=0"};
  }

  // The library's answer, as the filter's standard error and exit status:
  // the lines logged through the filters' log sink, then the messages.
  FilterRun Expected(const std::string& title, const std::string& text, const std::string& state) {
    CommandRequest request;
    request.title = title;
    request.text = text;
    request.queue = kQueue;
    request.user = kUser;
    request.ppd = root_ + "/no-such.ppd";
    request.folders = QueueFoldersBelow(state);
    request.device_uri = "ipp://127.0.0.1:9/ipp/print";
    const std::string logged_path = root_ + "/logged";
    std::fflush(stderr);
    const int saved_stderr = ::dup(2);
    const int logged = ::open(logged_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(logged, 2);
    ::close(logged);
    FilterLogSink sink;
    LogSink* previous = SetLogSink(&sink);
    const CommandOutcome outcome = ProcessCommand(request);
    SetLogSink(previous);
    std::fflush(stderr);
    ::dup2(saved_stderr, 2);
    ::close(saved_stderr);
    const std::string log_lines = ReadFileText(logged_path);
    fs::remove(logged_path);
    return {outcome.fail_job ? 1 : 0, log_lines + outcome.messages};
  }

  std::string root_;
};

struct Case {
  const char* name;
  std::string title;
  std::string text;
  bool with_ticket = false;  // kUser's ticket kId is already there
};

std::vector<Case> Cases() {
  const std::string ticket = TicketXml({{kSiteFeature, "(x) pop"}, {kSiteJobNoteComment, "%%Note: a"}});
  const std::string title = std::string("Command_WritePSTemp") + kId;
  std::string lower_id = kId;
  for (char& c : lower_id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return {
      {"ticket written", title, ticket},
      {"ticket id in lower case", "Command_WritePSTemp" + lower_id, ticket},
      {"ticket id taken", title, ticket, true},
      {"ticket discarded", title, std::string(kEmptyCommandText, 1), true},
      {"no ticket to discard", title, std::string(kEmptyCommandText, 1)},
      {"not a ticket", title, "<plist>"},
      {"ticket without id", "Command_WritePSTemp", ticket},
      {"ticket text too long", title, std::string(kMaxCommandTextBytes + 1, 'x')},
      // Not the ticket's command: a title whose end is no UUID.
      {"ticket id not a UUID", "Command_WritePSTemp../../x", ticket},
      {"language", "Command_LocaleCode", "de\n"},
      {"bad language", "Command_LocaleCode", "en\"US"},
      {"unknown command", "Command_Unknown", "x"},
      {"delete update files (not an administrator)", "Command_DeleteUpdateFiles", std::string(kEmptyCommandText, 1)},
  };
}

TEST_F(CommandProgramsTest, BothProgramsAnswerAsTheLibraryDoes) {
  int index = 0;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string document = root_ + "/document-" + std::to_string(index++);
    WriteFileText(document, c.text, 0644);
    const std::string expected_state = StateFolder("expected-" + std::to_string(index), c.with_ticket);
    const FilterRun expected = Expected(c.title, c.text, expected_state);
    const std::map<std::string, std::string> expected_files = FolderContents(expected_state);
    ASSERT_FALSE(expected.errors.empty());

    struct Way {
      const char* name;
      const std::string& program;
      bool document_as_file;
    };
    const Way ways[] = {{"small, file", kSmallProgram, true},
                        {"small, standard input", kSmallProgram, false},
                        {"full, file", kFullProgram, true},
                        {"full, standard input", kFullProgram, false}};
    int way_index = 0;
    for (const Way& way : ways) {
      SCOPED_TRACE(way.name);
      const std::string state = StateFolder("run-" + std::to_string(index) + "-" + std::to_string(way_index++),
                                            c.with_ticket);
      std::vector<std::string> arguments = {"17", kUser, c.title, "1", ""};
      if (way.document_as_file) arguments.push_back(document);
      const FilterRun run = RunFilter(way.program, arguments, way.document_as_file ? "" : document, Environment(state));
      EXPECT_EQ(WithoutFolder(run.errors, state), WithoutFolder(expected.errors, expected_state));
      EXPECT_EQ(run.status, expected.status);
      EXPECT_EQ(FolderContents(state), expected_files);
    }
  }
}

TEST_F(CommandProgramsTest, AWrittenTicketIsTheTextForItsUserAndIdOnly) {
  const std::string state = StateFolder("state", false);
  const std::string ticket = TicketXml({{kSiteFeature, "(x) pop"}});
  const std::string document = root_ + "/ticket.xml";
  WriteFileText(document, ticket, 0644);
  const FilterRun run = RunFilter(kSmallProgram, {"17", kUser, std::string("Command_WritePSTemp") + kId, "1", "", document},
                                  "", Environment(state));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "INFO: Command_WritePSTemp: wrote ticket " + std::string(kId) + " (" +
                            std::to_string(ticket.size()) + " bytes)\n");
  // The scheduler makes the INFO line the job's state message; the printing
  // client goes on when it sees this beginning.
  EXPECT_TRUE(run.errors.starts_with("INFO: " + TicketWrittenMessage(kId))) << run.errors;
  EXPECT_EQ(FolderContents(state),
            (std::map<std::string, std::string>{{"tickets/" + TicketFileName(kUser, kId), "600 " + ticket}}));
}

TEST_F(CommandProgramsTest, WrongArgumentsGetTheFullProcessorsUsage) {
  const std::string state = StateFolder("state", false);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"17", kUser, "Command_WritePSTemp"}, std::vector<std::string>{}}) {
    const FilterRun small = RunFilter(kSmallProgram, arguments, "", Environment(state));
    const FilterRun full = RunFilter(kFullProgram, arguments, "", Environment(state));
    EXPECT_EQ(small.status, 0);
    EXPECT_EQ(small.status, full.status);
    EXPECT_NE(small.errors.find("ERROR: orlixpde-command: usage:"), std::string::npos) << small.errors;
    EXPECT_EQ(small.errors, full.errors);
  }
}

// A copy of the small program in a folder of its own, as an install that
// lost its second program would be.
class LoneProgramTest : public CommandProgramsTest {
 protected:
  void SetUp() override {
    CommandProgramsTest::SetUp();
    folder_ = root_ + "/filter";
    fs::create_directories(folder_);
    program_ = folder_ + "/orlixpde-command";
    fs::copy_file(kSmallProgram, program_);
    state_ = StateFolder("state", false);
    document_ = root_ + "/document";
  }

  FilterRun Run(const std::string& title, const std::string& text) {
    WriteFileText(document_, text, 0644);
    return RunFilter(program_, {"17", kUser, title, "1", "", document_}, "", Environment(state_));
  }

  std::string folder_, program_, state_, document_;
};

TEST_F(LoneProgramTest, WithoutTheFullProcessorEveryOtherCommandFailsItsJobNamingIt) {
  struct Case {
    const char* name;
    const char* full;  // what lies where the full processor belongs; null: nothing
    const char* reason;
  };
  const Case cases[] = {
      {"missing", nullptr, "No such file or directory"},
      {"not executable", "#!/bin/sh\nexit 0\n", "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string full = folder_ + "/orlixpde-command-full";
    fs::remove(full);
    if (c.full != nullptr) WriteFileText(full, c.full, 0644);
    for (const char* title : {"Command_LocaleCode", "Command_Unknown", "Command_WritePSTemp../../x"}) {
      const FilterRun run = Run(title, "de");
      EXPECT_EQ(run.status, 1) << title;
      EXPECT_EQ(run.errors, "ERROR: orlixpde-command: cannot run the command processor " + full + ": " + c.reason + "\n")
          << title;
    }
    EXPECT_TRUE(FolderContents(state_).empty());
  }
}

TEST_F(LoneProgramTest, TheTicketNeedsNoFullProcessor) {
  const std::string ticket = TicketXml({{kSiteFeature, "x"}});
  const FilterRun run = Run(std::string("Command_WritePSTemp") + kId, ticket);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(ReadFileText(QueueFoldersBelow(state_).tickets + TicketFileName(kUser, kId)), ticket);
}

// The point of the small program: it loads no library that the ticket's
// write does not use (libcups and what it loads: TLS, Kerberos, service
// discovery, the message bus).
TEST(SmallCommandProgram, LoadsOnlyWhatTheTicketNeeds) {
  std::string dynamic;
  if (orlix_test::RunProgram({"readelf", "-d", kSmallProgram}, &dynamic) != 0) GTEST_SKIP() << "no readelf";
  std::vector<std::string> needed;
  std::istringstream lines(dynamic);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t open = line.find("(NEEDED)");
    if (open == std::string::npos) continue;
    const std::size_t start = line.find('[');
    needed.push_back(line.substr(start + 1, line.find(']') - start - 1));
  }
  ASSERT_FALSE(needed.empty()) << dynamic;
  const std::vector<std::string> allowed = {"ld-linux",     "libstdc++.so",    "libm.so", "libgcc_s.so", "libc.so",
                                            "libnettle.so", "libplist-2.0.so",
                                            // The sanitizers' runtimes in their builds.
                                            "libasan.so", "libubsan.so"};
  for (const std::string& library : needed) {
    bool known = false;
    for (const std::string& prefix : allowed) known = known || library.rfind(prefix, 0) == 0;
    EXPECT_TRUE(known) << library << " is loaded by " << kSmallProgram;
  }
}

}  // namespace
}  // namespace orlix
