// Key/value lists built from "key=value" lines, and their diagnostic dump.
#pragma once

#include <cstdint>

#include "serverdata/sdm_records.h"

// Builds a list of `count` items through `handle` from `count` wide lines
// "key=value": the key is the text before the first "=", the value the text
// after it up to the first newline (an empty value, or one that is a lone
// newline, is the empty string, never null); a line without "=" is all key
// with an empty value. Each line is read up to 4095 characters; a null line
// gives an item with null key and value. 7100 for a null out address (or
// null lines with a count); 4096 when an allocation fails (*out null, what
// was built released); else 0.
int SDMAllocKeyValueListFromKeyValueSetWChar(const wchar_t* const* lines, orlix::SDMAllocHandle handle,
                                             std::uint64_t count, SDMKeyValueList** out);

// Writes "PrintSDMKeyValueList szKey%d =%S" and "... szValue%d =%S" lines
// (UTF-8) for each non-null key and value. Null or empty list: nothing.
void PrintSDMKeyValueList(const SDMKeyValueList* list);
