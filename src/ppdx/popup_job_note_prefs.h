// The per-user answers of the popup job-notes (accounting) window, read
// from the panel's data store after a PPD is parsed.
#pragma once

#include <string>

class PPDXControls;

namespace orlix {

// The panel's data store of per-user records.
class PDEDataStore {
 public:
  virtual ~PDEDataStore() = default;
  // Reads record `name` into `data`; 0 on success (an empty record means
  // there is none), otherwise an error status.
  virtual int VXPDEDataRead(const char* name, std::string* data) = 0;
};

// A store without records, used until the panel provides its own.
class EmptyPDEDataStore : public PDEDataStore {
 public:
  int VXPDEDataRead(const char*, std::string* data) override {
    data->clear();
    return 0;
  }
};

// The store the model reads from; never null. Null restores the empty store.
PDEDataStore& CurrentPDEDataStore();
void SetPDEDataStore(PDEDataStore* store);

// Reads record "PopupJnData" and applies it to the accounting controls and
// the popup job notes among `controls`.
void ReadPUJNPrefs(PPDXControls& controls, PDEDataStore& store);

}  // namespace orlix
