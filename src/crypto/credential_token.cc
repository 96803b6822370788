// Credential token packing and unpacking.
#include "crypto/credential_token.h"

#include <nettle/memops.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "crypto/base64.h"
#include "crypto/key_config.h"
#include "crypto/machine_id.h"
#include "crypto/run_cipher.h"
#include "crypto/secure_wipe.h"
#include "crypto/sha1.h"
#include "util/log.h"

namespace orlix {
namespace {

constexpr uint32_t kFormatVersion = 1;
// 36 = five 4-byte words (version, the three lengths, type) plus the 16-byte identifier.
constexpr size_t kIdentityHeader = 36;  // five words and the identifier
constexpr size_t kDigestSize = 20;
// 40 = the version word, the N word and eight 4-byte key words.
constexpr size_t kEnvelopeHeader = 40;  // version, N, eight key words
// Unpack requires these bytes to decrypt back to zero after the outer pass.
constexpr size_t kEnvelopeTail = 8;
constexpr size_t kBlock = 16;
// Keeps every length well inside the cipher's int byte count.
constexpr size_t kMaxRecord = 1u << 20;

// A byte buffer that is cleared when it goes away.
struct WipedBytes {
  std::vector<uint8_t> bytes;
  // Zero-filled on construction; Pack relies on that for the digest padding and the envelope tail.
  explicit WipedBytes(size_t size = 0) : bytes(size) {}
  ~WipedBytes() { SecureWipe(bytes); }
};

// Big-endian; GetWord is its exact inverse, so a value packed by one reads back through the other.
void PutWord(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}

uint32_t GetWord(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
         static_cast<uint32_t>(at[2]) << 8 | at[3];
}

// The SHA-1 digest in its standard byte order.
void Digest(const uint8_t* data, size_t size, uint8_t* out20) {
  SHA1 sha;
  sha.Input(data, static_cast<unsigned>(size));
  unsigned words[5];
  sha.Result(words);
  // Each of the five SHA1 result words is written big-endian, giving the 20 digest bytes.
  for (int i = 0; i < 5; ++i) PutWord(out20 + 4 * i, words[i]);
}

size_t ProtectedSize(size_t identity_size) {
  const size_t used = identity_size + 4 + kDigestSize;
  // Example: S = 41 gives used 65, 65 % 16 = 1, so 15 pad bytes and 80. When used is already a
  // multiple, a full block is added (64 gives 80), so the result is always a multiple of 16 and
  // greater than used.
  return used + (kBlock - used % kBlock);  // always 1 to 16 pad bytes
}

// The Twofish key of a token: its words, each little-endian.
void TokenKeyBytes(const uint32_t* words, uint8_t* out32) {
  // Each word goes out low byte first, while the envelope stores the same words big-endian via
  // PutWord. Unpack turns the stored words back into key bytes through this same function.
  for (int w = 0; w < 8; ++w) {
    for (int b = 0; b < 4; ++b) out32[4 * w + b] = static_cast<uint8_t>(words[w] >> (8 * b));
  }
}

// Fresh token key words: random words from the kernel around the process id,
// the time and the address of the key's own buffer.
bool MakeTokenKey(uint32_t* words) {
  uint32_t random[4];
  size_t got = 0;
  // getrandom may return fewer bytes than asked, so it loops until all 16 arrive. EINTR retries;
  // any other error fails, and no key is built from partial data.
  while (got < sizeof random) {
    ssize_t n = getrandom(reinterpret_cast<char*>(random) + got, sizeof random - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    got += static_cast<size_t>(n);
  }
  words[0] = random[0];
  words[1] = static_cast<uint32_t>(getpid());
  words[2] = random[1];
  words[3] = static_cast<uint32_t>(std::time(nullptr));
  words[4] = random[2];
  words[5] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(words));
  words[6] = random[3];
  words[7] = random[0];
  SecureWipe(random, sizeof random);
  return true;
}

// Uses malloc so the buffer can be released with std::free in AUTH_freeBuffer; returns null when
// allocation fails.
char* CopyToCBuffer(std::string_view text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out == nullptr) return nullptr;
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return out;
}

}  // namespace

// Both user and password are wiped; domain is not.
Credentials::~Credentials() {
  SecureWipe(password);
  SecureWipe(user);
}

std::optional<std::string> PackCredentialToken(const Credentials& credentials,
                                               std::span<const uint8_t, 32> master_key) {
  const std::string& user = credentials.user;
  const std::string& password = credentials.password;
  const std::string& domain = credentials.domain;
  // Each field is capped at 1 MiB so its length fits a 32-bit word and n stays within the cipher's
  // int count.
  if (user.size() > kMaxRecord || password.size() > kMaxRecord || domain.size() > kMaxRecord) {
    return std::nullopt;
  }

  // Identity record.
  const size_t s = kIdentityHeader + user.size() + password.size() + domain.size();
  // Example: user "bob", password "pw" and an empty domain give s = 36 + 3 + 2 + 0 = 41.
  WipedBytes identity(s);
  uint8_t* p = identity.bytes.data();
  PutWord(p, kFormatVersion);
  PutWord(p + 4, static_cast<uint32_t>(user.size()));
  PutWord(p + 8, static_cast<uint32_t>(password.size()));
  PutWord(p + 12, static_cast<uint32_t>(domain.size()));
  PutWord(p + 16, static_cast<uint32_t>(credentials.type));
  std::memcpy(p + 20, credentials.guid.data(), 16);
  p += kIdentityHeader;
  p = std::copy(user.begin(), user.end(), p);
  p = std::copy(password.begin(), password.end(), p);
  std::copy(domain.begin(), domain.end(), p);

  // Protected record: S, the identity record, its digest, zero padding.
  const size_t n = ProtectedSize(s);
  WipedBytes protected_record(n);
  // The S word lets Unpack find where the identity ends and the digest begins.
  PutWord(protected_record.bytes.data(), static_cast<uint32_t>(s));
  std::memcpy(protected_record.bytes.data() + 4, identity.bytes.data(), s);
  // The digest sits right after the identity; the bytes after it remain zero from construction and
  // form the padding.
  Digest(identity.bytes.data(), s, protected_record.bytes.data() + 4 + s);

  uint32_t key_words[8];
  if (!MakeTokenKey(key_words)) {
    LogLine(LogLevel::kError, "credential token: no random bytes for the token key");
    return std::nullopt;
  }
  uint8_t token_key[32];
  TokenKeyBytes(key_words, token_key);

  // Envelope: version, N, the token key words, the encrypted protected
  // record and eight zero bytes; then all of it under the master key.
  WipedBytes envelope(n + kEnvelopeHeader + kEnvelopeTail);
  // With s = 41 and n = 80, the envelope is 80 + 40 + 8 = 128 bytes. Both n and 48 are multiples
  // of 16, so the whole envelope always is.
  uint8_t* e = envelope.bytes.data();
  PutWord(e, kFormatVersion);
  PutWord(e + 4, static_cast<uint32_t>(n));
  for (int w = 0; w < 8; ++w) PutWord(e + 8 + 4 * w, key_words[w]);
  // The inner pass writes right after the 40-byte header; the last 8 bytes stay zero from
  // construction.
  int status = RunCipher(0, token_key, protected_record.bytes.data(), static_cast<int>(n),
                         e + kEnvelopeHeader);
  // The key copies are wiped before the status check so no return path leaves them on the stack.
  SecureWipe(token_key, sizeof token_key);
  SecureWipe(key_words, sizeof key_words);
  if (status == 0) {
    // The outer pass covers the whole envelope in place, header and tail included. It is skipped
    // when the inner pass failed.
    status = RunCipher(0, master_key.data(), e, static_cast<int>(envelope.bytes.size()), e);
  }
  if (status != 0) {
    LogLine(LogLevel::kError, "credential token: cipher failed");
    return std::nullopt;
  }
  // Base64 without line breaks; a 128-byte envelope gives 172 characters.
  return Base64Encode(envelope.bytes);
}

std::optional<Credentials> UnpackCredentialToken(std::string_view token,
                                                 std::span<const uint8_t, 32> master_key) {
  std::optional<std::vector<uint8_t>> decoded = Base64DecodeStrict(token);
  if (!decoded) return std::nullopt;
  WipedBytes envelope;
  envelope.bytes = std::move(*decoded);
  const size_t size = envelope.bytes.size();
  const size_t smallest = ProtectedSize(kIdentityHeader) + kEnvelopeHeader + kEnvelopeTail;
  // The smallest envelope is ProtectedSize(36) = 64 plus 48, so 112 bytes. It must also be whole
  // 16-byte blocks.
  if (size < smallest || size > kMaxRecord * 4 || size % kBlock != 0) return std::nullopt;

  uint8_t* e = envelope.bytes.data();
  if (RunCipher(1, master_key.data(), e, static_cast<int>(size), e) != 0) return std::nullopt;
  if (GetWord(e) != kFormatVersion) return std::nullopt;
  const size_t n = GetWord(e + 4);
  // n must be whole blocks and exactly fill the space between header and tail; every later read of
  // n bytes stays inside the envelope.
  if (n % kBlock != 0 || n + kEnvelopeHeader + kEnvelopeTail != size) return std::nullopt;
  for (size_t i = size - kEnvelopeTail; i < size; ++i) {
    if (e[i] != 0) return std::nullopt;
  }

  uint32_t key_words[8];
  // The words are read back big-endian and turned into the same key bytes Pack used.
  for (int w = 0; w < 8; ++w) key_words[w] = GetWord(e + 8 + 4 * w);
  uint8_t token_key[32];
  TokenKeyBytes(key_words, token_key);
  SecureWipe(key_words, sizeof key_words);
  WipedBytes protected_record(n);
  int status = RunCipher(1, token_key, e + kEnvelopeHeader, static_cast<int>(n),
                         protected_record.bytes.data());
  SecureWipe(token_key, sizeof token_key);
  if (status != 0) return std::nullopt;

  const uint8_t* r = protected_record.bytes.data();
  const size_t s = GetWord(r);
  // Requiring ProtectedSize(s) == n keeps 4 + s + 20 within n, so the digest read stays in bounds.
  // For n = 80, only s from 40 to 55 passes.
  if (s < kIdentityHeader || s > n || ProtectedSize(s) != n) return std::nullopt;
  const uint8_t* identity = r + 4;
  uint8_t digest[kDigestSize];
  Digest(identity, s, digest);
  // memeql_sec compares all 20 bytes without stopping at the first difference.
  if (!memeql_sec(digest, identity + s, kDigestSize)) return std::nullopt;
  for (size_t i = 4 + s + kDigestSize; i < n; ++i) {
    if (r[i] != 0) return std::nullopt;
  }

  if (GetWord(identity) != kFormatVersion) return std::nullopt;
  // The lengths are held in 64 bits so their sum cannot wrap before it is compared with s.
  const uint64_t u = GetWord(identity + 4);
  const uint64_t pw = GetWord(identity + 8);
  const uint64_t d = GetWord(identity + 12);
  // The three lengths must account for s exactly; this keeps the three assigns below inside the
  // identity record.
  if (kIdentityHeader + u + pw + d != s) return std::nullopt;

  Credentials out;
  // The type is taken as stored, with no range check.
  out.type = static_cast<UAL_DomainType>(GetWord(identity + 16));
  std::memcpy(out.guid.data(), identity + 20, 16);
  const char* text = reinterpret_cast<const char*>(identity + kIdentityHeader);
  out.user.assign(text, u);
  out.password.assign(text + u, pw);
  out.domain.assign(text + u + pw, d);
  return out;
}

}  // namespace orlix

int UAL_PackAndEncrypt(const char* user, const char* password, const char* domain,
                       UAL_DomainType type, const unsigned char* guid16, char** token) {
  // Cleared first so every later -1 return leaves *token null.
  if (token == nullptr) return -1;
  *token = nullptr;
  if (user == nullptr || password == nullptr) return -1;

  // The shared_ptr keeps this key material alive even if SetCurrentKeyConfig replaces it
  // meanwhile.
  std::shared_ptr<const orlix::KeyConfig> keys = orlix::CurrentKeyConfig();
  if (!keys->master_key) {
    orlix::LogLine(orlix::LogLevel::kError,
                   "credential token: no master_key in the key material; no token made");
    return -1;
  }

  orlix::Credentials credentials;
  credentials.user = user;
  credentials.password = password;
  // A null domain becomes empty; user and password may not be null.
  credentials.domain = domain ? domain : "";
  credentials.type = type;
  // With a null guid16, the identifier stays all zeros from Credentials' initializer.
  if (guid16 != nullptr) std::memcpy(credentials.guid.data(), guid16, 16);

  std::optional<std::string> packed = orlix::PackCredentialToken(credentials, *keys->master_key);
  if (!packed) return -1;
  *token = orlix::CopyToCBuffer(*packed);
  // A failed allocation gives -1 with *token null.
  return *token ? 0 : -1;
}

int UAL_UnpackAndDecrypt(const char* token, char** user, char** password, char** domain,
                         UAL_DomainType* type, unsigned char* guid16) {
  // The outputs are cleared before validation, so every failure leaves any supplied string pointer
  // null.
  if (user) *user = nullptr;
  if (password) *password = nullptr;
  if (domain) *domain = nullptr;
  if (token == nullptr || user == nullptr || password == nullptr || domain == nullptr ||
      type == nullptr) {
    return -1;
  }

  std::shared_ptr<const orlix::KeyConfig> keys = orlix::CurrentKeyConfig();
  if (!keys->master_key) {
    orlix::LogLine(orlix::LogLevel::kError,
                   "credential token: no master_key in the key material; cannot unpack");
    return -1;
  }
  std::optional<orlix::Credentials> credentials =
      orlix::UnpackCredentialToken(token, *keys->master_key);
  if (!credentials) return -1;

  *user = orlix::CopyToCBuffer(credentials->user);
  *password = orlix::CopyToCBuffer(credentials->password);
  *domain = orlix::CopyToCBuffer(credentials->domain);
  if (*user == nullptr || *password == nullptr || *domain == nullptr) {
    // Any of the three may be null here; AUTH_freeBuffer checks *buffer, and std::free of null
    // does nothing.
    AUTH_freeBuffer(user);
    AUTH_freeBuffer(password);
    AUTH_freeBuffer(domain);
    return -1;
  }
  *type = credentials->type;
  if (guid16 != nullptr) std::memcpy(guid16, credentials->guid.data(), 16);
  return 0;
}

int AUTH_packAndEncrypt(const char* user, const char* password, const char* /*domain*/,
                        UAL_DomainType type, int, char** token) {
  if (token == nullptr) return -1;
  unsigned char guid[16] = {};
  // If CreateGUID does not return 1, the identifier is all zeros.
  if (CreateGUID(guid) != 1) std::memset(guid, 0, sizeof guid);

  std::string packed_user;
  std::string packed_password;
  // For any other type, or a null or empty user, both strings stay empty. Non-null pointers still
  // go on, so a token is made with blank credentials.
  if (type == orlix::kUALDomainTypeUser && user != nullptr && password != nullptr &&
      *user != '\0') {
    // strnlen stops at 255 bytes without reading past them, even when the string is longer.
    packed_user.assign(user, strnlen(user, orlix::kCredentialFieldMax));
    packed_password.assign(password, strnlen(password, orlix::kCredentialFieldMax));
  }
  int status = UAL_PackAndEncrypt(packed_user.c_str(), packed_password.c_str(), "",
                                  orlix::kUALDomainTypeUser, guid, token);
  // The local copies hold the password and are wiped before returning.
  orlix::SecureWipe(packed_password);
  orlix::SecureWipe(packed_user);
  return status;
}

void AUTH_freeBuffer(char** buffer) {
  if (buffer == nullptr) return;
  // The buffers hold credentials or tokens: clear them before they go back.
  if (*buffer != nullptr) orlix::SecureWipe(*buffer, std::strlen(*buffer));
  std::free(*buffer);
  *buffer = nullptr;
}
