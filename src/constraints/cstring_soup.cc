// CStringSoup: array of interned strings with a hash index beside it.
#include "constraints/cstring_soup.h"

#include <functional>

CStringSoup::CStringSoup() = default;

CStringSoup::~CStringSoup() = default;

long CStringSoup::Insert(const char* s) {
  if (s == nullptr) return -1;
  long found = Find(s);
  if (found >= 0) return found;
  strings_.emplace_back(s);
  Index(static_cast<long>(strings_.size()) - 1);
  return size() - 1;
}

const char* CStringSoup::Find(long i) const {
  if (i < 0 || i >= static_cast<long>(strings_.size())) return nullptr;
  return strings_[static_cast<std::size_t>(i)].c_str();
}

long CStringSoup::Find(const char* s) const {
  if (s == nullptr || slots_.empty()) return -1;
  return slots_[SlotOf(s)];
}

void CStringSoup::Clear() {
  slots_.clear();
  indexed_ = 0;
  strings_.clear();
}

long CStringSoup::size() const { return static_cast<long>(strings_.size()); }

std::size_t CStringSoup::SlotOf(std::string_view s) const {
  std::size_t mask = slots_.size() - 1;
  std::size_t slot = std::hash<std::string_view>{}(s) & mask;
  while (slots_[slot] != kNoString && strings_[static_cast<std::size_t>(slots_[slot])] != s) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

void CStringSoup::Index(long position) {
  if ((indexed_ + 1) * 2 > slots_.size()) {
    // Twice the slots, every indexed string entered again.
    std::vector<long> old = std::move(slots_);
    slots_.assign(old.empty() ? kInitialSlots : old.size() * 2, kNoString);
    for (long kept : old) {
      if (kept != kNoString) slots_[SlotOf(strings_[static_cast<std::size_t>(kept)])] = kept;
    }
  }
  std::size_t slot = SlotOf(strings_[static_cast<std::size_t>(position)]);
  if (slots_[slot] != kNoString) return;  // an equal string came first
  slots_[slot] = position;
  ++indexed_;
}
