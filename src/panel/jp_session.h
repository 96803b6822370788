// What the panel and the full job-properties conversation exchange besides
// the settings list: the fields of the shared settings block the panel
// fills and reads back. The conversation itself plugs in as a JPRunner.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "serverdata/sdm_records.h"

namespace orlix {

struct JPWatermarkField {
  std::string id;
  std::string name;  // the watermark's stored text
};

struct JPSessionFields {
  std::string bidi = "0";       // "1" two-way on
  std::string printerAddress;   // the address the module talks to
  std::string ppdLocation;      // the private PPD copy
  std::string ppdName;          // the plug-in path's last component, cut at a blank
  std::string pluginVersion;    // at most 15 bytes
  std::string ppdVersion;       // the vendor version when it begins "4." past 4.3
  std::string installedOptions; // "%d," per installable-options control
  std::string serverLanguageCode;
  std::string result = "-1";    // the conversation's result
  std::vector<JPWatermarkField> watermarks;
};

// Runs one conversation with the JP module: shows the window with
// `settings`, and on return leaves the result in fields.result and, for
// result "0", the edited settings in *returned (keys without "*").
using JPRunner = std::function<void(const SDMKeyValueList& settings, JPSessionFields& fields,
                                    SdmListPtr* returned)>;

// The installed runner; null restores the default, the JP module's window
// through the shared settings block.
void SetJPRunner(JPRunner runner);
const JPRunner& CurrentJPRunner();

}  // namespace orlix
