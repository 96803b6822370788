// A PPD as a vendor or administrator could write it: the whole option model
// is built from it, a few constraint questions are asked while options are
// set, and a valid model must survive its own persistence: saved, rebuilt
// from the saved bytes and saved again, it gives the same bytes.
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_file.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/ppdx_control.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "ppdx/ppd_stream.h"
#include "settings/settings.h"

namespace {

// The flattened bytes of what `model` saves; empty when saving fails.
orlix::SettingsHandle SavedBytes(KAVPPD& model) {
  Settings saved;
  orlix::SettingsHandle bytes;
  if (!model.Save(saved) || saved.GetSettingsHandle(bytes) != orlix::kSettingsOk) bytes.clear();
  return bytes;
}

void AskConstraints(KAVPPD& model) {
  PPDXControls* controls = model.GetControls();
  if (controls == nullptr) return;
  int asked = 0;
  for (PPDXControl* control : controls->All()) {
    if (++asked > 12) break;
    if (control->Type() == kCntlBoolean) {
      model.IsKVConstrained(control->Keyword(), "True");
      if (!model.IsKVConstrained(control->Keyword(), "False"))
        control->SetCurrentControlWithCFString("False");
      continue;
    }
    if (control->Type() != kCntlPopup) {
      // Ranges, notes and the rest take a text value as a stored setting would.
      std::optional<std::string> value = control->CopyCurrentControlValueString();
      if (value) control->SetCurrentControlWithCFString(*value);
      continue;
    }
    auto* popup = static_cast<PPDXPopupControl*>(control);
    int items = 0;
    for (const auto& item : popup->Items()) {
      if (++items > 6) break;
      if (!model.IsKVConstrained(control->Keyword(), item->keywordCString())) {
        control->SetCurrentControlWithCFString(std::string(item->keyword()));
      }
    }
  }
  model.GetPPDXControlForKey("PageSize");
  model.GetPPDXControlForKey("*Duplex");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PPDStream::ClearEndOfDocument();
  KAVPPD::Options(3);
  auto file = std::make_unique<orlix::MemoryPPDFile>(std::string(orlix_fuzz::AsText(data, size)));
  KAVPPD model(std::move(file), 3u, nullptr);
  PPDStream::ClearEndOfDocument();
  AskConstraints(model);
  if (!model.IsValidPPD()) return 0;

  orlix::SettingsHandle first = SavedBytes(model);
  if (first.empty()) return 0;
  Settings read(&first);
  FUZZ_CHECK(read.Valid(), "the flattened bytes of a saved model do not read back");
  KAVPPD rebuilt(read, nullptr, nullptr);
  FUZZ_CHECK(rebuilt.IsValidPPD(), "a saved valid model does not rebuild");
  orlix::SettingsHandle second = SavedBytes(rebuilt);
  FUZZ_CHECK(second == first, "the rebuilt model saves other bytes than the parsed one");
  return 0;
}
