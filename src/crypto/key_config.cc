// Key file reader and the process-wide key material.
#include "crypto/key_config.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "crypto/hex.h"
#include "crypto/secure_wipe.h"
#include "util/log.h"
#include "util/user_notice.h"

namespace orlix {
namespace {

// Line feeds are not in the blank set; Parse removes them when splitting lines. All-blank input
// gives an empty view.
std::string_view Trim(std::string_view s) {
  const char* blanks = " \t\r\f\v";
  size_t first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(blanks);
  return s.substr(first, last - first + 1);
}

// Parses `value` as exactly N bytes of hex into *slot.
template <size_t N>
bool ParseHexInto(std::string_view value, std::optional<std::array<uint8_t, N>>* slot) {
  // The value must be exactly 2 * N digits; on failure *slot is left untouched.
  std::optional<std::vector<uint8_t>> bytes = ParseHex(value);
  if (!bytes || bytes->size() != N) {
    if (bytes) SecureWipe(*bytes);
    return false;
  }
  slot->emplace();
  std::copy(bytes->begin(), bytes->end(), (*slot)->begin());
  // The temporary vector holds key bytes, so it is wiped once they are copied into the slot.
  SecureWipe(*bytes);
  return true;
}

// The mutex guards config. The function-local static below is built on first use, with
// initialization made thread-safe by the language.
struct CurrentState {
  std::mutex mutex;
  std::shared_ptr<const KeyConfig> config;
};

CurrentState& Current() {
  static CurrentState state;
  return state;
}

}  // namespace

KeyConfig::~KeyConfig() {
  if (master_key) SecureWipe(master_key->data(), master_key->size());
  if (jobnote_keys) SecureWipe(jobnote_keys->data(), jobnote_keys->size());
  if (jobnote_ivs) SecureWipe(jobnote_ivs->data(), jobnote_ivs->size());
  if (secret_iv) SecureWipe(secret_iv->data(), secret_iv->size());
  SecureWipe(secret_passphrase);
}

std::span<const uint8_t> KeyConfig::JobNoteKey(size_t offset, size_t length) const {
  // Checked as length > size - offset only after offset <= size, so offset + length can never
  // overflow. Example: size 208, offset 200, length 16 gives 16 > 8, so empty.
  if (!jobnote_keys || offset > jobnote_keys->size() || length > jobnote_keys->size() - offset) {
    return {};
  }
  return std::span<const uint8_t>(jobnote_keys->data() + offset, length);
}

std::span<const uint8_t> KeyConfig::JobNoteVector(size_t offset) const {
  constexpr size_t kVectorSize = 16;
  // Same test with a fixed 16: offset 64 in the 80-byte block fits, offset 65 does not.
  if (!jobnote_ivs || offset > jobnote_ivs->size() || kVectorSize > jobnote_ivs->size() - offset) {
    return {};
  }
  return std::span<const uint8_t>(jobnote_ivs->data() + offset, kVectorSize);
}

std::optional<KeyConfig> KeyConfig::Parse(std::string_view text, std::string_view source,
                                          std::string* error) {
  KeyConfig config;
  bool seen[5] = {};
  size_t line_number = 0;
  auto fail = [&](const std::string& what) -> std::optional<KeyConfig> {
    if (error) *error = std::string(source) + ":" + std::to_string(line_number) + ": " + what;
    return std::nullopt;
  };

  while (!text.empty()) {
    ++line_number;
    size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    // A final line without '\n' is still parsed; a trailing '\r' is removed by Trim.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

    std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#') continue;
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) return fail("expected \"name = value\"");
    std::string_view name = Trim(line.substr(0, equals));
    std::string_view value = Trim(line.substr(equals + 1));
    if (name.empty()) return fail("missing name before '='");

    static constexpr std::string_view kNames[] = {"master_key", "jobnote_keys", "jobnote_ivs",
                                                  "secret_iv", "secret_passphrase"};
    size_t index = 0;
    while (index < std::size(kNames) && kNames[index] != name) ++index;
    if (index == std::size(kNames)) {
      // Echo the name only when it looks like one: a mistyped line must not
      // put key digits into a log.
      static constexpr std::string_view kNameCharacters =
          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";
      bool plain =
          name.size() <= 32 && name.find_first_not_of(kNameCharacters) == std::string_view::npos;
      return fail(plain ? "unknown name '" + std::string(name) + "'" : std::string("unknown name"));
    }
    // The name is marked seen before its value is checked, so a repeat is reported even after a
    // bad first value.
    if (seen[index]) return fail(std::string(name) + " given twice");
    seen[index] = true;
    // Empty values are refused for every name, secret_passphrase included.
    if (value.empty()) return fail(std::string(name) + " has no value");

    bool ok = true;
    switch (index) {
      case 0: ok = ParseHexInto(value, &config.master_key); break;
      case 1: ok = ParseHexInto(value, &config.jobnote_keys); break;
      case 2: ok = ParseHexInto(value, &config.jobnote_ivs); break;
      case 3: ok = ParseHexInto(value, &config.secret_iv); break;
      case 4: config.secret_passphrase.assign(value); break;
    }
    if (!ok) {
      // Only cases 0 to 3 can set ok to false, so the four entries suffice; case 4 always
      // succeeds.
      static constexpr size_t kDigits[] = {kMasterKeySize * 2, kJobNoteKeyBlockSize * 2,
                                           kJobNoteVectorBlockSize * 2, kSecretVectorSize * 2};
      return fail(std::string(name) + " must be " + std::to_string(kDigits[index]) +
                  " hex digits");
    }
  }
  // Names not given leave their optional empty; secret_passphrase keeps its default.
  return config;
}

namespace {

// A key file is a few lines; anything far larger is not one.
constexpr std::size_t kMaxKeyFileBytes = 64 * 1024;

std::string KeyFileWarning(const struct stat& info, const std::string& path) {
  // getgrnam returns null when there is no lp group; then only group root counts.
  const group* lp = ::getgrnam("lp");
  const bool trustedGroup = info.st_gid == 0 || (lp != nullptr && info.st_gid == lp->gr_gid);
  // World-readable is reported first, ahead of the group test.
  if ((info.st_mode & S_IROTH) != 0) return path + ": readable by every user (chmod o-r)";
  if ((info.st_mode & S_IRGRP) != 0 && !trustedGroup)
    return path + ": readable by its group, which is neither root nor lp (chgrp lp)";
  return {};
}

}  // namespace

std::optional<KeyConfig> KeyConfig::Load(const std::string& path, std::string* error, std::string* warning) {
  auto fail = [&](const std::string& why) -> std::optional<KeyConfig> {
    if (error) *error = path + ": " + why;
    return std::nullopt;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(std::string("cannot open key file: ") + std::strerror(errno));
  struct stat info {};
  // fstat on the open descriptor means the checks apply to exactly the file that is read.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail("not a regular file");
  }
  // Whoever can write the keys can make every client encrypt with theirs.
  if (info.st_uid != 0 && info.st_uid != ::geteuid()) {
    ::close(fd);
    return fail("refused: owned by another user (chown root)");
  }
  // Group write is allowed only when the group is root.
  if ((info.st_mode & S_IWOTH) != 0 || ((info.st_mode & S_IWGRP) != 0 && info.st_gid != 0)) {
    ::close(fd);
    return fail("refused: writable by others (chmod go-w)");
  }
  if (const std::string warned = KeyFileWarning(info, path); !warned.empty()) {
    if (warning)
      *warning = warned;
    else
      LogLine(LogLevel::kWarning, warned);
  }
  std::string text;
  char buffer[4096];
  ssize_t n;
  // The size cap is tested after each read, so text can pass 64 KiB by up to one buffer before
  // reading stops.
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < kMaxKeyFileBytes)
    text.append(buffer, static_cast<std::size_t>(n));
  // The stack buffer last held key-file text.
  SecureWipe(buffer, sizeof buffer);
  ::close(fd);
  // n is negative only when the last read failed; stopping at the size cap leaves n positive.
  if (n < 0) return fail("cannot read key file");
  std::optional<KeyConfig> config = Parse(text, path, error);
  // The parsed configuration holds its own copies, so the file text can be wiped.
  SecureWipe(text);
  return config;
}

std::shared_ptr<const KeyConfig> CurrentKeyConfig() {
  CurrentState& state = Current();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Loaded once; a failure caches the empty configuration, and nothing retries until
  // SetCurrentKeyConfig(nullptr).
  if (!state.config) {
    std::string error, warning;
    std::optional<KeyConfig> loaded = KeyConfig::Load(kDefaultKeyFilePath, &error, &warning);
    if (!warning.empty()) NoticeUser(warning);
    if (!loaded) {
      // A file that is there but refused is the user's business; a missing
      // one only the log's.
      if (error.find("refused") != std::string::npos)
        NoticeUser("key material unavailable: " + error);
      else
        LogLine(LogLevel::kError, "key material unavailable: " + error);
      // A default KeyConfig has no keys and the default passphrase.
      loaded.emplace();
    }
    state.config = std::make_shared<const KeyConfig>(std::move(*loaded));
  }
  return state.config;
}

std::shared_ptr<const KeyConfig> SetCurrentKeyConfig(std::shared_ptr<const KeyConfig> config) {
  CurrentState& state = Current();
  std::lock_guard<std::mutex> lock(state.mutex);
  // The swap hands the previous pointer back; anyone still holding it keeps it alive.
  std::swap(state.config, config);
  return config;
}

bool UseKeyFile(const std::string& path, std::string* error) {
  std::string warning;
  std::optional<KeyConfig> loaded = KeyConfig::Load(path, error, &warning);
  if (!warning.empty()) NoticeUser(warning);
  if (!loaded) return false;
  // Installed only after a full successful load.
  SetCurrentKeyConfig(std::make_shared<const KeyConfig>(std::move(*loaded)));
  return true;
}

}  // namespace orlix
