// The splicing filter's choice of the job's ticket file, over a ticket folder
// built from the input. The first line is the job's ticket reference (a
// ticket id, or "<id>/<N>" for a job of N documents); each further line makes
// one entry below the ticket folder:
//   KIND MODE OWNER NAME [REST]
// KIND: f a file (REST its text, "\n" a line end; "@ticket TEXT" a valid
// ticket whose one fragment is TEXT), b a file just over the size limit,
// d a folder, l a symbolic link (REST its target), h a hard link to the
// file REST of the outside folder, p a FIFO. MODE is octal; OWNER u is this
// user, n is nobody (only when run as root). NAME may hold '/': the folders
// on the way are made, never through a link; "$N" in it stands for the file
// name of the job user's ticket of the reference's id. In link targets, $T
// stands for the ticket folder, $O for a folder outside it and $S for the
// state folder above it (each without the final '/').
//
// Checks, against the rules as written here rather than the lookup's own
// code: for a job of one document, a ticket is used only when the job user's
// file of that id is a regular file directly in the ticket folder (not a
// link to one), of this user, not writable by group or others, within the
// size limit, and always when it also can be read; a used ticket gives the
// fragments of its text and its entry is removed; a job that names a ticket
// and gets none is told why, one that names none gets neither; nothing else
// below the scratch folder or in the working folder changes (for a job of
// several documents only entries named after that ticket may change).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "filters/ticket_lookup.h"
#include "fuzz_support.h"
#include "jobticket/kav_job_ticket.h"
#include "util/queue_folders.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
constexpr std::size_t kMaxEntries = 32;
constexpr off_t kSnapshotReadLimit = 1 << 20;

// Every input makes and removes a small tree: in memory when it can be.
const fs::path& Root() {
  static const fs::path root = [] {
    std::error_code error;
    const fs::path base = fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0
                              ? fs::path("/dev/shm")
                              : fs::temp_directory_path();
    return base / ("orlix-fuzz-ticket-" + std::to_string(::getpid()));
  }();
  return root;
}
fs::path State() { return Root() / "state"; }
fs::path Tickets() { return State() / "tickets"; }
fs::path Outside() { return Root() / "outside"; }

// The job user's ticket file name of the reference being tried ("$N").
std::string& TicketName() {
  static std::string name;
  return name;
}

constexpr char kJobUser[] = "alice";
constexpr char kJobId[] = "7";

std::string Expand(std::string_view text) {
  static const std::string tickets = Tickets().string(), outside = Outside().string(), state = State().string();
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char which = text[at] == '$' && at + 1 < text.size() ? text[at + 1] : '\0';
    if (which == 'T' || which == 'O' || which == 'S') {
      out += which == 'T' ? tickets : which == 'O' ? outside : state;
      ++at;
      continue;
    }
    if (which == 'N') {
      out += TicketName();
      ++at;
      continue;
    }
    out += text[at];
  }
  return out;
}

std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\\' && at + 1 < text.size() && text[at + 1] == 'n') {
      out += '\n';
      ++at;
    } else {
      out += text[at];
    }
  }
  return out;
}

std::string TicketText(std::string_view fragment) {
  return orlix::TicketXml({{kSiteFeature, std::string(fragment)}});
}

bool WriteFile(const fs::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return ::close(fd) == 0 && ok;
}

std::string ReadNoFollow(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "(unreadable)";
  std::string out;
  char buffer[8192];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return out;
}

// Everything below the scratch folder, one line per entry, links and FIFOs
// described without being opened.
std::map<std::string, std::string> Snapshot() {
  std::map<std::string, std::string> entries;
  std::error_code error;
  for (fs::recursive_directory_iterator it(Root(), error), end; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) continue;
    // A folder's size follows its entries on some file systems: left out.
    std::string line = std::to_string(info.st_mode) + " " + std::to_string(info.st_uid) + " " +
                       (S_ISDIR(info.st_mode) ? std::string("folder") : std::to_string(info.st_size));
    if (S_ISLNK(info.st_mode)) {
      line += " -> " + fs::read_symlink(path, error).string();
    } else if (S_ISREG(info.st_mode) && info.st_size <= kSnapshotReadLimit) {
      line += " [" + ReadNoFollow(path) + "]";
    }
    entries[path.lexically_relative(Root()).string()] = line;
  }
  return entries;
}

std::set<std::string> WorkingFolder() {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(".", error)) names.insert(entry.path().filename());
  return names;
}

// Makes the folders of `relative`'s parent below the ticket folder; false
// when one of them is there as something other than a real folder (a link
// would take the entry outside).
bool MakeParents(const fs::path& relative) {
  fs::path at = Tickets();
  for (const fs::path& part : relative.parent_path()) {
    if (part == "." || part == ".." || part.empty()) return false;
    at /= part;
    struct stat info {};
    if (::lstat(at.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return false;
    } else if (::mkdir(at.c_str(), 0700) != 0) {
      return false;
    }
  }
  return true;
}

void MakeEntry(std::string_view line) {
  // KIND MODE OWNER NAME [REST]
  std::vector<std::string_view> fields;
  std::string_view rest = line;
  for (int i = 0; i < 4; ++i) {
    const std::size_t space = rest.find(' ');
    fields.push_back(rest.substr(0, space));
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  }
  if (fields[0].size() != 1 || fields[3].empty() || fields[3].front() == '/') return;
  mode_t mode = 0;
  for (char c : fields[1]) {
    if (c < '0' || c > '7') return;
    mode = (mode << 3 | static_cast<mode_t>(c - '0')) & 07777;
  }
  const fs::path relative{Expand(fields[3])};
  if (relative.filename().empty() || relative.filename() == "." || relative.filename() == "..") return;
  if (!MakeParents(relative)) return;
  const fs::path path = Tickets() / relative;
  bool made = false;
  switch (fields[0][0]) {
    case 'f': {
      const std::string text =
          rest.substr(0, 8) == "@ticket " ? TicketText(rest.substr(8)) : Unescape(rest);
      made = WriteFile(path, text);
      break;
    }
    case 'b': {
      made = WriteFile(path, "") && ::truncate(path.c_str(), orlix::kMaxTicketBytes + 1) == 0;
      break;
    }
    case 'd':
      made = ::mkdir(path.c_str(), 0700) == 0;
      mode |= 0700;  // stays walkable when not run as root
      break;
    case 'l':
      return (void)::symlink(Expand(rest).c_str(), path.c_str());
    case 'h':
      if (rest.find('/') != std::string_view::npos) return;
      return (void)::link((Outside() / std::string(rest)).c_str(), path.c_str());
    case 'p':
      made = ::mkfifo(path.c_str(), 0600) == 0;
      break;
    default:
      return;
  }
  if (!made) return;
  (void)::chmod(path.c_str(), mode);
  if (fields[2] == "n") (void)::lchown(path.c_str(), kNobody, kNobody);
}

void Prepare() {
  std::error_code ignored;
  fs::remove_all(Root(), ignored);
  fs::create_directories(Tickets());
  ::chmod(Tickets().c_str(), 0700);
  fs::create_directories(Outside() / "folder");
  // What a link or a path may point at outside the ticket folder.
  WriteFile(Outside() / "ticket", TicketText("outside"));
  WriteFile(Outside() / "folder" / "ticket", TicketText("outside folder"));
  WriteFile(State() / "ticket", TicketText("beside"));
}

void CleanUp() {
  std::error_code ignored;
  fs::remove_all(Root(), ignored);
}

// A run that stopped on a finding leaves its tree for a look; the next run
// removes the trees of processes that are gone.
void RemoveStaleTrees() {
  const std::string prefix = "orlix-fuzz-ticket-";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(Root().parent_path(), error)) {
    const std::string name = entry.path().filename();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), error);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Root();  // made before the clean-up is registered, so still there when it runs
  RemoveStaleTrees();
  std::atexit(CleanUp);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::set<std::string> working = WorkingFolder();
  Prepare();
  auto [head, body] = orlix_fuzz::SplitFirstLine(orlix_fuzz::AsText(data, size));
  if (head.empty() && body.empty()) head = orlix_fuzz::AsText(data, size);
  const std::string named(head);
  const std::optional<orlix::TicketReference> reference = orlix::ParseTicketReference(named);
  TicketName() = reference ? orlix::TicketFileName(kJobUser, reference->id) : std::string();
  for (std::size_t entries = 0; !body.empty() && entries < kMaxEntries; ++entries) {
    auto [line, next] = orlix_fuzz::SplitFirstLine(body);
    if (line.empty() && next.empty()) line = body;
    MakeEntry(line);
    body = next;
  }

  const orlix::QueueFolders folders = orlix::QueueFoldersBelow(State().string());
  FUZZ_CHECK(folders.tickets == Tickets().string() + "/", "the ticket folder is not where the harness made it");

  // The rules: the job user's file of the reference's id.
  const std::string name = TicketName();
  const bool shared = reference && reference->documents > 1;
  struct stat info {};
  const bool trusted = !name.empty() && !shared && ::lstat((folders.tickets + name).c_str(), &info) == 0 &&
                       S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
                       (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
                       static_cast<std::size_t>(info.st_size) <= orlix::kMaxTicketBytes;
  const bool must_use = trusted && ((info.st_mode & S_IRUSR) != 0 || ::geteuid() == 0);

  std::map<std::string, std::string> before = Snapshot();
  const std::string entry_key = trusted ? (Tickets() / name).lexically_relative(Root()).string() : std::string();
  const std::string text = trusted ? ReadNoFollow(Tickets() / name) : std::string();

  const orlix::JobTicketLookup lookup = orlix::LoadJobTicket(named, kJobUser, kJobId, folders);

  std::map<std::string, std::string> after = Snapshot();
  if (named.empty()) {
    FUZZ_CHECK(!lookup.fragments && lookup.error.empty(), "a job that names no ticket did not print unchanged");
  } else {
    FUZZ_CHECK(lookup.fragments || !lookup.error.empty(), "no ticket was used and no error says why");
  }
  if (shared) {
    // Only the ticket's own entries (it and the copies claimed for the job)
    // may change.
    const std::string own = (Tickets() / name).lexically_relative(Root()).string();
    auto others = [&own](std::map<std::string, std::string> entries) {
      std::erase_if(entries, [&own](const auto& entry) { return entry.first.rfind(own, 0) == 0; });
      return entries;
    };
    FUZZ_CHECK(others(after) == others(before), "a shared ticket's lookup changed another entry");
  } else {
    const bool removed = trusted && before.count(entry_key) != 0 && after.count(entry_key) == 0;
    FUZZ_CHECK(!lookup.fragments || trusted, "a ticket was used that is not a trusted file of the job's user");
    FUZZ_CHECK(!must_use || removed, "the job user's trusted ticket was not used");
    FUZZ_CHECK(!lookup.fragments || removed, "a used ticket was not removed");
    if (removed) {
      FUZZ_CHECK(lookup.fragments == orlix::ParseTicketXml(text), "the used ticket gave other fragments than its text");
      before.erase(entry_key);
    }
    FUZZ_CHECK(after == before, "the lookup changed, made or removed something it must leave alone");
  }
  FUZZ_CHECK(WorkingFolder() == working, "the lookup changed the working folder");
  return 0;
}
