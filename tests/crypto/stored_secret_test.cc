// Stored-secret encryption: golden strings, round trips and failures.
#include <gtest/gtest.h>

#include <string>

#include "crypto/key_config.h"
#include "crypto/stored_secret.h"
#include "util/log.h"

namespace {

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

// Expected strings made independently (PBKDF2 and AES-128-CBC of another
// implementation) with the demo file's vector and the default passphrase.
TEST_F(StoredSecret, MatchesIndependentlyMadeStrings) {
  const std::pair<const char*, const char*> golden[] = {
      {"", "5LiCczpeklg+xfObHHX1kw=="},
      {"Dept-4711", "jik9wD2yInMiBGQRR9tinw=="},
      {"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac", "Z+jIaA7g+C72PZueBAJn2Q=="},
  };
  for (const auto& [plain, encoded] : golden) {
    auto made = VXCFCreateEncryptedString(plain, passphrase_);
    ASSERT_TRUE(made);
    EXPECT_EQ(*made, encoded);
    auto back = VXCFCreateDecryptedString(encoded, passphrase_);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, plain);
  }
}

TEST_F(StoredSecret, EmptyOrNullValueIsOneBlockAndStable) {
  auto empty = VXCFCreateEncryptedString("", passphrase_);
  auto null = VXCFCreateEncryptedString(nullptr, passphrase_);
  ASSERT_TRUE(empty && null);
  EXPECT_EQ(empty->size(), 24u);
  EXPECT_EQ(*empty, *null);
  EXPECT_EQ(*VXCFCreateEncryptedString("same", passphrase_),
            *VXCFCreateEncryptedString("same", passphrase_));
}

TEST_F(StoredSecret, LongValueRoundTrips) {
  const std::string value(1000, 'q');
  auto encoded = VXCFCreateEncryptedString(value.c_str(), passphrase_);
  ASSERT_TRUE(encoded);
  EXPECT_EQ(encoded->find('\n'), std::string::npos);
  EXPECT_EQ(*VXCFCreateDecryptedString(encoded->c_str(), passphrase_), value);
}

TEST_F(StoredSecret, UndecryptableTextGivesNullAndALogLine) {
  struct Case {
    const char* text;
    const char* passphrase;
    const char* logged;
  };
  const Case cases[] = {
      {"not base64!", passphrase_, "cdsaDecrypt"},
      {"", passphrase_, "cdsaDecrypt"},
      {"AAAAAAAAAAAAAAAAAAAAAA==AAAA", passphrase_, "cdsaDecrypt"},
      {"AAAAAAAAAAAAAAAAAAAA", passphrase_, "cdsaDecrypt"},  // 15 bytes
      {"jik9wD2yInMiBGQRR9tinw==", "other passphrase", "cdsaDecrypt"},
      {"jik9wD2yInMiBGQRR9tinw==", nullptr, "DeriveKey"},
      {nullptr, passphrase_, "cdsaDecrypt"},
  };
  for (const Case& c : cases) {
    orlix::ScopedLogCapture log;
    EXPECT_FALSE(VXCFCreateDecryptedString(c.text, c.passphrase)) << (c.text ? c.text : "null");
    EXPECT_TRUE(log.sink().Contains(c.logged)) << (c.text ? c.text : "null");
  }
}

TEST_F(StoredSecret, MissingVectorFailsInsteadOfStoringClearText) {
  orlix::KeyConfig no_vector = DemoKeys();
  no_vector.secret_iv.reset();
  orlix::ScopedKeyConfig installed{no_vector};
  orlix::ScopedLogCapture log;
  EXPECT_FALSE(VXCFCreateEncryptedString("Dept-4711", passphrase_));
  EXPECT_FALSE(VXCFCreateDecryptedString("jik9wD2yInMiBGQRR9tinw==", passphrase_));
  EXPECT_TRUE(log.sink().Contains("no secret_iv"));
  for (const std::string& line : log.sink().Lines()) {
    EXPECT_EQ(line.find("Dept-4711"), std::string::npos);
  }
}

TEST(StoredSecretBase64, DataAndText) {
  const std::vector<uint8_t> data = {'a', 'b', 'c', 0, 0xff};
  EXPECT_EQ(VXCFBase64CreateEncodedString(data), "YWJjAP8=");
  auto back = VXCFBase64CreateDecodedData("YWJjAP8=");
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, data);
  EXPECT_FALSE(VXCFBase64CreateDecodedData(nullptr));
  EXPECT_FALSE(VXCFBase64CreateDecodedData("YWJj*"));
}

}  // namespace
