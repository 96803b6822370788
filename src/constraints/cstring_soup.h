// CStringSoup: the interning table that turns option and choice keywords into
// the small integer indices the constraint subsystem works with.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

class CStringSoup {
 public:
  CStringSoup();
  CStringSoup(const CStringSoup&) = delete;
  CStringSoup& operator=(const CStringSoup&) = delete;
  virtual ~CStringSoup();

  // Index of s, interning a copy first when Find(s) does not know it.
  // Goes through the virtual Find and size, so a derived table may change
  // lookup. A null s is refused with -1.
  virtual long Insert(const char* s);
  // The string at index i, or null when i is out of range.
  virtual const char* Find(long i) const;
  // Index of the first entry equal to s (bytes, case-sensitive), or -1
  // (also for a null s).
  virtual long Find(const char* s) const;
  // Frees every string; indices start again from 0.
  virtual void Clear();
  virtual long size() const;

  // Keeps Find(0) from being ambiguous between the two Find forms.
  const char* Find(int i) const { return Find(static_cast<long>(i)); }

  // Room for `strings` strings in all, so that the index and the list of
  // strings do not grow (and drop their old blocks) while they are interned.
  void Reserve(std::size_t strings);

 private:
  static constexpr long kNoString = -1;
  // A vendor PPD's constraint lines and choices name a few dozen strings;
  // a large one grows the index as it goes.
  static constexpr std::size_t kInitialSlots = 128;

  // The slot that holds s, or the empty slot where s would go.
  std::size_t SlotOf(std::string_view s, std::size_t hash) const;

  // FNV-1a. Keywords are a few bytes long, where a loop over the bytes costs
  // less than the library's hash, and for a C string it finds the end in
  // the same pass.
  static constexpr std::size_t kHashBasis = 14695981039346656037ull;
  static std::size_t HashStep(std::size_t hash, char c) {
    return (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  static std::size_t Hash(std::string_view s);
  // Enters strings_[position] in the index unless an equal string is there.
  void Index(long position);
  // Moves the index to `slots` slots (a power of two), every indexed string
  // entered again.
  void Rehash(std::size_t slots);

  // Copies s and its terminator into the blocks; the view of the copy.
  std::string_view Store(std::string_view s);

  // The strings' bytes, each with its terminator, end to end in blocks that
  // never move, so Find(i) can hand out pointers into them. A block holds
  // hundreds of keywords, where a string object each took 32 bytes (and a
  // block of its own for a long one).
  static constexpr std::size_t kBlockSize = 4096;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;      // where the next string goes in the last block
  std::size_t blockFree_ = 0;  // bytes left there
  std::vector<std::string_view> strings_;  // by index
  // The hash index: open addressing with linear probing over a power-of-two
  // number of slots, each the position of a string or kNoString, at most
  // half of them used. A slot holds the first position of its string, which
  // keeps first-match answers when a derived table lets a duplicate in. One
  // array instead of a node per string: interning costs no allocation and
  // dropping the table frees one block.
  std::vector<long> slots_;
  std::size_t indexed_ = 0;  // slots in use
};
