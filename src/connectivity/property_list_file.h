// PropertyListFile: loads and saves one property list whose home depends on
// the system release: from release 7 on the "DriverPreference" section of
// the queue's PPD (saved by a "Command_KAVPrefs" command job the queue's
// command processor answers), before that a file in the user's
// configuration folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/plist_value.h"

namespace orlix {

// The user's configuration folder for the driver ($XDG_CONFIG_HOME/orlixpde/
// or ~/.config/orlixpde/), ending with "/"; empty when no home is known.
std::string UserConfigurationFolder();

}  // namespace orlix

class PropertyListFile {
 public:
  // Loads the list named by `path` (its last component names the file in the
  // user's configuration folder and the cache marker in the cache folder).
  PropertyListFile(std::string_view path, bool mutableList, int options);
  // Reads `folder` + `fileName` directly.
  PropertyListFile(std::string_view folder, std::string_view fileName, bool mutableList, int options);
  virtual ~PropertyListFile();

  PropertyListFile(const PropertyListFile&) = delete;
  PropertyListFile& operator=(const PropertyListFile&) = delete;

  // Saves `list`: refused (false) when the list could not be read while a
  // cache marker exists; -108 and false when it cannot be serialized. On
  // release 6 the file is replaced atomically; on any other release the XML
  // goes to the dialog's printer as a "Command_KAVPrefs<UUID>" command job,
  // which is waited for; true when it could be sent to the dialog's printer
  // and the queue neither refused it nor cancelled it (a job still pending
  // when the wait ends counts as sent).
  bool Save(const orlix::PlistValue& list);

  // The loaded list, when one was read.
  const std::optional<orlix::PlistValue>& List() const { return list_; }
  const std::string& FilePath() const { return file_; }
  bool IsLoaded() const { return loaded_; }
  bool ReadSucceeded() const { return read_succeeded_; }
  bool CachePresent() const { return cache_present_; }
  int LastError() const { return last_error_; }
  bool IsMutable() const { return mutable_; }

 protected:
  // A list without storage behind it: nothing is read; on release 6 there is
  // no file to save to.
  PropertyListFile();

  // The list as the queue stores it now (release 7 on: the queue's PPD,
  // read afresh), for joining changes made since it was read: an empty list
  // when the queue holds none; nullopt when it cannot be read.
  std::optional<orlix::PlistValue> ReadStoredList() const;

  std::optional<orlix::PlistValue> list_;

 private:
  void LoadFromQueuePPD(const std::string& ppdPath);
  void LoadFromFile();

  std::string file_;  // the file of the file branch; empty when none
  bool mutable_ = false;
  bool loaded_ = false;
  bool read_succeeded_ = false;
  bool cache_present_ = false;
  int last_error_ = 0;
};
