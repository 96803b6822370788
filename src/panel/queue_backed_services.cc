// The panel's services on the queue's own channels: the remembered printer
// addresses in the queue's driver preferences, the popup job-notes record
// in the queue's PPD, the server language code and the JP module's window
// through the shared settings block. These are the defaults; tests install
// memory versions through the setters of each service.
#include <cstring>
#include <string>

#include "connectivity/kav_tandem_printer_plist.h"
#include "panel/jp_session.h"
#include "panel/orlix_features_pde.h"
#include "panel/panel_state.h"
#include "panel/pde_data_store.h"
#include "panel/printer_address_book.h"
#include "panel/ui_panel.h"
#include "ppdx/kav_ppd.h"
#include "serverdata/jp_conversation.h"
#include "serverdata/jp_panel_link.h"
#include "serverdata/pde_data_store.h"
#include "serverdata/shared_memory_list.h"

namespace orlix {
namespace {

class TandemAddressBook : public PrinterAddressBook {
 public:
  std::string Find(const std::string& queue) override { return list_.Find(queue); }
  bool HasRecord(const std::string& queue) override {
    bool found = false;
    list_.Exists(queue, &found);
    return found;
  }
  bool getIPEnabled(const std::string& queue) override { return list_.getIPEnabled(queue); }
  bool setIPEnabled(const std::string& queue, bool enabled) override { return list_.setIPEnabled(queue, enabled); }
  bool Add(const std::string& queue, const std::string& address, bool enabled) override {
    return list_.Add(queue, address, enabled);
  }
  bool AddDataBlob(const std::string& queue, int id, const std::vector<std::string>& lines) override {
    return list_.AddDataBlob(queue, static_cast<int>(lines.size()), id, lines);
  }
  bool GetDataBlob(const std::string& queue, int id, std::vector<std::string>* lines) override {
    return list_.GetDataBlob(queue, id, lines);
  }
  bool Save() override { return list_.Save(); }

 private:
  KAVTandemPrinterPList list_;
};

class QueuePDEDataStore : public PDEDataStore, public PDEDataWriter {
 public:
  int VXPDEDataRead(const char* name, std::string* data) override { return ::VXPDEDataRead(name, data); }
  int VXPDEDataWrite(const char* name, const std::string& data) override {
    return ::VXPDEDataWrite(name, data.c_str(), data.size());
  }
};

void Put(char* field, std::size_t width, const std::string& text) { SetSharedField(field, width, text); }

// One conversation with the JP module through the shared settings block.
void RunMainJP(const SDMKeyValueList& settings, JPSessionFields& fields, SdmListPtr* returned) {
  std::unique_ptr<SharedMemoryList> block = NewSharedMemoryList();
  if (!block) return;
  SharedMemoryList& b = *block;
  Put(b.bidi, sizeof b.bidi, fields.bidi);
  Put(b.printerAddress, sizeof b.printerAddress, fields.printerAddress);
  Put(b.ppdLocation, sizeof b.ppdLocation, fields.ppdLocation);
  Put(b.installedOptions, sizeof b.installedOptions, fields.installedOptions);
  Put(b.pluginName, sizeof b.pluginName, fields.ppdName);
  Put(b.pluginVersion, sizeof b.pluginVersion, fields.pluginVersion);
  Put(b.ppdVersion, sizeof b.ppdVersion, fields.ppdVersion);
  std::size_t marks = fields.watermarks.size() < kSharedMaxWatermarks ? fields.watermarks.size() : kSharedMaxWatermarks;
  for (std::size_t i = 0; i < marks; ++i) {
    Put(b.watermarkIds[i], sizeof b.watermarkIds[i], fields.watermarks[i].id);
    Put(b.watermarkNames[i], sizeof b.watermarkNames[i], fields.watermarks[i].name);
  }
  Put(b.watermarkCount, sizeof b.watermarkCount, std::to_string(marks));
  Create_SharedMemoryList_From_SDMList(&b, &settings);
  Put(b.result, sizeof b.result, "-1");

  JPPanelLink link;
  link.block = &b;
  link.bidiDataCopy = [] {
    OrlixFeaturesPDE* panel = PanelState().current;
    return panel ? panel->getBidiDataCopy() : std::string();
  };
  link.overrideDocument = []() -> std::optional<std::string> {
    OrlixFeaturesPDE* panel = PanelState().current;
    const char* text = panel && panel->getPPDPtr() ? panel->getPPDPtr()->CustomizationText() : nullptr;
    if (!text) return std::nullopt;
    return std::string(text);
  };
  ScopedJPPanelLink installed(link);
  if (mainJP() != 0) return;
  fields.result = std::string(SharedField(b.result, sizeof b.result));
  if (fields.result != "0") return;
  SDMKeyValueList* edited = nullptr;
  if (Create_SDMList_From_SharedMemoryList(&edited, &b) == 0) *returned = SdmListPtr(edited);
  std::size_t count = SharedFieldCount(b.watermarkCount, sizeof b.watermarkCount, kSharedMaxWatermarks);
  fields.watermarks.clear();
  for (std::size_t i = 0; i < count; ++i)
    fields.watermarks.push_back(JPWatermarkField{std::string(SharedField(b.watermarkIds[i], sizeof b.watermarkIds[i])),
                                                 std::string(SharedField(b.watermarkNames[i], sizeof b.watermarkNames[i]))});
}

}  // namespace

std::unique_ptr<PrinterAddressBook> CreateQueueAddressBook() { return std::make_unique<TandemAddressBook>(); }

PDEDataWriter& QueuePDEDataWriter() {
  static QueuePDEDataStore store;
  return store;
}

PDEDataStore& QueuePDEDataReader() { return static_cast<QueuePDEDataStore&>(QueuePDEDataWriter()); }

std::string QueueServerLanguageCode() {
  getCurrentLocaleCode();
  return gServerLanguage;
}

JPRunner MainJPRunner() { return RunMainJP; }

}  // namespace orlix
