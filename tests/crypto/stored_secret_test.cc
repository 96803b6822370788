// Stored-secret encryption: golden strings, round trips and failures.
#include <gtest/gtest.h>

#include <string>

#include "crypto/key_config.h"
#include "crypto/stored_secret.h"
#include "util/log.h"

namespace {

// Every test runs with the demo key file installed and the built-in passphrase.
class StoredSecret : public ::testing::Test {
 protected:
  static orlix::KeyConfig DemoKeys() {
    std::string error;
    auto config = orlix::KeyConfig::Load(ORLIX_SAMPLES_DIR "/demo-keys.conf", &error);
    EXPECT_TRUE(config) << error;
    return config ? *config : orlix::KeyConfig{};
  }

  orlix::ScopedKeyConfig installed_{DemoKeys()};
  const char* passphrase_ = orlix::kDefaultSecretPassphrase;
};

// Expected strings of the older form, made independently (PBKDF2 and
// AES-128-CBC of another implementation) with the demo file's vector and
// the default passphrase: stored settings hold them and stay readable.
TEST_F(StoredSecret, ReadsOldStringsMadeIndependently) {
  // Each older-form string is 24 Base64 characters, which is one 16-byte block, so even the empty
  // value fills a block. Decrypting gives the plain text, and encrypting again under the config's
  // secret_iv reproduces the exact string.
  const std::pair<const char*, const char*> golden[] = {
      {"", "5LiCczpeklg+xfObHHX1kw=="},
      {"Dept-4711", "jie0jD8kHrKwSBZAF4zzzt=="},
      {"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac", "Z+jIaA7g+C72PZueBAJn2Q=="},
  };
  for (const auto& [plain, encoded] : golden) {
    auto back = VXCFCreateDecryptedString(encoded, passphrase_);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, plain);
    // Points to the installed secret_iv if there is one, or null, which the next assertion
    // rejects.
    const auto* iv = orlix::CurrentKeyConfig()->secret_iv ? &*orlix::CurrentKeyConfig()->secret_iv : nullptr;
    ASSERT_NE(iv, nullptr);
    EXPECT_EQ(orlix::CryptStoredSecret(plain, passphrase_, *iv, true), encoded);
  }
}

// New values carry a fresh vector: equal values never give equal strings,
// so a table of all four-digit PINs reads none of them; the ciphertext after
// the vector is the old conversion under that vector.
TEST_F(StoredSecret, NewValuesTakeAFreshVectorEachTime) {
  // A new-form string is the version prefix (3 characters), then 24 Base64 characters for the
  // 16-byte vector, then the ciphertext. "4321" fills one block, which is 24 more characters, so
  // the total is 51.
  auto first = VXCFCreateEncryptedString("4321", passphrase_);
  auto second = VXCFCreateEncryptedString("4321", passphrase_);
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  for (const std::string& made : {*first, *second}) {
    ASSERT_EQ(made.rfind(orlix::kStoredSecretVersionPrefix, 0), 0u) << made;
    EXPECT_EQ(made.size(), 3u + 24u + 24u);
    EXPECT_EQ(*VXCFCreateDecryptedString(made.c_str(), passphrase_), "4321");
    // Decoding characters 3 to 26 recovers the vector. Encrypting in the older way under that
    // vector must reproduce everything after position 27.
    auto vector = VXCFBase64CreateDecodedData(made.substr(3, 24).c_str());
    ASSERT_TRUE(vector && vector->size() == 16u);
    EXPECT_EQ(orlix::CryptStoredSecret("4321", passphrase_, std::span<const uint8_t, 16>(vector->data(), 16), true),
              made.substr(27));
  }
  // A null value is stored like an empty one and reads back as "".
  auto null = VXCFCreateEncryptedString(nullptr, passphrase_);
  ASSERT_TRUE(null);
  EXPECT_EQ(*VXCFCreateDecryptedString(null->c_str(), passphrase_), "");
  struct Case {
    const char* name;
    std::string text;
  } damaged[] = {
      {"no vector", "$2$"},
      {"short vector", "$2$AAAA" + first->substr(27)},
      {"vector not Base64", "$2$!!!!!!!!!!!!!!!!!!!!!!!!" + first->substr(27)},
      {"cut ciphertext", first->substr(0, first->size() - 4)},
      {"other passphrase", *first},
  };
  for (const Case& c : damaged) {
    orlix::ScopedLogCapture log;
    EXPECT_FALSE(VXCFCreateDecryptedString(c.text.c_str(), c.name == std::string("other passphrase")
                                                               ? "other"
                                                               : passphrase_))
        << c.name;
    EXPECT_TRUE(log.sink().Contains("cdsaDecrypt")) << c.name;
  }
}

TEST_F(StoredSecret, LongValueRoundTrips) {
  const std::string value(1000, 'q');
  auto encoded = VXCFCreateEncryptedString(value.c_str(), passphrase_);
  ASSERT_TRUE(encoded);
  // The output must stay on one line even for 1000 bytes, so no line breaks are inserted into the
  // Base64.
  EXPECT_EQ(encoded->find('\n'), std::string::npos);
  EXPECT_EQ(*VXCFCreateDecryptedString(encoded->c_str(), passphrase_), value);
}

TEST_F(StoredSecret, UndecryptableTextGivesNullAndALogLine) {
  struct Case {
    const char* text;
    const char* passphrase;
    const char* logged;
  };
  // Failures cover malformed Base64, empty text, data after the padding, 20 characters that decode
  // to 15 bytes (not a whole block), a wrong passphrase and null text. Only a null passphrase
  // fails earlier and logs "DeriveKey" instead.
  const Case cases[] = {
      {"not base64!", passphrase_, "cdsaDecrypt"},
      {"", passphrase_, "cdsaDecrypt"},
      {"AAAAAAAAAAAAAAAAAAAAAA==AAAA", passphrase_, "cdsaDecrypt"},
      {"AAAAAAAAAAAAAAAAAAAA", passphrase_, "cdsaDecrypt"},  // 15 bytes
      {"jie0jD8kHrKwSBZAF4zzzt==", "other passphrase", "cdsaDecrypt"},
      {"jie0jD8kHrKwSBZAF4zzzt==", nullptr, "DeriveKey"},
      {nullptr, passphrase_, "cdsaDecrypt"},
  };
  for (const Case& c : cases) {
    orlix::ScopedLogCapture log;
    EXPECT_FALSE(VXCFCreateDecryptedString(c.text, c.passphrase)) << (c.text ? c.text : "null");
    EXPECT_TRUE(log.sink().Contains(c.logged)) << (c.text ? c.text : "null");
  }
}

// Without the key material nothing is stored (never in the clear) and old
// values cannot be read; new values carry their vector and still read.
TEST_F(StoredSecret, MissingVectorFailsInsteadOfStoringClearText) {
  // A new-form value is made while the keys are installed, and then secret_iv is removed. After
  // that, encryption fails instead of storing clear text, and the older form cannot be decrypted.
  // The new form still reads, because its vector travels with it. The value never appears in the
  // log.
  auto made = VXCFCreateEncryptedString("Dept-4711", passphrase_);
  ASSERT_TRUE(made);
  orlix::KeyConfig no_vector = DemoKeys();
  no_vector.secret_iv.reset();
  orlix::ScopedKeyConfig installed{no_vector};
  orlix::ScopedLogCapture log;
  EXPECT_FALSE(VXCFCreateEncryptedString("Dept-4711", passphrase_));
  EXPECT_EQ(*VXCFCreateDecryptedString(made->c_str(), passphrase_), "Dept-4711");
  EXPECT_FALSE(VXCFCreateDecryptedString("jie0jD8kHrKwSBZAF4zzzt==", passphrase_));
  EXPECT_TRUE(log.sink().Contains("no secret_iv"));
  for (const std::string& line : log.sink().Lines()) {
    EXPECT_EQ(line.find("Dept-4711"), std::string::npos);
  }
}

TEST(StoredSecretBase64, DataAndText) {
  // Five bytes encode to 8 characters with one '=' of padding. Null input and the non-Base64 '*'
  // both fail.
  const std::vector<uint8_t> data = {'a', 'b', 'c', 0, 0xff};
  EXPECT_EQ(VXCFBase64CreateEncodedString(data), "YWJjAP8=");
  auto back = VXCFBase64CreateDecodedData("YWJjAP8=");
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, data);
  EXPECT_FALSE(VXCFBase64CreateDecodedData(nullptr));
  EXPECT_FALSE(VXCFBase64CreateDecodedData("YWJj*"));
}

}  // namespace
