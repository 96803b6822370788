// PDEData: the remembered printer address, host values and the
// classification of controls for the quick-access panel.
#include <cstring>
#include <string>

#include "host/host.h"
#include "panel/pde_data.h"
#include "panel/printer_address_check.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_objects/ppdx_control.h"
#include "ppdx/ppd_objects/ppdx_controls.h"

std::string PDEData::GetPrinterAddress() const {
  PMPrinter printer = nullptr;
  // No current printer, or a failing call, gives an empty address.
  if (PMSessionGetCurrentPrinter(session_, &printer) != orlix::kHostOk || !printer) return {};
  std::string uri;
  if (PMPrinterCopyDeviceURI(printer, &uri) != orlix::kHostOk) return {};
  // AppleTalk and Bonjour URIs name no address (the Bonjour one is split
  // elsewhere); the others give their server's host and port.
  return orlix::ServerAddressFromDeviceUri(uri);
}

std::string PDEData::GetTandemPrinterAddress(bool* bidi) {
  std::string entry;
  // Besides answering, this sets first_launch_ and remembered_address_. Without an address book
  // there is never an entry, so every call counts as a first launch and reports bidi as false.
  if (address_book_) {
    entry = address_book_->Find(queue_name_);
    if (bidi) *bidi = address_book_->getIPEnabled(queue_name_);
  } else if (bidi) {
    *bidi = false;
  }
  if (entry.empty()) {
    first_launch_ = true;
    remembered_address_ = GetPrinterAddress();
  } else {
    first_launch_ = false;
    remembered_address_ = entry;
  }
  return remembered_address_;
}

bool PDEData::SetTandemPrinterAddress(const std::string& address, bool bidi) {
  if (!address_book_) return false;
  bool added = address_book_->Add(queue_name_, address, bidi);
  // Save runs even when Add fails; the answer is true only when both succeed.
  bool saved = address_book_->Save();
  return added && saved;
}

// Replaces the book with one read from storage; while the book is null, the methods below answer
// false.
void PDEData::ResetTandemPrinterList() { address_book_ = orlix::CreatePrinterAddressBook(); }

bool PDEData::isBIDIEnabled() { return address_book_ && address_book_->getIPEnabled(queue_name_); }

bool PDEData::SetIPAddressEnabled(bool enabled) {
  // Without a queue name there is no entry to change, so the requested state is echoed back and
  // nothing is saved.
  if (queue_name_.empty()) return enabled;
  if (!address_book_) return false;
  bool set = address_book_->setIPEnabled(queue_name_, enabled);
  bool saved = address_book_->Save();
  return set && saved;
}

int PDEData::GetNumCopiesFromOS() const {
  int copies = 1;
  // 1 is answered whenever the call leaves the value unchanged.
  PMGetCopies(print_settings_, &copies);
  return copies;
}

void PDEData::GetPrimayPaperFeedFromOS(char* buffer, std::size_t size) const {
  if (!buffer || size < 1) return;
  buffer[0] = '\0';
  std::string tray = GetPrimayPaperFeedFromOS();
  // Copies at most size - 1 bytes. With size 4 and the tray "Tray1", n is 3 and the buffer holds
  // "Tra"; a size of 1 leaves only the terminator.
  std::size_t n = tray.size() < size - 1 ? tray.size() : size - 1;
  std::memcpy(buffer, tray.data(), n);
  buffer[n] = '\0';
}

std::string PDEData::GetPrimayPaperFeedFromOS() const {
  orlix::PlistValue value;
  // Before minor release 6, the tray is the second element of the PMPrimaryPaperFeed array; a
  // shorter array or a non-string element gives "".
  if (orlix::CurrentHost().SystemMinorRelease() < 6) {
    if (PMPrintSettingsGetValue(print_settings_, "com.apple.print.PrintSettings.PMPrimaryPaperFeed", &value) !=
        orlix::kHostOk)
      return {};
    const orlix::PlistArray* array = value.AsArray();
    if (!array || array->size() < 2 || !(*array)[1].AsString()) return {};
    return *(*array)[1].AsString();
  }
  // Later releases try the first-page input slot first, then the general InputSlot; a value that
  // is not a string gives "".
  if (PMPrintSettingsGetValue(print_settings_, "AP_FIRSTPAGE_InputSlot", &value) != orlix::kHostOk &&
      PMPrintSettingsGetValue(print_settings_, "InputSlot", &value) != orlix::kHostOk)
    return {};
  return value.AsString() ? *value.AsString() : std::string();
}
