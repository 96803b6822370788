// PrinterAddressBook: the remembered print-server address of each queue,
// its two-way flag and the panel's data blocks (shortcuts, watermarks).
//
// PDEData reads and writes the list only through this interface. The
// default is the list kept with the queue; a memory list plugs in with
// SetPrinterAddressBookFactory (tests).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orlix {

class PrinterAddressBook {
 public:
  virtual ~PrinterAddressBook() = default;

  // The queue's address, or "" when the queue has no record. Queue names
  // compare without regard to case.
  virtual std::string Find(const std::string& queue) = 0;
  virtual bool HasRecord(const std::string& queue) = 0;
  // The two-way flag; false without a record.
  virtual bool getIPEnabled(const std::string& queue) = 0;
  // Sets the flag; false without a record.
  virtual bool setIPEnabled(const std::string& queue, bool enabled) = 0;
  // Adds or replaces the queue's record (data blocks stay).
  virtual bool Add(const std::string& queue, const std::string& address, bool enabled) = 0;
  // Replaces data block `id` of the queue; nothing without a record.
  virtual bool AddDataBlob(const std::string& queue, int id, const std::vector<std::string>& lines) = 0;
  // Appends block `id` to `lines`; false without the record or block.
  virtual bool GetDataBlob(const std::string& queue, int id, std::vector<std::string>* lines) = 0;
  // Writes the list to its storage.
  virtual bool Save() = 0;
};

// The records of a memory list; what Save makes visible to later lists.
struct AddressRecord {
  std::string address;
  bool enabled = false;
  std::map<int, std::vector<std::string>> blocks;
};
using AddressRecords = std::map<std::string, AddressRecord>;  // key: lower-case queue name

// A list loaded from `storage` at creation; Save writes it back. Edits not
// saved are lost with the object, as with a file.
class MemoryPrinterAddressBook : public PrinterAddressBook {
 public:
  explicit MemoryPrinterAddressBook(std::shared_ptr<AddressRecords> storage);
  std::string Find(const std::string& queue) override;
  bool HasRecord(const std::string& queue) override;
  bool getIPEnabled(const std::string& queue) override;
  bool setIPEnabled(const std::string& queue, bool enabled) override;
  bool Add(const std::string& queue, const std::string& address, bool enabled) override;
  bool AddDataBlob(const std::string& queue, int id, const std::vector<std::string>& lines) override;
  bool GetDataBlob(const std::string& queue, int id, std::vector<std::string>* lines) override;
  bool Save() override;

  void SetSaveResult(bool ok) { save_result_ = ok; }

 private:
  AddressRecord* Record(const std::string& queue);
  std::shared_ptr<AddressRecords> storage_;
  AddressRecords working_;
  bool save_result_ = true;
};

// The process-wide storage for memory lists.
std::shared_ptr<AddressRecords> ProcessAddressRecords();

using PrinterAddressBookFactory = std::function<std::unique_ptr<PrinterAddressBook>()>;
// Creates the list a new PDEData uses.
std::unique_ptr<PrinterAddressBook> CreatePrinterAddressBook();
// Null restores the default: the list kept with the queue (its driver
// preferences in the queue's PPD, updated through command jobs).
void SetPrinterAddressBookFactory(PrinterAddressBookFactory factory);

}  // namespace orlix
