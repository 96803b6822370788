// What the panel and the full job-properties conversation exchange besides
// the settings list: the fields of the shared settings block the panel
// fills and reads back. The conversation itself plugs in as a JPRunner.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "serverdata/sdm_records.h"

struct SharedMemoryList;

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

// Stands in for the JP module's window: shown with `settings`, it leaves
// the result in fields.result and, for result "0", the edited settings in
// *returned (keys without "*") and the watermarks in fields.watermarks. The
// panel moves both through its shared settings block as the module would.
using JPRunner = std::function<void(const SDMKeyValueList& settings, JPSessionFields& fields,
                                    SdmListPtr* returned)>;

// The installed stand-in; null restores the default, the JP module's window
// (mainJP on the panel's shared settings block).
void SetJPRunner(JPRunner runner);
const JPRunner& CurrentJPRunner();

// The panel's fields into the shared block (everything but the settings).
void StoreSessionFields(SharedMemoryList& block, const JPSessionFields& fields);
// The watermarks of the shared block.
std::vector<JPWatermarkField> SessionWatermarks(const SharedMemoryList& block);

}  // namespace orlix
