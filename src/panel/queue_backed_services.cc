// The panel's default services: the remembered printer addresses in the
// queue's driver preferences, the popup job-notes record in this user's own
// configuration and the server language code. Tests install memory versions
// through the setters of each service.
#include <string>

#include "connectivity/kav_tandem_printer_plist.h"
#include "panel/pde_data_store.h"
#include "panel/printer_address_book.h"
#include "serverdata/jp_conversation.h"
#include "host/host.h"
#include "host/printer.h"
#include "util/log.h"
#include "util/queue_folders.h"
#include "util/user_config.h"
#include "util/user_notice.h"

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

// The remembered popup job-notes answers of this user on the dialog's queue:
// a file of the user's own configuration ("<queue>.jobnotes", 0600). They
// are answers to accounting prompts, so no other account may read them;
// the queue's PPD, which every user can fetch, never holds them.
class UserPDEDataStore : public PDEDataStore, public PDEDataWriter {
 public:
  int VXPDEDataRead(const char*, std::string* data) override {
    if (data == nullptr) return -50;
    data->clear();
    const std::string name = FileName();
    if (name.empty()) return 1;
    std::string text;
    const OwnedFileStatus status = ReadUserConfigFile(name, kMaxRecordBytes, &text);
    if (status == OwnedFileStatus::kMissing) return 0;
    if (status != OwnedFileStatus::kOk) {
      LogLine(LogLevel::kWarning, "popup job-notes answers '" + name + "' not read: " + OwnedFileStatusText(status));
      return 1;
    }
    *data = std::move(text);
    return 0;
  }
  int VXPDEDataWrite(const char*, const std::string& data) override {
    const std::string name = FileName();
    std::string why = "the queue's name cannot name a file";
    if (!name.empty() && WriteUserConfigFile(name, data, &why)) return 0;
    NoticeUser("your accounting answers were not remembered: " + why);
    return 1;
  }

 private:
  static constexpr std::size_t kMaxRecordBytes = 64u * 1024u;
  static std::string FileName() {
    Printer* printer = CurrentHost().GetPrinter();
    const std::string name = printer != nullptr ? printer->Name() + ".jobnotes" : std::string();
    return IsPlainFileName(name) && name != ".jobnotes" ? name : std::string();
  }
};

}  // namespace

std::unique_ptr<PrinterAddressBook> CreateQueueAddressBook() { return std::make_unique<TandemAddressBook>(); }

PDEDataWriter& QueuePDEDataWriter() {
  static UserPDEDataStore store;
  return store;
}

PDEDataStore& QueuePDEDataReader() { return static_cast<UserPDEDataStore&>(QueuePDEDataWriter()); }

std::string QueueServerLanguageCode() {
  getCurrentLocaleCode();
  return gServerLanguage;
}


}  // namespace orlix
