// BoyerMoore: Horspool variant of the bad-character search.
#include "util/boyer_moore.h"

#include <cctype>

BoyerMoore::BoyerMoore(const char* pattern, std::size_t length, bool ignoreCase)
    : ignore_case_(ignoreCase),
      valid_(pattern != nullptr && length > 0 && length <= kMaxPatternLength) {
  // An invalid pattern returns before anything is built, and Search checks valid_ first, so the
  // table is never used.
  if (!valid_) return;
  pattern_.assign(pattern, length);
  for (char& c : pattern_) c = static_cast<char>(Fold(static_cast<unsigned char>(c)));
  // Bytes not in the pattern, ignoring its last byte, shift by the full length. For example, "abc"
  // gives a=2 and b=1, and c keeps 3.
  skip_.fill(static_cast<uint16_t>(length));
  for (std::size_t i = 0; i + 1 < length; ++i) {
    skip_[static_cast<unsigned char>(pattern_[i])] = static_cast<uint16_t>(length - 1 - i);
  }
}

unsigned char BoyerMoore::Fold(unsigned char c) const {
  return ignore_case_ ? static_cast<unsigned char>(std::tolower(c)) : c;
}

long BoyerMoore::Search(const char* text, std::size_t length) const {
  if (!valid_ || text == nullptr) return -1;
  const std::size_t m = pattern_.size();
  std::size_t at = 0;
  while (at + m <= length) {
    std::size_t i = m;
    // Compares from the window's end backwards, and i reaching 0 means all m bytes matched.
    while (i > 0 && Fold(static_cast<unsigned char>(text[at + i - 1])) ==
                        static_cast<unsigned char>(pattern_[i - 1])) {
      --i;
    }
    if (i == 0) return static_cast<long>(at);
    // Shifts by the entry of the window's last byte, whichever byte mismatched. Every entry is at
    // least 1, so the loop always advances.
    at += skip_[Fold(static_cast<unsigned char>(text[at + m - 1]))];
  }
  return -1;
}
