// Flattened settings as a stored session holds them on disk: the container
// reads them (from a handle and through a stream), every item is read back
// with and without the byte-order repair, and the option model is rebuilt
// from them. A model rebuilt that way must save to bytes that rebuild into a
// model saving the same bytes again.
//
// The flattened form ends in a CRC-32 of the bytes before it. The input is
// read as it is once (so damaged sums are tried), then with its last four
// bytes replaced by the right sum, so that mutations reach the item reader.
#include <cstring>
#include <memory>
#include <vector>

#include <zlib.h>

#include "fuzz_support.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_file.h"
#include "ppdx/ppd_objects/ppdx_control.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "ppdx/ppd_stream.h"
#include "settings/data_stream.h"
#include "settings/settings.h"

namespace {

void ReadEveryItem(Settings& settings) {
  unsigned tag = 0;
  int id = 0, size = 0, attributes = 0;
  std::vector<std::uint8_t> buffer;
  for (int status = settings.First(tag, id, size, attributes); status == orlix::kSettingsOk;
       status = settings.Next(tag, id, size, attributes)) {
    buffer.assign(static_cast<std::size_t>(size) + 1, 0);
    int got = size;
    FUZZ_CHECK(settings.Get(tag, id, buffer.data(), got) == orlix::kSettingsOk,
               "an item the iteration named cannot be read");
    FUZZ_CHECK(got == size, "an item reads with another size than the iteration gave");
    got = size;
    settings.Get(tag, id, buffer.data(), got, true);
    // A buffer one byte short must be refused without writing past it.
    if (size > 0) {
      got = size - 1;
      FUZZ_CHECK(settings.Get(tag, id, buffer.data(), got) == orlix::kSettingsBufferTooSmall,
                 "a short buffer was accepted");
    }
  }
}

orlix::SettingsHandle SavedBytes(KAVPPD& model) {
  Settings saved;
  orlix::SettingsHandle bytes;
  if (!model.Save(saved) || saved.GetSettingsHandle(bytes) != orlix::kSettingsOk) bytes.clear();
  return bytes;
}

std::unique_ptr<KAVPPD> Rebuild(const orlix::SettingsHandle& bytes) {
  Settings settings(&bytes);
  if (!settings.Valid()) return nullptr;
  PPDStream::ClearEndOfDocument();
  return std::make_unique<KAVPPD>(settings, nullptr, nullptr);
}

// A queue's PPD with one control of each kind that keeps a value: stored
// settings are restored onto a freshly parsed model of it, as a print dialog
// does with a remembered session.
constexpr char kQueuePpd[] =
    "*PPD-Adobe: \"4.3\"\n*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
    "*OpenUI *PageSize/Page Size: PickOne\n*DefaultPageSize: Letter\n"
    "*PageSize Letter/US Letter: \"\"\n*PageSize A4/A4: \"\"\n*CloseUI: *PageSize\n"
    "*OpenUI *VXCollate/Collate: Boolean\n*DefaultVXCollate: True\n"
    "*VXCollate True/On: \"\"\n*VXCollate False/Off: \"\"\n*CloseUI: *VXCollate\n"
    "*%KAVRange *VXCopies/Copies: (1;9999;1;1) \"<*VXCopies>\"\n"
    "*%KAVFloatRange *VXGamma/Gamma: (0.5;3.0;0.1;1.0) \"<*VXGamma>\"\n"
    "*%KAVJobNote *Notes1/Notes 1: \"64|Remembered|UTF8\"\n"
    "*%KAVSpecialOption *VXServerModel: X7500\n"
    "*UIConstraints: *PageSize A4 *VXCollate False\n";

void RestoreOntoParsedModel(Settings& settings) {
  PPDStream::ClearEndOfDocument();
  KAVPPD model(std::make_unique<orlix::MemoryPPDFile>(kQueuePpd), 3u, nullptr);
  PPDStream::ClearEndOfDocument();
  model.Restore(settings);
  if (PPDXControls* controls = model.GetControls()) {
    for (PPDXControl* control : controls->All()) control->CopyCurrentControlValueString();
  }
  model.IsKVConstrained("*PageSize", "A4");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KAVPPD::Options(3);
  orlix::SettingsHandle handle(data, data + size);
  { Settings raw(&handle); }
  if (handle.size() >= 16) {
    const std::size_t end = handle.size() - 4;
    uLong crc = crc32(crc32(0L, Z_NULL, 0), handle.data(), static_cast<uInt>(end));
    for (int i = 0; i < 4; ++i) handle[end + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  }

  // The stream reader adds to a container; on error it must stay unchanged.
  {
    Settings settings;
    settings.Add(1, 1, "x", 1);
    orlix::MemoryDataStream stream(handle);
    if (settings.Read(&stream, 0) != orlix::kSettingsOk) {
      FUZZ_CHECK(settings.Count() == 1, "a failed read changed the container");
    }
    ReadEveryItem(settings);
  }

  Settings settings(&handle);
  if (!settings.Valid()) return 0;
  ReadEveryItem(settings);
  {
    // What was read flattens again and reads back to the same items.
    orlix::SettingsHandle again;
    if (settings.GetSettingsHandle(again) == orlix::kSettingsOk) {
      Settings reread(&again);
      FUZZ_CHECK(reread.Valid() && reread.Count() == settings.Count(),
                 "a flattened container does not read back");
    }
  }

  RestoreOntoParsedModel(settings);

  std::unique_ptr<KAVPPD> model = Rebuild(handle);
  if (!model || !model->IsValidPPD()) return 0;
  orlix::SettingsHandle first = SavedBytes(*model);
  if (first.empty()) return 0;
  std::unique_ptr<KAVPPD> rebuilt = Rebuild(first);
  FUZZ_CHECK(rebuilt && rebuilt->IsValidPPD(), "a model's saved bytes do not rebuild");
  FUZZ_CHECK(SavedBytes(*rebuilt) == first, "a rebuilt model saves other bytes");
  return 0;
}
