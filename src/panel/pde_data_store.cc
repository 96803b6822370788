/*
 * Keeps named records in memory behind the read and write interfaces, and picks the panel's
 * writer: the installed one, else the queue's writer. A null name gives -50, and reading an
 * unknown name gives an empty string with status 0.
 */
#include "panel/pde_data_store.h"

namespace orlix {
namespace {
PDEDataWriter* gWriter = nullptr;
}  // namespace

int MemoryPDEDataStore::VXPDEDataRead(const char* name, std::string* data) {
  if (!name || !data) return -50;
  auto it = records_.find(name);
  *data = it == records_.end() ? std::string() : it->second;
  return 0;
}

int MemoryPDEDataStore::VXPDEDataWrite(const char* name, const std::string& data) {
  if (!name) return -50;
  records_[name] = data;
  return 0;
}

MemoryPDEDataStore& ProcessPDEDataStore() {
  static MemoryPDEDataStore store;
  return store;
}

PDEDataWriter& QueuePDEDataWriter();
PDEDataStore& QueuePDEDataReader();

PDEDataWriter& CurrentPDEDataWriter() { return gWriter ? *gWriter : QueuePDEDataWriter(); }
void SetPDEDataWriter(PDEDataWriter* writer) { gWriter = writer; }

void UseQueuePDEDataStoreByDefault() {
  if (gWriter) return;
  // The reader changes only while no writer is installed and the current store is the empty one.
  if (dynamic_cast<EmptyPDEDataStore*>(&CurrentPDEDataStore())) SetPDEDataStore(&QueuePDEDataReader());
}

}  // namespace orlix
