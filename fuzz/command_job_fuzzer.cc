// The command processor answering command jobs, as any local user can send
// them: one input holds up to four jobs separated by a line "\x1e" (the
// record separator), each a title line and the job's text. The folders are
// fresh below a fixed scratch folder for every input. Checks: nothing is
// written anywhere but the driver's three folders (not beside them, not in
// the working folder, not through a path the text names); every answer line
// is a "PPD:", "INFO:" or "ERROR:" line; "PPD:" lines come only from the
// commands that store a section. The server-data fetch request is not sent
// (it would go to the network); only its address is read.
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "filters/command_processor.h"
#include "serverdata/server_data_fetch.h"
#include "fuzz_support.h"
#include "util/queue_folders.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = "/tmp/orlix-fuzz-command";
const fs::path kState = kRoot / "state";
const fs::path kOutside = kRoot / "outside";  // a folder the commands must never touch

// The entries of the working folder (where a relative path would land).
std::set<std::string> WorkingFolder() {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename());
  return names;
}
std::set<std::string> g_working;

void Prepare() {
  static bool done = [] {
    std::error_code ignored;
    fs::remove_all(kRoot, ignored);
    for (const char* folder : {"tickets", "bidi", "cache"}) fs::create_directories(kState / folder);
    fs::create_directories(kOutside);
    g_working = WorkingFolder();
    return true;
  }();
  (void)done;
  for (const char* folder : {"tickets", "bidi", "cache"}) {
    for (const auto& entry : fs::directory_iterator(kState / folder)) fs::remove_all(entry.path());
  }
}

void CheckNothingOutside() {
  for (const auto& entry : fs::recursive_directory_iterator(kRoot)) {
    const fs::path& path = entry.path();
    const fs::path parent = path.parent_path();
    if (path == kState || path == kOutside) continue;
    if (parent == kState) {
      const std::string name = path.filename();
      FUZZ_CHECK(name == "tickets" || name == "bidi" || name == "cache",
                 "a command wrote beside the driver's folders");
      continue;
    }
    FUZZ_CHECK(parent.parent_path() == kState && entry.is_regular_file() && !entry.is_symlink(),
               "a command wrote outside the driver's folders, or not a plain file");
    FUZZ_CHECK(orlix::IsPlainFileName(path.filename().string()), "a command made a file without a plain name");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Prepare();
  const orlix::QueueFolders folders = orlix::QueueFoldersBelow(kState.string());
  std::string_view input = orlix_fuzz::AsText(data, size);
  for (int job = 0; job < 4 && !input.empty(); ++job) {
    std::size_t end = input.find("\n\x1e\n");
    std::string_view one = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 3);
    auto [title, text] = orlix_fuzz::SplitFirstLine(one);
    if (title.empty() && text.empty()) continue;

    // Command_UpdateCommands asks the print server named in its text over
    // the network: its answers are the ipp_answer harness's part; here only
    // the address reader runs.
    if (orlix::CommandBaseName(title) == "Command_UpdateCommands") {
      orlix::ParsedAddress address;
      orlix::ParseServerAddress(text, &address);
      continue;
    }
    orlix::CommandRequest request;
    request.title = title;
    request.text = text.empty() ? std::string_view(orlix::kEmptyCommandText, 1) : text;
    request.queue = "Orlix_X7500";
    request.user = "alice";
    request.folders = folders;
    // Both kinds of user: what an administrator may change reaches deeper.
    request.administrator = job % 2 == 1;
    orlix::CommandOutcome outcome = orlix::ProcessCommand(request);

    const std::string_view base = orlix::CommandBaseName(title);
    const bool stores = base == "Command_KAVPrefs" || base == "command_PopupJnData" ||
                        base == "Command_PRINTERLOCALPRESETS";
    std::string_view messages = outcome.messages;
    FUZZ_CHECK(messages.empty() || messages.back() == '\n', "an answer that does not end a line");
    while (!messages.empty()) {
      std::size_t lf = messages.find('\n');
      std::string_view line = messages.substr(0, lf);
      messages.remove_prefix(lf + 1);
      const bool ppd = line.rfind("PPD: ", 0) == 0;
      FUZZ_CHECK(ppd || line.rfind("INFO: ", 0) == 0 || line.rfind("ERROR: ", 0) == 0,
                 "an answer line the print system would read as something else");
      FUZZ_CHECK(!ppd || (stores && outcome.accepted), "a PPD update from a command that stores none");
      for (char c : line) FUZZ_CHECK(c != '\r' && c != '\0', "a control character in an answer line");
    }
  }
  CheckNothingOutside();
  FUZZ_CHECK(WorkingFolder() == g_working, "a command wrote into the working folder");
  return 0;
}
