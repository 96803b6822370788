// UIConstraints: the one place through which the option model deals with
// constraints. The parser hands it every constraint line and every option
// choice; the controls report their current choices; popups and check boxes
// ask whether a choice is allowed.
//
// Keys are interned as the parser gives them (constraint lines keep the
// leading '*', e.g. "*VXDuplex"), choices without '*'. Every caller must use
// the same forms or the indices will not meet.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "constraints/constraint_forest.h"
#include "constraints/constraints_engine.h"
#include "constraints/cstring_soup.h"
#include "constraints/key_forest.h"
#include "constraints/kv_cache.h"

// A constraint line with one or both choices left out: a constraint on a
// whole option, expanded by Resolve. A missing choice holds the index of the
// empty string.
struct SpecialConstraint {
  long key1 = -1;
  long value1 = -1;
  long key2 = -1;
  long value2 = -1;
  bool requirement = false;  // a requires line
};

class UIConstraints {
 public:
  UIConstraints() = default;
  // The engine points into this object, so it is neither copied nor moved.
  UIConstraints(const UIConstraints&) = delete;
  UIConstraints& operator=(const UIConstraints&) = delete;
  virtual ~UIConstraints();

  // One constraint line: while key1 is value1, key2 may not be value2 (or,
  // for a requires line, the requirement). An empty (or null) value stands for the
  // whole option and is expanded by Resolve. A null key drops the line.
  void Add(const char* key1, const char* value1, const char* key2, const char* value2,
           bool requirement);
  // Makes room in the tables for what a PPD of ppdBytes bytes is likely to
  // hold, so that they do not grow while it is parsed. A guess from the
  // size: a larger PPD grows the tables as it goes, a smaller one leaves
  // room unused.
  void ReserveForPPD(std::size_t ppdBytes);
  // Records value as a choice of key. Null strings are ignored.
  void KVSInsert(const char* key, const char* value);
  void KVSInsert(long key, long value);
  // The same for each of `count` values of one key (the key interned once,
  // and only when there is a value). Null strings are ignored.
  void KVSInsertAll(const char* key, const char* const* values, std::size_t count);
  // Sets the current choice of key. Null strings are ignored.
  void UpdateKVCache(const char* key, const char* value);
  void UpdateKVCache(long key, long value);
  // Expands the whole-option constraints recorded by Add; once, at the end
  // of a PPD.
  void Resolve();

  // True when choosing value for key would collide with the current
  // settings. False for a key or choice this store never met (or null).
  bool IsKVConstrained(const char* key, const char* value);
  bool IsKVConstrained(long key, long value);
  // True when the change delta collides with no current setting.
  bool ValidateDelta(const KVCache& delta);

  const ConstraintForest& GetConstraintForest() const { return constraints_; }
  const ConstraintForest& GetRequiresForest() const { return requires_; }
  const CStringSoup& GetConstraintStrings() const { return strings_; }
  ConstraintForest& GetConstraintForest() { return constraints_; }
  ConstraintForest& GetRequiresForest() { return requires_; }
  CStringSoup& GetConstraintStrings() { return strings_; }

  // Read access for reports and tests.
  const KVCache& GetCurrentSettings() const { return current_; }
  const KeyForest& GetKeyForest() const { return keys_; }

 private:
  ConstraintsEngine& Engine();
  // The index of key, interning it when new.
  long InternKey(const char* key);

  ConstraintForest constraints_;
  ConstraintForest requires_;
  CStringSoup strings_;
  std::unique_ptr<ConstraintsEngine> engine_;  // created on the first question
  KVCache current_;
  KeyForest keys_;
  std::vector<SpecialConstraint> specials_;
  // The key InternKey gave last. A control reports its first choice and
  // then declares its choices one after another, all with the same key:
  // comparing with the last key spares hashing it each time. Checked by
  // content, so a cleared or refilled string table cannot mislead it.
  long lastKey_ = -1;
  // The one-pair change a question tests. Kept between questions: a new
  // list would allocate on every question (the store runs on one thread).
  // Made by the first question: a model that is parsed and dropped asks
  // none, and an empty list already takes two blocks.
  std::optional<KVCache> question_;
};
