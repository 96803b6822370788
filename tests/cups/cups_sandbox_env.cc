/*
 * Prepares the tests that run against the CUPS sandbox and gives them shared helpers. A gtest
 * global environment loads the sandbox's exported variables once, before the first test, and
 * records whether the sandbox is usable; tests call SandboxRunning to decide whether to skip. The
 * other helpers use the default CUPS connection, which depends on those variables. They submit
 * files to kQueue, poll job state and messages with Get-Job-Attributes, and watch the server
 * folder for new .ps documents. RunProgram spawns a command and captures its stdout and stderr
 * together.
 */
#include "cups_sandbox_env.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace orlix::cups_test {

namespace fs = std::filesystem;

namespace {

bool g_running = false;

// Reads the "export NAME=VALUE" lines the sandbox wrote.
bool LoadEnvironment() {
  // If the file is missing, the loop reads nothing, count stays 0 and the sandbox counts as not
  // running.
  std::ifstream in(std::string(ORLIX_BUILD_DIR) + "/cups-sandbox/env");
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    if (line.rfind("export ", 0) != 0) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    ::setenv(line.substr(7, eq - 7).c_str(), line.substr(eq + 1).c_str(), 1);
    ++count;
  }
  // Print settings that orlixpde print keeps stay in the build folder.
  ::setenv("XDG_CONFIG_HOME", (std::string(ORLIX_BUILD_DIR) + "/cups-sandbox/config").c_str(), 1);
  // The sandbox counts as running only when at least three variables were exported and CUPS_SERVER
  // names a path that exists.
  return count >= 3 && fs::exists(std::getenv("CUPS_SERVER"));
}

class SandboxEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { g_running = LoadEnvironment(); }
};

// Registered during static initialization, so gtest runs SetUp before any test.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new SandboxEnvironment);

}  // namespace

bool SandboxRunning() { return g_running; }

std::string ServerFolder() { return std::string(ORLIX_BUILD_DIR) + "/cups-sandbox/server"; }

// Ends in a slash, so callers append a ticket file name directly.
std::string TicketFolder() { return std::string(std::getenv("ORLIXPDE_STATE_DIR")) + "/tickets/"; }

std::vector<std::string> ServerDocuments() {
  std::vector<std::string> out;
  std::error_code error;
  // The error_code overload turns a missing folder into an empty list instead of an exception.
  for (const auto& entry : fs::directory_iterator(ServerFolder(), error)) {
    if (entry.path().extension() == ".ps") out.push_back(entry.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Polls every 20 ms for up to 20 s. It returns the contents of the first .ps path absent from the
// snapshot taken before submitting, or nullopt on timeout.
std::optional<std::string> WaitForNewDocument(const std::vector<std::string>& before) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& path : ServerDocuments()) {
      if (std::find(before.begin(), before.end(), path) == before.end()) return ReadFile(path);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

namespace {

// Returns null when the request fails; otherwise the caller must ippDelete the response.
ipp_t* JobAttributes(int job_id) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  const std::string uri = "ipp://localhost/jobs/" + std::to_string(job_id);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
  return cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
}

}  // namespace

// States from stopped upward end the poll. After 20 s the last seen state is returned, or 0 if the
// job never answered.
int WaitForJobState(int job_id) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int state = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    ipp_t* response = JobAttributes(job_id);
    ipp_attribute_t* attr = response != nullptr ? ippFindAttribute(response, "job-state", IPP_TAG_ENUM) : nullptr;
    state = attr != nullptr ? ippGetInteger(attr, 0) : 0;
    ippDelete(response);
    if (state >= IPP_JSTATE_STOPPED) return state;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return state;
}

// Yields "" when the job is unknown or has no printer state message.
std::string JobMessage(int job_id) {
  ipp_t* response = JobAttributes(job_id);
  ipp_attribute_t* attr = response != nullptr ? ippFindAttribute(response, "job-printer-state-message", IPP_TAG_TEXT) : nullptr;
  const char* text = attr != nullptr ? ippGetString(attr, 0, nullptr) : nullptr;
  std::string message = text != nullptr ? text : "";
  ippDelete(response);
  return message;
}

// Returns the job id from cupsPrintFile2, which is 0 when submission fails.
int SubmitFile(const std::string& path, const std::vector<std::pair<std::string, std::string>>& options) {
  int count = 0;
  cups_option_t* list = nullptr;
  for (const auto& [name, value] : options) count = cupsAddOption(name.c_str(), value.c_str(), count, &list);
  const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, kQueue, path.c_str(), "cups test", count, list);
  cupsFreeOptions(count, list);
  return job;
}

// Returns the child's exit code, or -1 if the pipe or spawn fails or the child did not exit
// normally.
int RunProgram(const std::vector<std::string>& argv, std::string* out) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
  ::close(pipe_fds[0]);
  // The pipe is drained before this check; on a failed spawn there is no child to wait for.
  if (spawned != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (out != nullptr) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ServerAddress() {
  std::string port = ReadFile(ORLIX_BUILD_DIR "/cups-sandbox/server.port");
  while (!port.empty() && (port.back() == '\n' || port.back() == '\r')) port.pop_back();
  return "127.0.0.1:" + port;
}

}  // namespace orlix::cups_test
