#include "ppdx/model_snapshot.h"

#include <cstdio>
#include <vector>

#include "ppdx/kav_ppd.h"
#include "ppdx/ppdx_errors.h"
#include "settings/settings.h"

namespace orlix {
namespace {

// Printable ASCII as it is, every other byte as \xNN; one item per line.
void AppendEscaped(std::string& out, const unsigned char* bytes, int size) {
  for (int i = 0; i < size; ++i) {
    unsigned char c = bytes[i];
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
}

}  // namespace

std::string ModelSnapshot(KAVPPD& ppd) {
  std::string out;
  Settings settings;
  if (!ppd.Save(settings)) out += "save failed\n";
  unsigned tag = 0;
  int id = 0, size = 0, attributes = 0;
  for (int status = settings.First(tag, id, size, attributes); status == 0;
       status = settings.Next(tag, id, size, attributes)) {
    std::vector<unsigned char> data(static_cast<std::size_t>(size > 0 ? size : 0));
    int got = size;
    if (size > 0) settings.Get(tag, id, data.data(), got);
    char head[48];
    std::snprintf(head, sizeof head, "item %u %d: ", tag, id);
    out += head;
    AppendEscaped(out, data.data(), got);
    out += '\n';
  }
  if (const PPDXErrors* errors = ppd.GetErrors()) {
    for (std::size_t i = 0; i < errors->Count(); ++i) {
      const PPDXErrorObj* e = errors->At(i);
      char head[48];
      std::snprintf(head, sizeof head, "error %d %s ", e->Code(), e->IsFatal() ? "fatal" : "nonfatal");
      out += head;
      out += e->Keyword().c_str();
      out += '\n';
    }
  }
  out += ppd.IsValidPPD() ? "valid\n" : "invalid\n";
  return out;
}

}  // namespace orlix
