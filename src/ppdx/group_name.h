// GroupName: one "*%KAVGroupName" record, kept during the parse only, until
// the groups it names are resolved.
#pragma once

#include "util/cstring.h"

struct GroupName {
  CString keyword;
  CString displayName;  // converted translation; null without a converter
  bool visible = false;
};
