// CStringSoup: the interning table that turns option and choice keywords into
// the small integer indices the constraint subsystem works with.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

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

 private:
  // A vendor PPD's constraint lines and choices name a few dozen strings;
  // a large one grows the index as it goes.
  static constexpr std::size_t kInitialCapacity = 64;

  // A deque never moves its elements as it grows, so the views in the hash
  // index stay valid; unlike one allocation per string it keeps them in
  // blocks, which matters with the thousands of keywords of a large PPD.
  std::deque<std::string> strings_;
  // First index of every string; keeps first-match answers when a derived
  // table lets a duplicate in.
  std::unordered_map<std::string_view, long> index_;
};
