// The credential token: sizes, layout, round trips, tampering and a missing
// master key.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "crypto/base64.h"
#include "crypto/credential_token.h"
#include "crypto/key_config.h"
#include "crypto/run_cipher.h"
#include "util/log.h"

namespace {

// Fixture for the token tests. Each test loads the sample key file into keys_, and installed_
// makes that config the current one for the whole test. Members are initialised in declaration
// order, so keys_ is filled before installed_ is built from it.
class CredentialToken : public ::testing::Test {
 protected:
  // If the file fails to load, this records a non-fatal failure carrying the parser's message and
  // returns an empty KeyConfig. The fixture still builds, and later checks that need a master key
  // then fail on their own.
  static orlix::KeyConfig DemoKeys() {
    std::string error;
    auto config = orlix::KeyConfig::Load(ORLIX_SAMPLES_DIR "/demo-keys.conf", &error);
    EXPECT_TRUE(config) << error;
    return config ? *config : orlix::KeyConfig{};
  }

  // Packs through the dialog's entry point and returns the token text.
  std::string Pack(const char* user, const char* password) {
    // Token output starts as null, so a failed call that never writes it leaves the text empty.
    char* token = nullptr;
    // The domain is empty, the type is 2 and the fifth argument is 0.
    // DialogEntryPointPacksTheRightFields shows that this entry point always packs type 2 and an
    // empty domain.
    EXPECT_EQ(AUTH_packAndEncrypt(user, password, "", 2, 0, &token), 0);
    std::string text = token ? token : "";
    AUTH_freeBuffer(&token);
    // AUTH_freeBuffer takes the pointer's address and must reset it to null after freeing.
    EXPECT_EQ(token, nullptr);
    return text;
  }

  // The envelope of a token, decrypted under the demo master key.
  std::vector<uint8_t> Envelope(const std::string& token) {
    // Strict decoding returns nothing on malformed text, and the helper then returns an empty
    // vector instead of decrypting garbage.
    auto bytes = orlix::Base64DecodeStrict(token);
    EXPECT_TRUE(bytes);
    if (!bytes) return {};
    // RunCipher mode 1 reverses mode 0 (see TwofishThroughRunCipher) and writes over the decoded
    // bytes in place, so the returned vector holds the plain envelope.
    EXPECT_EQ(RunCipher(1, keys_.master_key->data(), bytes->data(), bytes->size(), bytes->data()),
              0);
    return *bytes;
  }

  // Reads four bytes at offset `at` as a big-endian word, so bytes 00 00 00 40 give 64. It does no
  // bounds check, so callers must have at + 4 <= b.size().
  static uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
  }

  // status starts at -1, so a result that was never filled reads as a failure.
  struct Unpacked {
    int status = -1;
    std::string user, password, domain;
    UAL_DomainType type = -1;
    unsigned char guid[16] = {};
  };

  // On success the three C strings are copied into std::string. On failure the outputs must still
  // be null. All three buffers are handed to AUTH_freeBuffer in both cases.
  static Unpacked Unpack(const char* token) {
    Unpacked u;
    char *user = nullptr, *password = nullptr, *domain = nullptr;
    u.status = UAL_UnpackAndDecrypt(token, &user, &password, &domain, &u.type, u.guid);
    if (u.status == 0) {
      u.user = user, u.password = password, u.domain = domain;
    } else {
      EXPECT_EQ(user, nullptr);
      EXPECT_EQ(password, nullptr);
      EXPECT_EQ(domain, nullptr);
    }
    AUTH_freeBuffer(&user);
    AUTH_freeBuffer(&password);
    AUTH_freeBuffer(&domain);
    return u;
  }

  // Declared before installed_, which depends on it; swapping the two would install a config that
  // is not yet loaded.
  orlix::KeyConfig keys_ = DemoKeys();
  orlix::ScopedKeyConfig installed_{keys_};
};

TEST_F(CredentialToken, OneLetterUserAndPasswordGiveA152CharacterToken) {
  const std::string token = Pack("u", "p");
  EXPECT_EQ(token.size(), 152u);  // S 38, N 64, envelope 112
  // The sizes follow from S = 36 + 1 + 1 = 38. S + 24 = 62 rounds up to N = 64. The envelope is
  // then 40 header bytes + 64 + 8 trailing bytes = 112, and Base64 of 112 bytes is 38
  // four-character groups, which is 152 characters.
  std::vector<uint8_t> envelope = Envelope(token);
  ASSERT_EQ(envelope.size(), 112u);
  // Envelope word 0 is 1 and word 1 (byte 4) is N. The 32-byte record key occupies bytes 8 to 39
  // and the record starts at byte 40.
  EXPECT_EQ(Word(envelope, 0), 1u);
  EXPECT_EQ(Word(envelope, 4), 64u);
  EXPECT_EQ(std::vector<uint8_t>(envelope.end() - 8, envelope.end()), std::vector<uint8_t>(8, 0));
  // The key words w0 and w7 are the same random word.
  EXPECT_EQ(Word(envelope, 8), Word(envelope, 8 + 28));
}

// This is the aligned case. When S + 24 is already a multiple of 16, a full 16 bytes of padding
// are added rather than none, so N is 80, not 64.
TEST_F(CredentialToken, RecordThatFillsWholeBlocksStillGetsSixteenPadBytes) {
  // S = 36 + 2 + 2 = 40; S + 24 = 64 is a multiple of 16, so N = 80.
  char* token = nullptr;
  const unsigned char guid[16] = {};
  // The explicit-GUID entry point is used here so that the domain and type reach the record
  // exactly as given.
  ASSERT_EQ(UAL_PackAndEncrypt("ab", "cd", "", 2, guid, &token), 0);
  std::vector<uint8_t> envelope = Envelope(token);
  AUTH_freeBuffer(&token);
  // 128 = 40 header bytes + N of 80 + 8 trailing bytes.
  ASSERT_EQ(envelope.size(), 128u);
  EXPECT_EQ(Word(envelope, 4), 80u);

  // The protected record: S, then after record and digest sixteen zeros.
  uint8_t key[32];
  // Rebuilds the record key from words w0 to w7 at bytes 8 to 39, writing each word low byte
  // first. Word 0x11223344 becomes key bytes 44 33 22 11, the reverse of Word's big-endian
  // reading.
  for (int w = 0; w < 8; ++w) {
    uint32_t word = Word(envelope, 8 + 4 * w);
    for (int b = 0; b < 4; ++b) key[4 * w + b] = static_cast<uint8_t>(word >> (8 * b));
  }
  std::vector<uint8_t> record(80);
  // Decrypts the N bytes that start at envelope offset 40 with the rebuilt key.
  ASSERT_EQ(RunCipher(1, key, envelope.data() + 40, 80, record.data()), 0);
  // Record layout: word 0 is S, then 36 header bytes up to offset 40. The credentials follow with
  // no separator: "ab" then "cd" at 40 to 43. The 20-byte digest takes 44 to 63 and the padding 64
  // to 79. This makes N = 4 + S + 20 + padding.
  EXPECT_EQ(Word(record, 0), 40u);
  EXPECT_EQ(Word(record, 4), 1u);   // identity record version
  EXPECT_EQ(Word(record, 8), 2u);   // U
  EXPECT_EQ(Word(record, 20), 2u);  // domain type
  EXPECT_EQ(std::string(record.begin() + 40, record.begin() + 44), "abcd");
  EXPECT_EQ(std::vector<uint8_t>(record.begin() + 64, record.end()), std::vector<uint8_t>(16, 0));
}

// Round trip with multi-byte UTF-8 in the user and password, a real domain, type 7 and a GUID of
// bytes f0 to ff. Every field must come back byte for byte.
TEST_F(CredentialToken, RoundTripGivesBackEveryField) {
  char* token = nullptr;
  unsigned char guid[16];
  for (int i = 0; i < 16; ++i) guid[i] = static_cast<unsigned char>(0xf0 + i);
  ASSERT_EQ(UAL_PackAndEncrypt("J\xc3\xbcrgen", "s3cr\xc3\xa9t pass", "CORP", 7, guid, &token), 0);
  Unpacked u = Unpack(token);
  AUTH_freeBuffer(&token);
  ASSERT_EQ(u.status, 0);
  EXPECT_EQ(u.user, "J\xc3\xbcrgen");
  EXPECT_EQ(u.password, "s3cr\xc3\xa9t pass");
  EXPECT_EQ(u.domain, "CORP");
  EXPECT_EQ(u.type, 7);
  EXPECT_EQ(0, std::memcmp(u.guid, guid, 16));
}

// The cases show the dialog entry point's rules. The credentials are kept only for type 2 with a
// non-empty user and a non-null password; otherwise both come back empty. A longer user is cut to
// 255 bytes. The domain argument is always replaced by an empty one, and the type is always packed
// as 2.
TEST_F(CredentialToken, DialogEntryPointPacksTheRightFields) {
  struct Case {
    const char* user;
    const char* password;
    UAL_DomainType type;
    std::string want_user, want_password;
  };
  // A 300-byte name exceeds the 255-byte limit by 45 bytes.
  const std::string long_name(300, 'n');
  const Case cases[] = {
      {"alice", "pw", 2, "alice", "pw"},
      {"", "pw", 2, "", ""},            // empty user: both empty
      {"alice", "pw", 1, "", ""},       // other types: both empty
      {"alice", nullptr, 2, "", ""},
      {long_name.c_str(), "pw", 2, std::string(255, 'n'), "pw"},  // cut to 255 bytes
  };
  for (const Case& c : cases) {
    char* token = nullptr;
    ASSERT_EQ(AUTH_packAndEncrypt(c.user, c.password, "IGNORED", c.type, 0, &token), 0);
    Unpacked u = Unpack(token);
    AUTH_freeBuffer(&token);
    ASSERT_EQ(u.status, 0);
    EXPECT_EQ(u.user, c.want_user);
    EXPECT_EQ(u.password, c.want_password);
    EXPECT_EQ(u.domain, "");
    EXPECT_EQ(u.type, 2);
  }
  // With no place to store the token the call fails with -1 instead of packing.
  EXPECT_EQ(AUTH_packAndEncrypt("u", "p", "", 2, 0, nullptr), -1);
}

TEST_F(CredentialToken, TokensDifferEvenForTheSameCredentials) {
  // Two packs of the same credentials must differ, because the envelope carries a fresh random
  // record key each time.
  EXPECT_NE(Pack("u", "p"), Pack("u", "p"));
}

// Flips the lowest bit of each decoded envelope byte in turn and re-encodes the result, so only
// that one byte changes. Every position, header, key, record or trailing bytes, must make
// unpacking fail.
TEST_F(CredentialToken, EveryAlteredEnvelopeByteIsRejected) {
  auto bytes = orlix::Base64DecodeStrict(Pack("user", "password"));
  ASSERT_TRUE(bytes);
  for (size_t i = 0; i < bytes->size(); ++i) {
    std::vector<uint8_t> tampered = *bytes;
    tampered[i] ^= 0x01;
    EXPECT_EQ(Unpack(orlix::Base64Encode(tampered).c_str()).status, -1) << "byte " << i;
  }
}

TEST_F(CredentialToken, TruncatedOrForeignTokensAreRejected) {
  const std::string token = Pack("user", "password");
  // The "user"/"password" token encodes 128 envelope bytes as 172 characters. Cuts at 4, 64 and
  // 128 still leave valid Base64 lengths but short envelopes, and size - 4 drops the last group.
  for (size_t cut : {0ul, 4ul, 64ul, 128ul, token.size() - 4}) {
    EXPECT_EQ(Unpack(token.substr(0, cut).c_str()).status, -1) << cut;
  }
  // "AAAA" appends three zero bytes, so the envelope length no longer fits the layout.
  EXPECT_EQ(Unpack((token + "AAAA").c_str()).status, -1);
  EXPECT_EQ(Unpack("not a token").status, -1);

  // Flipping the top bit of master key byte 0 and installing that copy for the rest of the test
  // must make the previously good token unreadable.
  orlix::KeyConfig other = keys_;
  (*other.master_key)[0] ^= 0x80;
  orlix::ScopedKeyConfig wrong_key{other};
  EXPECT_EQ(Unpack(token.c_str()).status, -1);
}

TEST_F(CredentialToken, NullArgumentsFail) {
  // The output starts as a non-null sentinel, which proves that a failing call writes null into
  // it.
  char* token = reinterpret_cast<char*>(1);
  EXPECT_EQ(UAL_PackAndEncrypt(nullptr, "p", "", 2, nullptr, &token), -1);
  EXPECT_EQ(token, nullptr);
  EXPECT_EQ(UAL_PackAndEncrypt("u", nullptr, "", 2, nullptr, &token), -1);
  EXPECT_EQ(UAL_PackAndEncrypt("u", "p", "", 2, nullptr, nullptr), -1);
  char *user, *password, *domain;
  UAL_DomainType type;
  EXPECT_EQ(UAL_UnpackAndDecrypt(nullptr, &user, &password, &domain, &type, nullptr), -1);
  // A null type output pointer is enough to fail, even for text that decodes.
  EXPECT_EQ(UAL_UnpackAndDecrypt("AAAA", &user, &password, &domain, nullptr, nullptr), -1);
  // Passing no pointer at all to AUTH_freeBuffer must return without crashing.
  AUTH_freeBuffer(nullptr);
}

// With an empty installed config, packing must return -1, null the output and log the missing
// master key. No captured log line may contain the password.
TEST_F(CredentialToken, MissingMasterKeyFailsWithALogLineAndNoToken) {
  orlix::ScopedKeyConfig no_keys{orlix::KeyConfig{}};
  orlix::ScopedLogCapture log;
  char* token = reinterpret_cast<char*>(1);
  EXPECT_EQ(AUTH_packAndEncrypt("alice", "hunter2", "", 2, 0, &token), -1);
  EXPECT_EQ(token, nullptr);
  EXPECT_TRUE(log.sink().Contains("no master_key"));
  for (const std::string& line : log.sink().Lines()) {
    EXPECT_EQ(line.find("hunter2"), std::string::npos);
  }
}

}  // namespace
