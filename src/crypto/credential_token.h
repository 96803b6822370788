// The credential token: user name and password with a machine/time
// identifier, protected by a SHA-1 digest, encrypted under a fresh token key,
// wrapped with that key, encrypted again under the master key and Base64
// encoded. The master key comes from the current key material (key_config.h);
// without it no token is made.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

typedef int32_t UAL_DomainType;

namespace orlix {

// The domain type the print dialog always sends.
inline constexpr UAL_DomainType kUALDomainTypeUser = 2;
// Longest user name and password AUTH_packAndEncrypt packs, in bytes.
inline constexpr size_t kCredentialFieldMax = 255;

struct Credentials {
  std::string user;
  std::string password;
  std::string domain;
  UAL_DomainType type = kUALDomainTypeUser;
  std::array<uint8_t, 16> guid{};

  Credentials() = default;
  Credentials(const Credentials&) = default;
  Credentials& operator=(const Credentials&) = default;
  ~Credentials();  // clears the password
};

// Packs and encrypts under the given 32-byte master key. Nullopt when the
// kernel gives no random bytes for the token key or the record is too large.
std::optional<std::string> PackCredentialToken(const Credentials& credentials,
                                               std::span<const uint8_t, 32> master_key);

// The inverse. Nullopt for anything that is not a well-formed token made
// under this master key (bad Base64, wrong sizes or versions, digest
// mismatch, stray bytes).
std::optional<Credentials> UnpackCredentialToken(std::string_view token,
                                                 std::span<const uint8_t, 32> master_key);

}  // namespace orlix

// Packs the credentials the job notes collected. Returns -1 when token is
// null, else the result of UAL_PackAndEncrypt. With type 2 and a non-empty
// user name, user and password (each cut to 255 bytes) are packed; otherwise
// both are empty. The domain argument is not used: the domain packed is
// always empty, and the type packed is always 2. The unnamed int is unused.
int AUTH_packAndEncrypt(const char* user, const char* password, const char* domain,
                        UAL_DomainType type, int, char** token);

// Packs and encrypts under the current master key into a new NUL-terminated
// buffer (*token; free it with AUTH_freeBuffer). Returns 0, or -1 with *token
// null for a null argument, a missing master key (logged) or a failure.
int UAL_PackAndEncrypt(const char* user, const char* password, const char* domain,
                       UAL_DomainType type, const unsigned char* guid16, char** token);

// Decrypts and unpacks a token under the current master key. On success
// returns 0 and new NUL-terminated buffers in *user, *password and *domain
// (free each with AUTH_freeBuffer), the type in *type and, when guid16 is
// not null, the identifier. On any failure returns -1 and sets the three
// string pointers to null.
int UAL_UnpackAndDecrypt(const char* token, char** user, char** password, char** domain,
                         UAL_DomainType* type, unsigned char* guid16);

// Clears and frees a buffer from the functions above and nulls the pointer.
void AUTH_freeBuffer(char** buffer);
