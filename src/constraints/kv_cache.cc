// KVCache: ordered pair list with an optional hash index for long lists.
#include "constraints/kv_cache.h"

#include <algorithm>
#include <vector>

bool KeyOptionGreater(const KVPair& a, const KVPair& b) {
  // Descending order, used by operator== to give both lists one canonical order before comparing.
  if (a.first != b.first) return a.first > b.first;
  return a.second > b.second;
}

KVCache::KVCache(std::initializer_list<KVPair> pairs) : pairs_(pairs) {}

// Only the pairs are copied; the copy's index stays null and is built on its own first search.
KVCache::KVCache(const KVCache& other) : pairs_(other.pairs_) {}

KVCache::KVCache(KVCache&& other) noexcept
    : pairs_(std::move(other.pairs_)), index_(std::move(other.index_)) {
  // A moved-from deque is only valid but unspecified; clearing it leaves the source a definite
  // empty list.
  other.pairs_.clear();
}

KVCache& KVCache::operator=(const KVCache& other) {
  if (this != &other) {
    pairs_ = other.pairs_;
    // The old index holds positions of the previous pairs, so it is dropped and rebuilt on the
    // next search.
    DropIndex();
  }
  return *this;
}

KVCache& KVCache::operator=(KVCache&& other) noexcept {
  if (this != &other) {
    pairs_ = std::move(other.pairs_);
    index_ = std::move(other.index_);
    other.pairs_.clear();
  }
  return *this;
}

KVCache::~KVCache() = default;

const KVCache::Index* KVCache::GetIndex() const {
  if (index_) return index_.get();
  // Below 24 pairs no index is built and every search walks the list.
  if (pairs_.size() < kIndexThreshold) return nullptr;
  auto index = std::make_unique<Index>();
  index->first.reserve(pairs_.size() * 2);
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    // try_emplace keeps the first position of a repeated key. Example: keys 3, 7, 3 give {3: 0, 7:
    // 1} and uniqueKeys false.
    if (!index->first.try_emplace(pairs_[i].first, i).second) index->uniqueKeys = false;
  }
  index_ = std::move(index);
  return index_.get();
}

void KVCache::NoteAppended(std::size_t position) const {
  // Only keeps an existing index current; it never builds one.
  if (!index_) return;
  if (!index_->first.try_emplace(pairs_[position].first, position).second) {
    index_->uniqueKeys = false;
  }
}

long KVCache::FirstPosition(long key) const {
  if (const Index* index = GetIndex()) {
    auto it = index->first.find(key);
    return it == index->first.end() ? -1 : static_cast<long>(it->second);
  }
  // Walked with an iterator: indexing a deque finds the block every time.
  auto it = std::find_if(pairs_.begin(), pairs_.end(),
                         [key](const KVPair& pair) { return pair.first == key; });
  return it == pairs_.end() ? -1 : static_cast<long>(it - pairs_.begin());
}

void KVCache::Insert(long key, long value) {
  if (key < 0) return;
  long position = FirstPosition(key);
  if (position >= 0) {
    pairs_[position].second = value;  // keys do not move: the index stays valid
    return;
  }
  pairs_.emplace_back(key, value);
  NoteAppended(pairs_.size() - 1);
}

void KVCache::add(const KVPair& pair) {
  pairs_.push_back(pair);
  NoteAppended(pairs_.size() - 1);
}

long KVCache::Lookup(const KVPair& pair) const {
  long start = FirstPosition(pair.first);
  if (start < 0) return -1;
  if (pairs_[start].second == pair.second) return start;
  // With unique keys the pair at start is the only one with this key, so no other position can
  // match.
  if (index_ && index_->uniqueKeys) return -1;
  // Earlier positions cannot hold the key, so the walk starts just after the first match.
  for (std::size_t i = static_cast<std::size_t>(start) + 1; i < pairs_.size(); ++i) {
    if (pairs_[i] == pair) return static_cast<long>(i);
  }
  return -1;
}

long KVCache::GetItem(long key) const {
  long position = FirstPosition(key);
  return position < 0 ? -1 : pairs_[position].second;
}

KVPair KVCache::GetKV(long i) const {
  if (i < 0 || i >= size()) return {-1, -1};
  return pairs_[i];
}

KVPair KVCache::pop_front() {
  if (pairs_.empty()) return {0, 0};
  KVPair front = pairs_.front();
  pairs_.pop_front();
  // Removing the front shifts every position down by one, so the index is no longer valid.
  DropIndex();
  return front;
}

KVPair KVCache::pop_back() {
  if (pairs_.empty()) return {0, 0};
  KVPair back = pairs_.back();
  pairs_.pop_back();
  // The index may record the removed last pair, so it is dropped too.
  DropIndex();
  return back;
}

void KVCache::merge(const KVCache& other) {
  if (&other == this) {
    // Iterates a copy, so the loop never walks the list that Insert is changing.
    KVCache copy(other);
    merge(copy);
    return;
  }
  for (const KVPair& pair : other.pairs_) Insert(pair.first, pair.second);
}

KVCache KVCache::operator+(const KVCache& other) const {
  KVCache sum(*this);
  for (const KVPair& pair : other.pairs_) {
    // Unlike merge, pairs are appended without replacement, so a key of other that is already
    // present occurs twice.
    if (pair.first >= 0) sum.add(pair);
  }
  return sum;
}

KVCache& KVCache::operator+=(const KVCache& other) {
  *this = *this + other;
  return *this;
}

bool KVCache::operator==(const KVCache& other) const {
  if (pairs_.size() != other.pairs_.size()) return false;
  // Same order is settled at once; otherwise sorted copies are compared. Example: {(1,2),(3,4)}
  // equals {(3,4),(1,2)}.
  if (pairs_ == other.pairs_) return true;
  std::vector<KVPair> mine(pairs_.begin(), pairs_.end());
  std::vector<KVPair> theirs(other.pairs_.begin(), other.pairs_.end());
  std::sort(mine.begin(), mine.end(), KeyOptionGreater);
  std::sort(theirs.begin(), theirs.end(), KeyOptionGreater);
  return mine == theirs;
}

void KVCache::clear() {
  pairs_.clear();
  DropIndex();
}

bool KVCache::HasUniqueKeys() const {
  // Without an index the list has fewer than 24 pairs, so the pairwise check stays small.
  if (const Index* index = GetIndex()) return index->uniqueKeys;
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    for (std::size_t j = i + 1; j < pairs_.size(); ++j) {
      if (pairs_[i].first == pairs_[j].first) return false;
    }
  }
  return true;
}
