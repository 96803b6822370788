// The host's print settings of one job: property-list values by key.
#pragma once

#include <optional>
#include <string_view>

#include "host/plist_value.h"

namespace orlix {

class PrintSettings {
 public:
  virtual ~PrintSettings() = default;

  // The value stored under `key`, or nothing.
  virtual std::optional<PlistValue> GetValue(std::string_view key) const = 0;
  // Stores `value` under `key`, replacing an older value; a HostStatus.
  virtual int SetValue(std::string_view key, PlistValue value) = 0;
  // Removes `key`; a HostStatus (kHostNotAvailable when it was not there).
  virtual int RemoveValue(std::string_view key) = 0;
  // Every (key, value) pair, or nothing when the host cannot list them.
  virtual std::optional<PlistDictionary> CopyAsDictionary() const = 0;
  // The number of copies the user asked for (at least 1).
  virtual int Copies() const = 0;
};

}  // namespace orlix
