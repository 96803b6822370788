// The secrets of an option model: controls whose values must never be shown
// in the clear (diagnostics, logs, summaries).
#pragma once

#include "util/secret_keys.h"

class KAVPPD;
class PPDXControl;

namespace orlix {

// A job note whose flags make it secret (password, encrypt, AES encrypt,
// resume, member), or a control whose keyword names a secret.
bool IsSecretControl(const PPDXControl* control);

// The keywords of the model's secret controls.
SecretKeys ModelSecretKeys(KAVPPD& ppd);

}  // namespace orlix
