// Cost of the credential token, the stored-secret conversion and the job-note
// AES form.
#include <benchmark/benchmark.h>

#include <string>

#include "crypto/aes256_cbc.h"
#include "crypto/credential_token.h"
#include "crypto/key_config.h"
#include "crypto/stored_secret.h"

namespace {

// The master key's bytes are set to their own index (0, 1, 2, …). Each benchmark holds these keys
// in a ScopedKeyConfig for its whole body.
orlix::KeyConfig DemoKeys() {
  orlix::KeyConfig keys;
  keys.master_key.emplace();
  keys.secret_iv.emplace();
  for (size_t i = 0; i < keys.master_key->size(); ++i) (*keys.master_key)[i] = uint8_t(i);
  return keys;
}

void BM_PackToken(benchmark::State& state) {
  orlix::ScopedKeyConfig keys{DemoKeys()};
  for (auto _ : state) {
    char* token = nullptr;
    // Packing and freeing both happen inside the timed pass, so the buffer's allocation and
    // release are part of the cost.
    AUTH_packAndEncrypt("someone@example", "a password", "", 2, 0, &token);
    benchmark::DoNotOptimize(token);
    AUTH_freeBuffer(&token);
  }
}
BENCHMARK(BM_PackToken);

void BM_UnpackToken(benchmark::State& state) {
  orlix::ScopedKeyConfig keys{DemoKeys()};
  // The token is packed once outside the loop, so only unpacking is timed. The three unpacked
  // strings are freed each pass and the token after the loop.
  char* token = nullptr;
  AUTH_packAndEncrypt("someone@example", "a password", "", 2, 0, &token);
  for (auto _ : state) {
    char *user, *password, *domain;
    UAL_DomainType type;
    benchmark::DoNotOptimize(UAL_UnpackAndDecrypt(token, &user, &password, &domain, &type, nullptr));
    AUTH_freeBuffer(&user);
    AUTH_freeBuffer(&password);
    AUTH_freeBuffer(&domain);
  }
  AUTH_freeBuffer(&token);
}
BENCHMARK(BM_UnpackToken);

void BM_StoredSecretEncrypt(benchmark::State& state) {
  orlix::ScopedKeyConfig keys{DemoKeys()};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        VXCFCreateEncryptedString("Dept-4711", orlix::kDefaultSecretPassphrase));
  }
}
BENCHMARK(BM_StoredSecretEncrypt);

void BM_JobNoteAes(benchmark::State& state) {
  const char key[32] = {1}, iv[16] = {2};
  const std::string text(200, 'n');
  char out[282];
  for (auto _ : state) {
    // The length is set back to the full buffer each pass because it is passed by address to the
    // encrypt call.
    int length = sizeof out;
    AES256CBC::DoAES256Encrypt(key, iv, text.c_str(), out, &length);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_JobNoteAes);

}  // namespace
