/*
 * Decides which controls of an option model hold secrets and collects their keywords.
 * ModelSecretKeys walks every control and asks IsSecretControl, which checks the control's keyword
 * name first and then, only for a job note, the note's own test.
 */
#include "ppdx/model_secrets.h"

#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/ppdx_controls.h"

namespace orlix {

bool IsSecretControl(const PPDXControl* control) {
  if (control == nullptr) return false;
  if (control->Keyword() != nullptr && IsSecretKeyName(control->Keyword())) return true;
  return control->Type() == kCntlJobNote && static_cast<const PPDXJobNote*>(control)->HoldsSecret();
}

SecretKeys ModelSecretKeys(KAVPPD& ppd) {
  SecretKeys keys;
  if (PPDXControls* controls = ppd.GetControls()) {
    for (const PPDXControl* control : controls->All())
      if (control->Keyword() != nullptr && IsSecretControl(control)) keys.Add(control->Keyword());
  }
  return keys;
}

}  // namespace orlix
