// Status values of the settings container.
//
// Every operation of `Settings` stores one of these in its status word and
// returns it. The positive values and -50/-108 are the container's own; the
// values from -5801 down are those of the item collection underneath, which
// the container passes through unchanged. All of them fit in 16 bits.
#pragma once

namespace orlix {

inline constexpr int kSettingsOk = 0;
// No collection, or a byte-order repair of an item that is not 2, 4 or 70 bytes.
inline constexpr int kSettingsNoCollection = 1000;
// First/Next on a container without items.
inline constexpr int kSettingsEmpty = 1001;
// Next went past the last item.
inline constexpr int kSettingsEndOfItems = 1002;
// Save/Read without a stream, with an unusable stream, or the stream failed
// to move all the bytes asked for.
inline constexpr int kSettingsBadStream = 201;
// The handle constructor got a null handle.
inline constexpr int kSettingsNullHandle = -50;
// No memory for the flattened bytes or a new item.
inline constexpr int kSettingsNoMemory = -108;

// Results of the collection itself.
inline constexpr int kSettingsItemNotFound = -5801;
// Add, Set or Remove of an item whose lock bit is set (unflattening onto a
// locked item too).
inline constexpr int kSettingsItemLocked = -5802;
// Get's buffer is smaller than the item: only the buffer's size was copied.
inline constexpr int kSettingsBufferTooSmall = -5803;
// A negative size, or null data with a positive size.
inline constexpr int kSettingsBadArgument = -5804;
// Flattened bytes that are truncated, damaged or not a flattened collection.
inline constexpr int kSettingsBadFlattenedData = -5805;
// Flattened bytes of a layout version this build does not read.
inline constexpr int kSettingsUnsupportedVersion = -5806;
// Flattened bytes or an item larger than the container accepts.
inline constexpr int kSettingsTooLarge = -5807;

}  // namespace orlix
