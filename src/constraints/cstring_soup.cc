// CStringSoup: array of interned strings with a hash index beside it.
#include "constraints/cstring_soup.h"

#include <algorithm>
#include <cstring>

CStringSoup::CStringSoup() = default;

CStringSoup::~CStringSoup() = default;

long CStringSoup::Insert(const char* s) {
  if (s == nullptr) return -1;
  long found = Find(s);
  if (found >= 0) return found;
  strings_.push_back(Store(s));
  Index(static_cast<long>(strings_.size()) - 1);
  return size() - 1;
}

const char* CStringSoup::Find(long i) const {
  if (i < 0 || i >= static_cast<long>(strings_.size())) return nullptr;
  return strings_[static_cast<std::size_t>(i)].data();  // stored with its terminator
}

long CStringSoup::Find(const char* s) const {
  if (s == nullptr || slots_.empty()) return -1;
  // One pass over s finds its end and its hash.
  std::size_t hash = kHashBasis;
  const char* end = s;
  for (; *end != '\0'; ++end) hash = HashStep(hash, *end);
  return slots_[SlotOf(std::string_view(s, static_cast<std::size_t>(end - s)), hash)];
}

void CStringSoup::Clear() {
  slots_.clear();
  indexed_ = 0;
  strings_.clear();
  blocks_.clear();
  next_ = nullptr;
  blockFree_ = 0;
}

std::string_view CStringSoup::Store(std::string_view s) {
  std::size_t needed = s.size() + 1;
  if (needed > blockFree_) {
    // A string longer than a block gets a block of its own size.
    std::size_t size = std::max(kBlockSize, needed);
    blocks_.push_back(std::unique_ptr<char[]>(new char[size]));
    next_ = blocks_.back().get();
    blockFree_ = size;
  }
  char* copy = next_;
  std::memcpy(copy, s.data(), s.size());
  copy[s.size()] = '\0';
  next_ += needed;
  blockFree_ -= needed;
  return {copy, s.size()};
}

long CStringSoup::size() const { return static_cast<long>(strings_.size()); }

std::size_t CStringSoup::Hash(std::string_view s) {
  std::size_t hash = kHashBasis;
  for (char c : s) hash = HashStep(hash, c);
  return hash;
}

std::size_t CStringSoup::SlotOf(std::string_view s, std::size_t hash) const {
  std::size_t mask = slots_.size() - 1;
  // A byte only reaches the bits above it in a product: fold the high half
  // down, so the slot depends on every bit of every byte.
  std::size_t slot = (hash ^ (hash >> 32)) & mask;
  while (slots_[slot] != kNoString && strings_[static_cast<std::size_t>(slots_[slot])] != s) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

void CStringSoup::Reserve(std::size_t strings) {
  std::size_t slots = kInitialSlots;
  while (slots / 2 < strings) slots *= 2;
  if (slots > slots_.size()) Rehash(slots);
  strings_.reserve(slots / 2);  // as many as the index takes before it grows
}

void CStringSoup::Rehash(std::size_t slots) {
  std::vector<long> old = std::move(slots_);
  slots_.assign(slots, kNoString);
  for (long kept : old) {
    if (kept == kNoString) continue;
    std::string_view moved = strings_[static_cast<std::size_t>(kept)];
    slots_[SlotOf(moved, Hash(moved))] = kept;
  }
}

void CStringSoup::Index(long position) {
  if ((indexed_ + 1) * 2 > slots_.size()) Rehash(slots_.empty() ? kInitialSlots : slots_.size() * 2);
  std::string_view added = strings_[static_cast<std::size_t>(position)];
  std::size_t slot = SlotOf(added, Hash(added));
  if (slots_[slot] != kNoString) return;  // an equal string came first
  slots_[slot] = position;
  ++indexed_;
}
