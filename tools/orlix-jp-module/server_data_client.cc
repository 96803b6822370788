// Server data through the callback table.
#include "server_data_client.h"

#include <QRegularExpression>

namespace orlixjp {

// The free callback takes the address of the pointer. Without a free slot the block stays
// unreleased.
void ServerDataClient::Free(void* block) const {
  if (block == nullptr) return;
  auto free = reinterpret_cast<SDMFreeFn>(session_.Slot(kSlotFree));
  if (free != nullptr) free(&block);
}

// Each item's key and value are released first, then the item array, then the list itself.
void ServerDataClient::FreeList(SDMKeyValueList* list) const {
  if (list == nullptr) return;
  for (std::uint64_t i = 0; list->items != nullptr && i < list->count; ++i) {
    Free(list->items[i].key);
    Free(list->items[i].value);
  }
  Free(list->items);
  Free(list);
}

QString ServerDataClient::ServerDescription() const {
  auto get = reinterpret_cast<SDMGetTextFn>(session_.Slot(kSlotGetServerData));
  if (get == nullptr) return {};
  wchar_t* text = nullptr;
  // On a failed call nothing is released, because no text was handed over.
  if (get(const_cast<ModuleSession*>(&session_), &text) != kSDMSuccess) return {};
  QString out = FromWide(text);
  Free(text);
  return out;
}

QString ServerDataClient::PPDLocation() const {
  // The pattern is built once and takes the first ppdLocation0 attribute. Its value ends at the
  // first double quote, which the escaping keeps out of the value.
  static const QRegularExpression location(QStringLiteral("ppdLocation0=\"([^\"]*)\""));
  QRegularExpressionMatch match = location.match(ServerDescription());
  if (!match.hasMatch()) return {};
  // The value is XML-escaped; &amp; last, so that "&amp;lt;" stays "&lt;".
  QString path = match.captured(1);
  path.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
      .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
      .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
      .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
      .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
  return path;
}

QString ServerDataClient::DriverVersion() const {
  auto get = reinterpret_cast<SDMGetDriverVersionFn>(session_.Slot(kSlotGetDriverVersion));
  if (get == nullptr) return {};
  wchar_t* text = nullptr;
  get(const_cast<ModuleSession*>(&session_), 1, &text);
  QString out = FromWide(text);
  Free(text);
  return out;
}

std::optional<std::vector<Tray>> ServerDataClient::Trays() const {
  auto get = reinterpret_cast<SDMGetTrayInfoFn>(session_.Slot(kSlotGetTrayInfo));
  SDMTrayInfoArray* array = nullptr;
  // The result is nothing when the slot is missing, the call fails or no array comes back. An
  // empty array gives an empty vector, so "no trays" stays apart from "not reported".
  if (get == nullptr || get(const_cast<ModuleSession*>(&session_), 0, &array) != kSDMSuccess || !array) {
    return std::nullopt;
  }
  std::vector<Tray> trays;
  for (int i = 0; i < array->count; ++i) {
    Tray tray;
    // Each of the eight texts is copied and then released on its own.
    for (int k = 0; k < 8; ++k) {
      tray.text[k] = FromWide(array->items[i].text[k]);
      Free(array->items[i].text[k]);
    }
    tray.integer1 = array->items[i].integer1;
    tray.integer2 = array->items[i].integer2;
    trays.push_back(tray);
  }
  Free(array->items);
  Free(array);
  return trays;
}

std::optional<std::vector<Toner>> ServerDataClient::Toners() const {
  auto get = reinterpret_cast<SDMGetTonerInfoFn>(session_.Slot(kSlotGetTonerInfo));
  SDMTonerInfoArray* array = nullptr;
  if (get == nullptr || get(const_cast<ModuleSession*>(&session_), 0, &array) != kSDMSuccess || !array) {
    return std::nullopt;
  }
  std::vector<Toner> toners;
  for (int i = 0; i < array->count; ++i) {
    const SDMTonerInfo& t = array->items[i];
    // The first integer becomes the level and the second the scale, in the order of Toner's
    // fields.
    toners.push_back({FromWide(t.name), t.integer1, t.integer2, FromWide(t.text)});
    Free(t.name);
    Free(t.text);
  }
  Free(array->items);
  Free(array);
  return toners;
}

// ServerFacts and ServerFeatures share this path. The pairs are copied before FreeList releases
// the keys and values they came from.
std::optional<Pairs> ServerDataClient::TakeList(int slot) const {
  auto get = reinterpret_cast<SDMGetAllFn>(session_.Slot(slot));
  SDMKeyValueList* list = nullptr;
  if (get == nullptr || get(const_cast<ModuleSession*>(&session_), &list) != kSDMSuccess) return std::nullopt;
  Pairs pairs = FromList(list);
  FreeList(list);
  return pairs;
}

std::optional<Pairs> ServerDataClient::ServerFacts() const { return TakeList(kSlotGetServerInfoAll); }

std::optional<Pairs> ServerDataClient::ServerFeatures() const { return TakeList(kSlotGetServerFeaturesAll); }

std::optional<QStringList> ServerDataClient::PresetNames() const {
  auto get = reinterpret_cast<SDMGetServerPresetNamesListFn>(session_.Slot(kSlotGetServerPresetNamesList));
  wchar_t** names = nullptr;
  std::int32_t count = 0;
  if (get == nullptr || get(const_cast<ModuleSession*>(&session_), &names, &count, 0) != kSDMSuccess) {
    return std::nullopt;
  }
  QStringList out;
  // `count` comes from the callback, and each name is released as soon as it has been copied.
  for (int i = 0; i < count; ++i) {
    out << FromWide(names[i]);
    Free(names[i]);
  }
  Free(names);
  return out;
}

std::optional<PresetSettings> ServerDataClient::Preset(const QString& name) const {
  auto get = reinterpret_cast<SDMGetServerPresetDataByNameFn>(session_.Slot(kSlotGetServerPresetDataByName));
  if (get == nullptr) return std::nullopt;
  // The name is passed as one wchar_t per UCS-4 code point, with a terminating zero.
  QList<uint> ucs4 = name.toUcs4();
  std::vector<wchar_t> wide(ucs4.begin(), ucs4.end());
  wide.push_back(L'\0');
  SDMKeyValueList* jp = nullptr;
  SDMKeyValueList* impose = nullptr;
  SDMKeyValueList* preset = nullptr;
  if (get(const_cast<ModuleSession*>(&session_), wide.data(), &jp, &impose, &preset) != kSDMSuccess) {
    return std::nullopt;
  }
  // All three lists are copied before any is released.
  PresetSettings out{FromList(jp), FromList(impose), FromList(preset)};
  FreeList(jp);
  FreeList(impose);
  FreeList(preset);
  return out;
}

}  // namespace orlixjp
