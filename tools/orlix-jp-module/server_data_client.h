// What the module learns about the printer, asked through the plug-in's
// callback table. Every block a callback hands over is released through the
// table's free callback once copied.
#pragma once

#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "module_session.h"

namespace orlixjp {

struct Tray {
  std::array<QString, 8> text;
  int integer1 = 0;
  int integer2 = 0;
};

struct Toner {
  QString name;
  int level = 0;  // integer 1
  int scale = 100;  // integer 2
  QString text;
};

struct PresetSettings {
  Pairs jp, impose, preset;
};

class ServerDataClient {
 public:
  explicit ServerDataClient(const ModuleSession& session) : session_(session) {}

  QString ServerDescription() const;  // slot 4
  // The PPD the description names (ppdLocation0), empty when none.
  QString PPDLocation() const;
  QString DriverVersion() const;  // slot 45
  std::optional<std::vector<Tray>> Trays() const;
  std::optional<std::vector<Toner>> Toners() const;
  std::optional<Pairs> ServerFacts() const;
  std::optional<Pairs> ServerFeatures() const;
  std::optional<QStringList> PresetNames() const;
  std::optional<PresetSettings> Preset(const QString& name) const;

 private:
  void Free(void* block) const;
  void FreeList(SDMKeyValueList* list) const;
  std::optional<Pairs> TakeList(int slot) const;

  const ModuleSession& session_;
};

}  // namespace orlixjp
