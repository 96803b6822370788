// Where the panel writes its per-user records (the popup job-notes answers)
// and where the model reads them back.
#pragma once

#include <map>
#include <string>

#include "ppdx/popup_job_note_prefs.h"

namespace orlix {

class PDEDataWriter {
 public:
  virtual ~PDEDataWriter() = default;
  // Stores record `name`; 0 on success.
  virtual int VXPDEDataWrite(const char* name, const std::string& data) = 0;
};

// Records kept in memory for the life of the process.
class MemoryPDEDataStore : public PDEDataStore, public PDEDataWriter {
 public:
  int VXPDEDataRead(const char* name, std::string* data) override;
  int VXPDEDataWrite(const char* name, const std::string& data) override;
  void Clear() { records_.clear(); }

 private:
  std::map<std::string, std::string> records_;
};

// The writer the panel uses (not owned; null restores the default, the
// record kept in this user's own configuration, "<queue>.jobnotes" 0600).
// Installing a writer does not change the model's reader.
PDEDataWriter& CurrentPDEDataWriter();
void SetPDEDataWriter(PDEDataWriter* writer);
// A process-wide memory store (tools without a queue).
MemoryPDEDataStore& ProcessPDEDataStore();
// Makes the model read this user's own record when no store of its own was
// installed and no writer was chosen.
void UseQueuePDEDataStoreByDefault();

}  // namespace orlix
