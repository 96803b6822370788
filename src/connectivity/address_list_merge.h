// Joining one user's changes to the printer-address list with what other
// users stored since that user read it. The list lives in the queue's PPD
// and every store sends the whole list; without this, two users saving at
// once would each drop the other's change.
#pragma once

#include "host/plist_value.h"

namespace orlix {

// Three-way merge of address lists (flat arrays of records, each ending
// with the end marker). `base` is the list as this user read it, `mine` as
// this user left it, `theirs` as it is stored now. A record this user did
// not change is taken from `theirs` (or left out when it is gone there). In
// a record this user changed, its address, flag and version, and each of
// its data blocks, come from `mine` where this user changed them and from
// `theirs` otherwise; a record of an older format or one that does not parse
// is taken whole from `mine`. Records keep the order of `theirs`; new ones
// follow in the order of `mine`.
PlistArray MergeAddressLists(const PlistArray& base, const PlistArray& mine, const PlistArray& theirs);

}  // namespace orlix
