// The items every control saves after its element items: order, invocation
// code and flags.
#include <algorithm>

#include "ppdx/model_settings_items.h"
#include "ppdx/ppd_objects/ppdx_control.h"

using namespace orlix::model_items;

namespace {

// "Command|Spooler|" -> {"Command", "Spooler"}.
std::vector<std::string> SplitFlags(const std::string& joined) {
  std::vector<std::string> flags;
  std::size_t start = 0;
  while (start < joined.size()) {
    std::size_t bar = joined.find('|', start);
    if (bar == std::string::npos) bar = joined.size();
    if (bar > start) flags.push_back(joined.substr(start, bar - start));
    start = bar + 1;
  }
  return flags;
}

}  // namespace

PPDXControl::PPDXControl(CNTL_TYPE type, Settings& settings, int id, UIConstraints* store)
    : PPDXElement(settings, id),
      type_(type),
      flags_(SplitFlags(ReadText(settings, kControlFlags, id).value_or(std::string()))),
      code_(ReadText(settings, kCode, id).value_or(std::string())),
      store_(store) {}

bool PPDXControl::Save(Settings& settings, int id) const {
  // The model keeps no order of its own; the control's place in the list
  // stands in for it.
  const int position = std::clamp(id - kFirstControlId, 0, 0x7FFF);
  std::string joined;
  for (const std::string& flag : flags_) joined += flag + '|';
  return PPDXElement::Save(settings, id) &&
         PutInt16(settings, kOrder, id, static_cast<std::int16_t>(position)) &&
         PutText(settings, kCode, id, code_) && PutText(settings, kControlFlags, id, joined);
}

bool PPDXControl::Restore(Settings&, int) { return true; }
