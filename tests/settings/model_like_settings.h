// A container shaped like a saved option model: header texts, 8-byte counts,
// element items under four-character tags, popup items under id*100+n, UTF-16
// display names, a locked item. Used where a test needs realistic bytes.
#pragma once

#include <cstdint>
#include <string>

#include "settings/settings.h"
#include "settings/settings_strings.h"

namespace orlix_test {

inline void AddText(Settings& settings, unsigned tag, int id, const std::string& text) {
  settings.Add(tag, id, text.data(), static_cast<int>(text.size()));
}

inline void AddExternal(Settings& settings, unsigned tag, int id, const std::string& utf8) {
  long length = 0;
  auto bytes = CFStringToExternal(utf8, &length);
  settings.Add(tag, id, bytes.data(), static_cast<int>(length));
}

template <typename T>
void AddValue(Settings& settings, unsigned tag, int id, T value) {
  settings.Add(tag, id, &value, sizeof value);
}

inline Settings ModelLikeSettings() {
  using orlix::SettingsTag;
  Settings settings;
  AddValue<std::int32_t>(settings, 1000, 1001, 1024);
  AddText(settings, 1000, 1005, "ORLIX900.PPD");
  AddText(settings, 1000, 1008, "Orlix Server 900");
  AddValue<long>(settings, 3000, 3002, 2);  // page count, also the byte-order probe
  for (int page = 3001; page <= 3002; ++page) {
    AddText(settings, SettingsTag("KyWd"), page, "*Page" + std::to_string(page));
    AddExternal(settings, SettingsTag("LcCF"), page, "Seite \xC3\xBC" + std::to_string(page));
    AddValue<std::int32_t>(settings, SettingsTag("isVs"), page, 1);
  }
  AddValue<long>(settings, 5000, 5002, 1);
  const int control = 5001;
  AddText(settings, SettingsTag("KyWd"), control, "*VXDuplex");
  AddValue<std::int16_t>(settings, SettingsTag("Ordr"), control, 20);
  AddText(settings, SettingsTag("CFlg"), control, "Command|Spooler|");
  AddValue<std::uint8_t>(settings, SettingsTag("PopC"), control, 1);
  AddValue<long>(settings, SettingsTag("PCIC"), control, 3);
  const char* keywords[] = {"None", "DuplexNoTumble", "DuplexTumble"};
  for (int n = 0; n < 3; ++n) {
    const int item = control * 100 + n;
    AddText(settings, SettingsTag("PCIK"), item, keywords[n]);
    AddText(settings, SettingsTag("PCIP"), item, std::string("<</Duplex ") + (n ? "true" : "false") + ">>setpagedevice");
    AddValue<std::int32_t>(settings, SettingsTag("PCIS"), item, n == 1);
  }
  settings.Add(SettingsTag("soVl"), control, nullptr, 0);  // an empty item
  AddValue<std::int32_t>(settings, 1000, -7, -1);           // negative id
  settings.Lock(1000, 1001);
  return settings;
}

}  // namespace orlix_test
