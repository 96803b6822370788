// BoyerMoore: byte-string search with a bad-character skip table.
//
// Patterns hold 1 to 256 bytes; a longer or empty pattern never matches.
// The search is byte-exact, or ASCII case-insensitive when asked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class BoyerMoore {
 public:
  static constexpr std::size_t kMaxPatternLength = 256;

  BoyerMoore(const char* pattern, std::size_t length, bool ignoreCase = false);
  BoyerMoore(std::string_view pattern, bool ignoreCase = false)  // NOLINT
      : BoyerMoore(pattern.data(), pattern.size(), ignoreCase) {}

  // Offset of the first match in `text`, or -1 (also for a null text).
  long Search(const char* text, std::size_t length) const;
  long Search(std::string_view text) const { return Search(text.data(), text.size()); }

  bool Valid() const { return valid_; }

 private:
  unsigned char Fold(unsigned char c) const;

  std::string pattern_;  // folded when ignoring case
  bool ignore_case_;
  bool valid_;
  // Every byte value has an entry, 0xFF included.
  std::array<uint16_t, 256> skip_{};
};
