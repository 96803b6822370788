// The few questions the job output asks of the option model, answered by
// keyword with exact matching and whatever the display options hide.
#pragma once

#include <optional>
#include <string>
#include <vector>

class KAVPPD;
class PPDXControl;
class PPDXPopupControl;
class PPDXJobNote;
class PPDXRangeControl;
class PPDXCustomPageSizeControl;

namespace orlix {

// Every control of the model in model order; empty for a null model.
const std::vector<PPDXControl*>& ModelControls(KAVPPD* model);

// The control of that kind with exactly this keyword, or null (also for a
// null model or keyword).
PPDXControl* FindModelControl(KAVPPD* model, const char* keyword);
PPDXPopupControl* FindModelPopup(KAVPPD* model, const char* keyword);
PPDXJobNote* FindModelJobNote(KAVPPD* model, const char* keyword);
PPDXRangeControl* FindModelRange(KAVPPD* model, const char* keyword);
PPDXCustomPageSizeControl* FindModelCustomPageSize(KAVPPD* model, const char* keyword);

// The value of the special option `keyword`, or null when the PPD has none.
const char* SpecialOptionValue(KAVPPD* model, const char* keyword);

// The control's current value as UTF-8 text; nothing for a null control or
// one without a value.
std::optional<std::string> CurrentValueUTF8(PPDXControl* control);

}  // namespace orlix
