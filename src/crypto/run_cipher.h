// Twofish-256 in electronic code book mode over whole 16-byte blocks: the
// cipher of the credential token.
#pragma once

// Encrypts (decrypt 0) or decrypts (decrypt 1) length bytes of in into out
// under the 32-byte key. The key is read as eight 32-bit words, each
// little-endian. Returns 0, or -1 (nothing written) when length is not a
// non-negative multiple of 16, a pointer is null or the cipher fails.
int RunCipher(int decrypt, const unsigned char* key32, const unsigned char* in, int length,
              unsigned char* out);
