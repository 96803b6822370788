// The items an option model writes into a `Settings` container: their tags,
// the element id ranges, and typed writers and readers.
//
// Texts are written as their bytes without terminator and, unless a writer
// says otherwise, an empty text is not written at all. Numbers are written in
// host byte order. 2- and 4-byte values are read with the container's
// byte-order repair; 8-byte values (counts, 64-bit numbers, doubles) are not,
// since the repair only knows 2-, 4- and 70-byte items.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/settings.h"

namespace orlix::model_items {

// Model header (tag 1000) and the vendor header (tag 2000).
inline constexpr unsigned kHeaderTag = 1000;
inline constexpr int kMagicId = 1001;  // the 4-byte value kMagicValue
inline constexpr std::int32_t kMagicValue = 1024;
inline constexpr int kFileReferenceId = 1002;
inline constexpr int kFormatVersionId = 1003;
inline constexpr int kFileVersionId = 1004;
inline constexpr int kPCFileNameId = 1005;
inline constexpr int kLanguageVersionId = 1006;
inline constexpr int kLanguageEncodingId = 1007;
inline constexpr int kModelNameId = 1008;
inline constexpr int kVXVersionId = 1009;
inline constexpr unsigned kVendorTag = 2000;
inline constexpr int kVXFileVersionId = 2001;
inline constexpr int kVendorVXVersionId = 2002;

// Collections: the tag and id of each 8-byte count, and the id of the first
// element. The page count doubles as the container's byte-order probe.
inline constexpr unsigned kPagesTag = 3000;
inline constexpr int kPageCountId = 3002;
inline constexpr int kFirstPageId = 3001;
inline constexpr unsigned kGroupsTag = 4000;
inline constexpr int kGroupCountId = 4002;
inline constexpr int kFirstGroupId = 4001;
inline constexpr unsigned kControlsTag = 5000;
inline constexpr int kControlCountId = 5002;
inline constexpr int kFirstControlId = 5001;
inline constexpr unsigned kShortcutTag = SettingsTag("StCt");
inline constexpr int kShortcutCountId = 6000;
inline constexpr int kFirstShortcutId = 6001;

// Limits that keep the id ranges apart: pages and groups have 999 ids each
// before they would run into the next range; control ids times 100 (the
// popup item ids) and the ids of long popups' further items must fit in 32
// bits. A save beyond them fails, a rebuild that finds larger counts too.
inline constexpr long kMaxPages = 999;
inline constexpr long kMaxGroups = 999;
inline constexpr long kMaxControls = 20000;
inline constexpr long kMaxShortcuts = kMaxControls;
inline constexpr long kMaxPopupItems = 100000;

// Element items.
inline constexpr unsigned kKeyword = SettingsTag("KyWd");
inline constexpr unsigned kLocalName = SettingsTag("LcNm");
inline constexpr unsigned kLocalNameExternal = SettingsTag("LcCF");
inline constexpr unsigned kVisible = SettingsTag("isVs");
inline constexpr unsigned kParentName = SettingsTag("PrNm");
inline constexpr unsigned kPlainGroup = SettingsTag("gGrp");
inline constexpr unsigned kRollDown = SettingsTag("RlDn");
inline constexpr unsigned kScrollPane = SettingsTag("ScPn");
inline constexpr unsigned kShowInPrintProperties = SettingsTag("SPPg");
inline constexpr unsigned kShowInApplication = SettingsTag("SApp");
// The 8-bit display name is cut to this many bytes.
inline constexpr std::size_t kMaxLocalNameBytes = 512;

// Control items.
inline constexpr unsigned kOrder = SettingsTag("Ordr");
inline constexpr unsigned kCode = SettingsTag("PSDt");
inline constexpr unsigned kControlFlags = SettingsTag("CFlg");

inline constexpr unsigned kPopupKind = SettingsTag("PopC");
inline constexpr unsigned kPopupMultiple = SettingsTag("PCMS");
inline constexpr unsigned kPopupDefault = SettingsTag("PCDK");
inline constexpr unsigned kPopupItemCount = SettingsTag("PCIC");
inline constexpr unsigned kPopupItemKeyword = SettingsTag("PCIK");
inline constexpr unsigned kPopupItemName = SettingsTag("PCFN");
inline constexpr unsigned kPopupItemCode = SettingsTag("PCIP");
inline constexpr unsigned kPopupItemSelected = SettingsTag("PCIS");
// Written only for an installable option (4 bytes, after the items).
inline constexpr unsigned kPopupInstallable = SettingsTag("PCIO");

inline constexpr unsigned kBooleanKind = SettingsTag("BlnC");
inline constexpr unsigned kBooleanValue = SettingsTag("BCcV");
inline constexpr unsigned kBooleanDefault = SettingsTag("BCdV");
inline constexpr unsigned kBooleanTrueText = SettingsTag("BCtT");
inline constexpr unsigned kBooleanFalseText = SettingsTag("BCfT");
inline constexpr unsigned kBooleanTrueCode = SettingsTag("BtPT");
inline constexpr unsigned kBooleanFalseCode = SettingsTag("BfPT");

inline constexpr unsigned kRangeKind = SettingsTag("RngC");
inline constexpr unsigned kRangeValue = SettingsTag("RCVl");
inline constexpr unsigned kRangeMin = SettingsTag("RCMn");
inline constexpr unsigned kRangeMax = SettingsTag("RCMx");
inline constexpr unsigned kRangeIncrement = SettingsTag("RCIn");
inline constexpr unsigned kRangeDefault = SettingsTag("RCDf");

inline constexpr unsigned kFloatRangeKind = SettingsTag("FrgC");
inline constexpr unsigned kFloatRangeValue = SettingsTag("FCVl");
inline constexpr unsigned kFloatRangeMin = SettingsTag("FCMn");
inline constexpr unsigned kFloatRangeMax = SettingsTag("FCMx");
inline constexpr unsigned kFloatRangeIncrement = SettingsTag("FCIn");
inline constexpr unsigned kFloatRangeDefault = SettingsTag("FCDf");

inline constexpr unsigned kJobNoteKind = SettingsTag("JbNt");
inline constexpr unsigned kJobNoteText = SettingsTag("jNtT");
inline constexpr unsigned kJobNoteDefaultText = SettingsTag("jNDT");
inline constexpr unsigned kJobNoteMaxLength = SettingsTag("jMxL");
inline constexpr unsigned kJobNoteMinLength = SettingsTag("jMnL");
inline constexpr unsigned kJobNoteFlags = SettingsTag("jNtF");
inline constexpr unsigned kJobNoteOn = SettingsTag("jNOn");

inline constexpr unsigned kSpecialOptionKind = SettingsTag("soCN");
inline constexpr unsigned kSpecialOptionValue = SettingsTag("soVl");

// The custom page size keeps its limits and chosen size (8-byte doubles).
inline constexpr unsigned kCustomPageSizeKind = SettingsTag("CPsC");
inline constexpr unsigned kCustomPageWidth = SettingsTag("CPWd");
inline constexpr unsigned kCustomPageHeight = SettingsTag("CPHt");
inline constexpr unsigned kCustomPageMinWidth = SettingsTag("CPmW");
inline constexpr unsigned kCustomPageMaxWidth = SettingsTag("CPxW");
inline constexpr unsigned kCustomPageMinHeight = SettingsTag("CPmH");
inline constexpr unsigned kCustomPageMaxHeight = SettingsTag("CPxH");

// The id of the item `index` (0-based) of the popup whose id is `control`:
// control * 100 + index for the first 100 items; the items after them, which
// would run into the next control's ids, use negative ids of their own.
int PopupItemId(int control, long index);

// Writers: true when the item was written (or, for texts, when an empty text
// needed no item).
bool PutBytes(Settings& settings, unsigned tag, int id, std::string_view bytes);
bool PutText(Settings& settings, unsigned tag, int id, std::string_view text);
bool PutMarker(Settings& settings, unsigned tag, int id);
bool PutFlag(Settings& settings, unsigned tag, int id, bool value);
bool PutInt16(Settings& settings, unsigned tag, int id, std::int16_t value);
bool PutInt32(Settings& settings, unsigned tag, int id, std::int32_t value);
bool PutInt64(Settings& settings, unsigned tag, int id, std::int64_t value);
bool PutDouble(Settings& settings, unsigned tag, int id, double value);
// The external representation of `text` (always written; "" gives the mark).
bool PutExternal(Settings& settings, unsigned tag, int id, const std::string& text);
// The display name twice: as 8-bit text (at most kMaxLocalNameBytes, cut at
// a character boundary) and as the external representation.
bool PutDisplayName(Settings& settings, int id, const std::string& name);

// Readers: nullopt when the item is missing or has the wrong size.
bool Has(Settings& settings, unsigned tag, int id);
std::optional<std::string> ReadBytes(Settings& settings, unsigned tag, int id);
// Like ReadBytes, but an empty item counts as missing.
std::optional<std::string> ReadText(Settings& settings, unsigned tag, int id);
std::optional<bool> ReadFlag(Settings& settings, unsigned tag, int id);
std::optional<std::int16_t> ReadInt16(Settings& settings, unsigned tag, int id);
std::optional<std::int32_t> ReadInt32(Settings& settings, unsigned tag, int id);
std::optional<std::int64_t> ReadInt64(Settings& settings, unsigned tag, int id);
std::optional<double> ReadDouble(Settings& settings, unsigned tag, int id);
// The text of an external representation; nullopt when missing or unreadable.
std::optional<std::string> ReadExternal(Settings& settings, unsigned tag, int id);
// The external representation when it can be read, else the 8-bit text,
// else ""; an 8-bit text that is not UTF-8 is taken as it is.
std::string ReadDisplayName(Settings& settings, int id);
// A count item within [0, limit]; nullopt when missing or out of range.
std::optional<long> ReadCount(Settings& settings, unsigned tag, int id, long limit);

}  // namespace orlix::model_items
