// Clearing memory that held keys or credentials, in a way the compiler may
// not drop as a dead store.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace orlix {

inline void SecureWipe(void* data, size_t size) {
  if (data != nullptr && size != 0) explicit_bzero(data, size);
}

template <typename T>
void SecureWipe(std::vector<T>& v) {
  SecureWipe(v.data(), v.size() * sizeof(T));
}

inline void SecureWipe(std::string& s) { SecureWipe(s.data(), s.size()); }

}  // namespace orlix
