// The administrator override document turned into the three key/value
// lists the JP conversation hands the module.
#pragma once

#include "serverdata/sdm_records.h"
#include "util/secret_keys.h"

// Reads the controls, locked and hidden entries of `document` (wide text)
// and, for each kind that has entries, stores a new list built through
// `handle` (record, item array and every key and value a separate block, in
// key order) in its out pointer. A kind without entries leaves its out
// pointer untouched. False when a kind with entries has a null out address
// or an allocation fails (that list is released and its pointer set to null;
// lists built before it stay); true otherwise, also for a null document or
// one without entries. The diagnostics mask the values of secret keys, by
// name and, when given, those `secrets` marks (the model's).
bool GetDMTOverridesToSDM(const wchar_t* document, orlix::SDMAllocHandle handle,
                          SDMKeyValueList** controls, SDMKeyValueList** locked,
                          SDMKeyValueList** hidden, const orlix::SecretKeys* secrets = nullptr);
