/*
 * An in-memory address list that edits a private copy of shared records and publishes it on Save.
 * Also holds the process-wide switch that decides which list CreatePrinterAddressBook makes. Every
 * lookup lowers the queue name first, so "Office" and "OFFICE" share one record.
 */
#include "panel/printer_address_book.h"

#include <cctype>

namespace orlix {
namespace {

std::string Lower(const std::string& text) {
  std::string out = text;
  // The cast to unsigned char keeps tolower defined for bytes above 127.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

PrinterAddressBookFactory& Factory() {
  static PrinterAddressBookFactory factory;
  return factory;
}

}  // namespace

MemoryPrinterAddressBook::MemoryPrinterAddressBook(std::shared_ptr<AddressRecords> storage)
    : storage_(std::move(storage)) {
  // Null storage leaves the list empty, and Save then keeps nothing.
  if (storage_) working_ = *storage_;
}

AddressRecord* MemoryPrinterAddressBook::Record(const std::string& queue) {
  auto it = working_.find(Lower(queue));
  return it == working_.end() ? nullptr : &it->second;
}

std::string MemoryPrinterAddressBook::Find(const std::string& queue) {
  AddressRecord* r = Record(queue);
  return r ? r->address : std::string();
}

bool MemoryPrinterAddressBook::HasRecord(const std::string& queue) { return Record(queue) != nullptr; }

bool MemoryPrinterAddressBook::getIPEnabled(const std::string& queue) {
  AddressRecord* r = Record(queue);
  return r && r->enabled;
}

bool MemoryPrinterAddressBook::setIPEnabled(const std::string& queue, bool enabled) {
  AddressRecord* r = Record(queue);
  if (!r) return false;
  r->enabled = enabled;
  return true;
}

bool MemoryPrinterAddressBook::Add(const std::string& queue, const std::string& address, bool enabled) {
  // operator[] creates the record when absent; an existing record keeps its blocks and only its
  // address and flag change.
  AddressRecord& r = working_[Lower(queue)];
  r.address = address;
  r.enabled = enabled;
  return true;
}

bool MemoryPrinterAddressBook::AddDataBlob(const std::string& queue, int id,
                                           const std::vector<std::string>& lines) {
  AddressRecord* r = Record(queue);
  // Without a record nothing is stored, yet the answer is still true.
  if (!r) return true;
  r->blocks[id] = lines;
  return true;
}

bool MemoryPrinterAddressBook::GetDataBlob(const std::string& queue, int id, std::vector<std::string>* lines) {
  AddressRecord* r = Record(queue);
  if (!r || !lines) return false;
  auto it = r->blocks.find(id);
  if (it == r->blocks.end()) return false;
  lines->insert(lines->end(), it->second.begin(), it->second.end());
  return true;
}

bool MemoryPrinterAddressBook::Save() {
  // SetSaveResult(false) makes Save fail and leaves the storage untouched.
  if (!save_result_) return false;
  if (storage_) *storage_ = working_;
  return true;
}

std::shared_ptr<AddressRecords> ProcessAddressRecords() {
  // Created once, so every call shares the same records and a list saved by one book is seen by
  // books made later.
  static std::shared_ptr<AddressRecords> records = std::make_shared<AddressRecords>();
  return records;
}

std::unique_ptr<PrinterAddressBook> CreateQueueAddressBook();

std::unique_ptr<PrinterAddressBook> CreatePrinterAddressBook() {
  // An empty std::function tests false, so with no factory set the queue-kept list from
  // CreateQueueAddressBook is made.
  if (Factory()) return Factory()();
  return CreateQueueAddressBook();
}

void SetPrinterAddressBookFactory(PrinterAddressBookFactory factory) { Factory() = std::move(factory); }

}  // namespace orlix
