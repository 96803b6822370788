// SHA-1 digest object on Nettle.
#include "crypto/sha1.h"

#include <cstring>

void SHA1::Reset() {
  sha1_init(&context_);
  std::memset(digest_, 0, sizeof digest_);
  computed_ = false;
  corrupted_ = false;
}

void SHA1::Input(const unsigned char* message_array, unsigned length) {
  // A zero length returns before any check, so empty input after Result, or with a null pointer,
  // does not mark the object corrupted.
  if (length == 0) return;
  if (computed_ || message_array == nullptr) {
    corrupted_ = true;
    return;
  }
  // Once corrupted, further data is dropped and Result keeps failing. Only Reset clears this.
  if (corrupted_) return;
  sha1_update(&context_, length, message_array);
}

void SHA1::Input(const char* message_array, unsigned length) {
  Input(reinterpret_cast<const unsigned char*>(message_array), length);
}

void SHA1::Input(unsigned char message_element) { Input(&message_element, 1); }

void SHA1::Input(char message_element) {
  Input(reinterpret_cast<const unsigned char*>(&message_element), 1);
}

SHA1& SHA1::operator<<(const char* message_array) {
  if (message_array == nullptr) {
    corrupted_ = true;
  } else {
    // An empty string gives length 0 and leaves the state unchanged.
    Input(message_array, static_cast<unsigned>(std::strlen(message_array)));
  }
  return *this;
}

SHA1& SHA1::operator<<(const unsigned char* message_array) {
  return *this << reinterpret_cast<const char*>(message_array);
}

SHA1& SHA1::operator<<(char message_element) {
  Input(message_element);
  return *this;
}

SHA1& SHA1::operator<<(unsigned char message_element) {
  Input(message_element);
  return *this;
}

bool SHA1::Result(unsigned* message_digest_array) {
  if (corrupted_ || message_digest_array == nullptr) return false;
  // Nettle's sha1_digest reinitialises the context, so the digest is taken only once. Later calls
  // return the cached words.
  if (!computed_) {
    uint8_t bytes[SHA1_DIGEST_SIZE];
    sha1_digest(&context_, sizeof bytes, bytes);
    for (int i = 0; i < 5; ++i) {
      // Digest bytes become words big-endian: bytes 12 34 56 78 become 0x12345678.
      digest_[i] = static_cast<unsigned>(bytes[4 * i]) << 24 |
                   static_cast<unsigned>(bytes[4 * i + 1]) << 16 |
                   static_cast<unsigned>(bytes[4 * i + 2]) << 8 | bytes[4 * i + 3];
    }
    computed_ = true;
  }
  std::memcpy(message_digest_array, digest_, sizeof digest_);
  return true;
}
