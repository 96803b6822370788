/*
 * Keeps every host object in plain members. Settings live in a PlistDictionary and round-trip
 * through XML. The page format refuses orientations out of range. The printer logs each command
 * before deciding whether to hand it to its handler. The host wires its session to its own
 * printer.
 */
#include "host/memory_host.h"

#include "util/private_folder.h"

namespace orlix {

// ---- MemoryPrintSettings ----

std::optional<PlistValue> MemoryPrintSettings::GetValue(std::string_view key) const {
  const PlistValue* value = values_.Find(key);
  if (value == nullptr) return std::nullopt;
  return *value;
}

int MemoryPrintSettings::SetValue(std::string_view key, PlistValue value) {
  values_.Set(key, std::move(value));
  return kHostOk;
}

int MemoryPrintSettings::RemoveValue(std::string_view key) {
  // Erase answers whether the key existed; a missing key becomes kHostNotAvailable.
  return values_.Erase(key) ? kHostOk : kHostNotAvailable;
}

std::optional<PlistDictionary> MemoryPrintSettings::CopyAsDictionary() const {
  return values_;
}

std::string MemoryPrintSettings::ToXml() const {
  return ToPlistXml(PlistValue(values_));
}

bool MemoryPrintSettings::LoadXml(std::string_view xml) {
  std::optional<PlistValue> parsed = FromPlistXml(xml);
  // Unparsable text, or a plist whose root is an array or string, returns before values_ is
  // assigned.
  if (!parsed || !parsed->is_dictionary()) return false;
  values_ = std::move(*parsed->AsDictionary());
  return true;
}

// ---- MemoryPageFormat ----

bool MemoryPageFormat::SetOrientation(int orientation) {
  // For example 0 or 5 is refused and the previous orientation stays.
  if (orientation < kOrientationPortrait || orientation > kOrientationReverseLandscape) return false;
  orientation_ = orientation;
  return true;
}

// ---- MemoryPrinter ----

int MemoryPrinter::SendCommand(std::string_view text, std::string_view job_title) {
  // The command is logged before the status is checked, so failed sends appear in Commands() too.
  commands_.push_back(SentCommand{std::string(job_title), std::string(text)});
  if (send_status_ == kHostOk && handler_) {
    // A nested SendCommand pushes onto commands_ and may reallocate it, which would leave a
    // reference to back() dangling.
    const SentCommand sent = commands_.back();  // the handler may send again
    handler_(sent);
  }
  return send_status_;
}

// ---- MemoryHost ----

std::string MemoryHost::TemporaryFolder() const {
  // An empty string means no folder was set.
  return temporary_folder_.empty() ? ProcessPrivateFolder() : temporary_folder_;
}

// The session starts on the host's own printer, so GetPrinter answers it until SetCurrentPrinter
// changes it.
MemoryHost::MemoryHost() : session_(&printer_) {
  identity_.process_name = "orlixpde";
}

}  // namespace orlix
