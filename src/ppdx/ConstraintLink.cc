#include "ppdx/ConstraintLink.h"

// The constraint store is being built beside the model; until it is wired
// in, the model keeps working without constraint checks.
namespace orlix {

void ConstraintUpdate(UIConstraints*, const char*, const char*) {}
void ConstraintDeclare(UIConstraints*, const char*, const char*) {}
void ConstraintAdd(UIConstraints*, const char*, const char*, const char*, const char*, bool) {}
bool ConstraintQuery(UIConstraints*, const char*, const char*) { return false; }

}  // namespace orlix
