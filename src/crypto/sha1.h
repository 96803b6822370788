// SHA-1 message digest object (digest from Nettle).
#pragma once

#include <nettle/sha1.h>

class SHA1 {
 public:
  SHA1() { Reset(); }
  virtual ~SHA1() = default;

  // Starts a new message.
  void Reset();

  // Adds bytes to the message. Input after Result, or with a null pointer and
  // a non-zero length, marks the object corrupted.
  void Input(const unsigned char* message_array, unsigned length);
  void Input(const char* message_array, unsigned length);
  void Input(unsigned char message_element);
  void Input(char message_element);
  // NUL-terminated strings and single bytes.
  SHA1& operator<<(const char* message_array);
  SHA1& operator<<(const unsigned char* message_array);
  SHA1& operator<<(char message_element);
  SHA1& operator<<(unsigned char message_element);

  // The five digest words (H0..H4) as numbers; message_digest_array[0] holds
  // the first four digest bytes as a big-endian number. Returns false when
  // the object is corrupted. Repeated calls give the same digest.
  bool Result(unsigned* message_digest_array);

 private:
  sha1_ctx context_{};
  unsigned digest_[5] = {};
  bool computed_ = false;
  bool corrupted_ = false;
};
