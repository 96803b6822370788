// The panel's services on the queue's own channels: the remembered printer
// addresses in the queue's driver preferences, the popup job-notes record
// in the queue's PPD and the server language code. These are the defaults;
// tests install memory versions through the setters of each service.
#include <string>

#include "connectivity/kav_tandem_printer_plist.h"
#include "panel/pde_data_store.h"
#include "panel/printer_address_book.h"
#include "serverdata/jp_conversation.h"
#include "serverdata/pde_data_store.h"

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


}  // namespace orlix
