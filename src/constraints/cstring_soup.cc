// CStringSoup: array of interned strings with a hash index beside it.
#include "constraints/cstring_soup.h"

CStringSoup::CStringSoup() { index_.reserve(kInitialCapacity); }

CStringSoup::~CStringSoup() = default;

long CStringSoup::Insert(const char* s) {
  if (s == nullptr) return -1;
  long found = Find(s);
  if (found >= 0) return found;
  const std::string& stored = strings_.emplace_back(s);
  long position = static_cast<long>(strings_.size()) - 1;
  index_.try_emplace(std::string_view(stored), position);
  return size() - 1;
}

const char* CStringSoup::Find(long i) const {
  if (i < 0 || i >= static_cast<long>(strings_.size())) return nullptr;
  return strings_[static_cast<std::size_t>(i)].c_str();
}

long CStringSoup::Find(const char* s) const {
  if (s == nullptr) return -1;
  auto it = index_.find(std::string_view(s));
  return it == index_.end() ? -1 : it->second;
}

void CStringSoup::Clear() {
  index_.clear();
  strings_.clear();
}

long CStringSoup::size() const { return static_cast<long>(strings_.size()); }
