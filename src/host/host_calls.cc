/*
 * Forwards each flat call to the matching virtual method of the object behind the handle, so the
 * panel works against any Host. Each call checks its handle and its out-argument for null before
 * touching either. Values the object may lack arrive as std::optional, or as a null printer, and
 * are turned into kHostNotAvailable rather than written out. Status codes from the setters and
 * from SendCommand pass through unchanged.
 */
#include "host/host_calls.h"

using orlix::kHostBadArgument;
using orlix::kHostNotAvailable;
using orlix::kHostOk;

int PMPrintSettingsGetValue(PMPrintSettings settings, std::string_view key, orlix::PlistValue* value) {
  if (settings == nullptr || value == nullptr) return kHostBadArgument;
  std::optional<orlix::PlistValue> found = settings->GetValue(key);
  if (!found) return kHostNotAvailable;
  *value = std::move(*found);
  return kHostOk;
}

int PMPrintSettingsSetValue(PMPrintSettings settings, std::string_view key,
                            const orlix::PlistValue* value) {
  if (settings == nullptr) return kHostBadArgument;
  // A missing value turns the call into a removal. The object's status passes through;
  // MemorySettings answers kHostNotAvailable when the key was absent.
  if (value == nullptr) return settings->RemoveValue(key);
  return settings->SetValue(key, *value);
}

int PMPrintSettingsCopyAsDictionary(PMPrintSettings settings, orlix::PlistDictionary* dictionary) {
  if (settings == nullptr || dictionary == nullptr) return kHostBadArgument;
  std::optional<orlix::PlistDictionary> copy = settings->CopyAsDictionary();
  // An empty optional means the settings object could not produce a dictionary; *dictionary keeps
  // its old contents.
  if (!copy) return kHostNotAvailable;
  *dictionary = std::move(*copy);
  return kHostOk;
}

int PMGetCopies(PMPrintSettings settings, int* copies) {
  if (settings == nullptr || copies == nullptr) return kHostBadArgument;
  *copies = settings->Copies();
  return kHostOk;
}

int PMGetOrientation(PMPageFormat format, int* orientation) {
  if (format == nullptr || orientation == nullptr) return kHostBadArgument;
  *orientation = format->Orientation();
  return kHostOk;
}

int PMSessionGetCurrentPrinter(PMPrintSession session, PMPrinter* printer) {
  if (session == nullptr || printer == nullptr) return kHostBadArgument;
  // A session without a current printer answers null, which becomes kHostNotAvailable and leaves
  // *printer as it was.
  PMPrinter current = session->CurrentPrinter();
  if (current == nullptr) return kHostNotAvailable;
  *printer = current;
  return kHostOk;
}

namespace {

// Callers must have checked `out` for null already; an empty optional leaves *out untouched.
int CopyOptional(const std::optional<std::string>& value, std::string* out) {
  if (!value) return kHostNotAvailable;
  *out = *value;
  return kHostOk;
}

}  // namespace

int PMPrinterGetName(PMPrinter printer, std::string* name) {
  if (printer == nullptr || name == nullptr) return kHostBadArgument;
  *name = printer->Name();
  return kHostOk;
}

int PMPrinterCopyDeviceURI(PMPrinter printer, std::string* uri) {
  if (printer == nullptr || uri == nullptr) return kHostBadArgument;
  return CopyOptional(printer->DeviceURI(), uri);
}

int PMPrinterGetMakeAndModelName(PMPrinter printer, std::string* make_and_model) {
  if (printer == nullptr || make_and_model == nullptr) return kHostBadArgument;
  return CopyOptional(printer->MakeAndModel(), make_and_model);
}

int PMPrinterCopyPPDPath(PMPrinter printer, std::string* path) {
  if (printer == nullptr || path == nullptr) return kHostBadArgument;
  return CopyOptional(printer->PPDPath(), path);
}

int PMPrinterGetState(PMPrinter printer, int* state) {
  if (printer == nullptr || state == nullptr) return kHostBadArgument;
  *state = printer->State();
  return kHostOk;
}

int PMPrinterCopyState(PMPrinter printer, std::string* message) {
  if (printer == nullptr || message == nullptr) return kHostBadArgument;
  *message = printer->StateMessage();
  return kHostOk;
}

int PMPrinterGetPaperList(PMPrinter printer, std::vector<orlix::Paper>* papers) {
  if (printer == nullptr || papers == nullptr) return kHostBadArgument;
  *papers = printer->PaperList();
  return kHostOk;
}

int PMPrinterSendCommand(PMPrinter printer, std::string_view text, std::string_view job_title) {
  if (printer == nullptr) return kHostBadArgument;
  // There is no out-argument, so only the printer is checked. Its own status, such as kHostFailed,
  // reaches the panel as is.
  return printer->SendCommand(text, job_title);
}
