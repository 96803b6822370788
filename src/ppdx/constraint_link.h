// The few calls the option model makes into the constraint store. Controls
// report their current choice, the parser announces every choice it builds.
// All calls accept a null store and then do nothing.
#pragma once

#include <cstddef>

class UIConstraints;

namespace orlix {

// Records (key, value) as the current choice of key.
void ConstraintUpdate(UIConstraints* store, const char* key, const char* value);
// Records value as one of the choices key offers.
void ConstraintDeclare(UIConstraints* store, const char* key, const char* value);
// The same for each of `count` values (a popup's choices).
void ConstraintDeclareAll(UIConstraints* store, const char* key, const char* const* values,
                          std::size_t count);
// Hands one constraint line to the store.
void ConstraintAdd(UIConstraints* store, const char* key1, const char* value1, const char* key2,
                   const char* value2, bool isRequires);
// True when choosing value for key collides with the current choices.
bool ConstraintQuery(UIConstraints* store, const char* key, const char* value);

}  // namespace orlix
