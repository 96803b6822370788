/*
 * Forwards the option model's constraint calls to a UIConstraints store. Each call does nothing,
 * or returns false, when the store or a required string is null.
 */
#include "ppdx/constraint_link.h"

#include "constraints/ui_constraints.h"

namespace orlix {

void ConstraintUpdate(UIConstraints* store, const char* key, const char* value) {
  if (store && key && value) store->UpdateKVCache(key, value);
}

void ConstraintDeclare(UIConstraints* store, const char* key, const char* value) {
  if (store && key && value) store->KVSInsert(key, value);
}

// Only the store and the key are tested. Both values and count go to KVSInsertAll as they are.
void ConstraintDeclareAll(UIConstraints* store, const char* key, const char* const* values,
                          std::size_t count) {
  if (store && key) store->KVSInsertAll(key, values, count);
}

// The keys are required. A null value becomes "", so a line with no value still reaches the store.
void ConstraintAdd(UIConstraints* store, const char* key1, const char* value1, const char* key2,
                   const char* value2, bool isRequires) {
  if (store && key1 && key2) store->Add(key1, value1 ? value1 : "", key2, value2 ? value2 : "", isRequires);
}

// The && chain returns false before calling IsKVConstrained when any argument is null.
bool ConstraintQuery(UIConstraints* store, const char* key, const char* value) {
  return store && key && value && store->IsKVConstrained(key, value);
}

}  // namespace orlix
