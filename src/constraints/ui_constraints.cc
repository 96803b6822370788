// UIConstraints: fills the index and the forests, and answers questions.
#include "constraints/ui_constraints.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

const char* OrEmpty(const char* s) { return s == nullptr ? "" : s; }

// A vendor PPD spends about a kilobyte per option (its choices, their code
// and translations, its constraint lines), and each option brings about one
// keyword for the string table, one key with choices and one trigger key.
constexpr std::size_t kPPDBytesPerOption = 1024;
constexpr std::size_t kChoicesPerOption = 4;
// The guess stops at the options of a 16 MB PPD (the largest Debian ships
// is under 1 MB): room taken on a guess stays modest whatever size a file
// claims, and a larger one grows the tables as its lines come.
constexpr std::size_t kMostReservedOptions = 16 * 1024;

}  // namespace

UIConstraints::~UIConstraints() {
  engine_.reset();  // it points into the members below
}

void UIConstraints::Add(const char* key1, const char* value1, const char* key2,
                        const char* value2, bool requirement) {
  if (key1 == nullptr || key2 == nullptr) return;
  long k1 = strings_.Insert(key1);
  long v1 = strings_.Insert(OrEmpty(value1));
  long k2 = strings_.Insert(key2);
  long v2 = strings_.Insert(OrEmpty(value2));
  if (*OrEmpty(value1) != '\0' && *OrEmpty(value2) != '\0') {
    ConstraintForest& forest = requirement ? requires_ : constraints_;
    forest.insert(k1, v1, k2, v2,
                  requirement ? ConstraintType::kRequires : ConstraintType::kConstraint);
    return;
  }
  specials_.push_back(SpecialConstraint{k1, v1, k2, v2, requirement});
}

long UIConstraints::InternKey(const char* key) {
  const char* last = strings_.Find(lastKey_);
  if (last != nullptr && std::strcmp(last, key) == 0) return lastKey_;
  lastKey_ = strings_.Insert(key);
  return lastKey_;
}

void UIConstraints::ReserveForPPD(std::size_t ppdBytes) {
  const std::size_t options = std::min(ppdBytes / kPPDBytesPerOption, kMostReservedOptions);
  try {
    strings_.Reserve(options);
    keys_.reserve(options, options * kChoicesPerOption);
    constraints_.reserve(options);
  } catch (const std::bad_alloc&) {
    // Only a head start: without it the tables grow as the lines come.
  }
}

void UIConstraints::KVSInsert(const char* key, const char* value) {
  if (key == nullptr || value == nullptr) return;
  long k = InternKey(key);
  long v = strings_.Insert(value);
  KVSInsert(k, v);
}

void UIConstraints::KVSInsert(long key, long value) { keys_.insert(key, value); }

void UIConstraints::KVSInsertAll(const char* key, const char* const* values, std::size_t count) {
  if (key == nullptr) return;
  long k = -1;
  for (std::size_t i = 0; i < count; ++i) {
    if (values[i] == nullptr) continue;
    if (k < 0) k = InternKey(key);
    KVSInsert(k, strings_.Insert(values[i]));
  }
}

void UIConstraints::UpdateKVCache(const char* key, const char* value) {
  if (key == nullptr || value == nullptr) return;
  long k = InternKey(key);
  long v = strings_.Insert(value);
  UpdateKVCache(k, v);
}

void UIConstraints::UpdateKVCache(long key, long value) { current_.Insert(key, value); }

void UIConstraints::Resolve() {
  long empty = strings_.Find("");
  if (empty < 0) return;  // no line left a choice out
  long none = strings_.Insert("None");
  long falseChoice = strings_.Insert("False");
  auto expandable = [&](long choice) { return choice != none && choice != falseChoice; };
  auto choicesOf = [&](long key) { return keys_.GetItems(key).value_or(KeyForest::Choices{}); };

  for (const SpecialConstraint& special : specials_) {
    ConstraintForest& forest = special.requirement ? requires_ : constraints_;
    ConstraintType type =
        special.requirement ? ConstraintType::kRequires : ConstraintType::kConstraint;
    bool anyValue1 = special.value1 == empty;
    bool anyValue2 = special.value2 == empty;
    KeyForest::Choices choices1 = choicesOf(special.key1);
    KeyForest::Choices choices2 = choicesOf(special.key2);
    if (anyValue1 && anyValue2) {
      for (long a : choices1) {
        if (!expandable(a)) continue;
        for (long b : choices2) {
          if (expandable(b)) forest.insert(special.key1, a, special.key2, b, type);
        }
      }
    } else if (anyValue1) {
      for (long a : choices1) {
        if (expandable(a)) forest.insert(special.key1, a, special.key2, special.value2, type);
      }
    } else if (anyValue2) {
      for (long b : choices2) {
        if (expandable(b)) forest.insert(special.key1, special.value1, special.key2, b, type);
      }
    }
  }
  specials_.clear();
}

bool UIConstraints::IsKVConstrained(const char* key, const char* value) {
  if (key == nullptr || value == nullptr) return false;
  long k = strings_.Find(key);
  long v = strings_.Find(value);
  // An unknown choice would otherwise become the -1 "any value" pattern and
  // ask about every choice of the key at once.
  if (k < 0 || v < 0) return false;
  return IsKVConstrained(k, v);
}

bool UIConstraints::IsKVConstrained(long key, long value) {
  if (!question_) question_.emplace();
  question_->clear();
  question_->Insert(key, value);
  return !ValidateDelta(*question_);
}

bool UIConstraints::ValidateDelta(const KVCache& delta) {
  // The same verdict as an empty Test(delta).conflicts, without building
  // the alternatives.
  return !Engine().HasConflict(&delta);
}

ConstraintsEngine& UIConstraints::Engine() {
  if (!engine_) {
    engine_ = std::make_unique<ConstraintsEngine>(&current_, &constraints_, &keys_, nullptr);
  }
  return *engine_;
}
