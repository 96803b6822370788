// Tray and toner records handed to the JP module. The plug-in only moves
// the fields; the module gives them their meaning.
#pragma once

#include <cstdint>

struct SDMTrayInfo {
  wchar_t* text[8];  // text fields 1 to 8; may be null
  std::int32_t integer1;
  std::int32_t integer2;
};

struct SDMTrayInfoArray {
  SDMTrayInfo* items;  // count contiguous records
  std::int32_t count;
};

struct SDMTonerInfo {
  wchar_t* name;
  std::int32_t integer1;
  std::int32_t integer2;
  wchar_t* text;  // null when absent
  std::int32_t integer3;
  std::int32_t integer4;
  std::int32_t integer5;
};

struct SDMTonerInfoArray {
  SDMTonerInfo* items;  // count contiguous records
  std::int32_t count;
};

// Only named by a callback that never fills it.
struct SDMFontInfoArray;

static_assert(sizeof(wchar_t) == 4, "wide strings are 32-bit characters");
