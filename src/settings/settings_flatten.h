// The flattened byte form of a settings collection (layout in settings_flatten.cc).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "settings/settings_collection.h"

namespace orlix {

inline constexpr std::uint16_t kSettingsFlattenVersion = 1;
// Flattened forms above this size are refused before anything is allocated.
inline constexpr std::size_t kSettingsMaxFlattenedSize = std::size_t{256} << 20;

// Writes the flattened form of `items` into `out`: kSettingsOk, or
// kSettingsTooLarge (and `out` empty) when it would exceed
// kSettingsMaxFlattenedSize. May throw std::bad_alloc.
int FlattenSettingsItems(const std::vector<SettingsItem>& items, std::vector<std::uint8_t>& out);

// Parses a flattened form into `items` (replacing its contents). Returns
// kSettingsOk, or kSettingsBadFlattenedData / kSettingsUnsupportedVersion /
// kSettingsTooLarge with `items` emptied. Never reads outside `bytes`.
// May throw std::bad_alloc.
int UnflattenSettingsItems(std::span<const std::uint8_t> bytes, std::vector<SettingsItem>& items);

}  // namespace orlix
