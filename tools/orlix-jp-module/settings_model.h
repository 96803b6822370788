// The option model behind the module's window: the queue's PPD (the copy
// the plug-in names in its server description) read with the driver's own
// parser, set to the job settings the plug-in handed over. The window's
// widgets edit the model; the settings go back as the model's values.
#pragma once

#include <QString>
#include <map>
#include <memory>
#include <optional>

#include "module_session.h"

class KAVPPD;
class PPDXControl;

namespace orlixjp {

class SettingsModel {
 public:
  // Reads the PPD at `ppdPath` and applies every setting of `settings` that
  // names one of its controls. Null when the file cannot be read or is no
  // PPD the driver serves; `why` (optional) then receives the reason, for
  // the user.
  static std::unique_ptr<SettingsModel> Open(const QString& ppdPath, const Pairs& settings,
                                             QString* why = nullptr);
  ~SettingsModel();
  SettingsModel(const SettingsModel&) = delete;
  SettingsModel& operator=(const SettingsModel&) = delete;

  KAVPPD* model() const { return model_.get(); }
  // The control a setting key (sent without "*") edits: an option before a
  // job note of the same keyword. Null when the key names no control.
  PPDXControl* ControlFor(const QString& key) const;
  // Sets the key's control from text; false when the key names none.
  bool Set(const QString& key, const QString& value) const;
  // The key's value as the model holds it now; nothing when the key names
  // no control.
  std::optional<QString> Value(const QString& key) const;
  // The value to hand back for `key`: the model's when the user changed it
  // since Open, else `given` (the text handed over, to the letter: a value
  // the model would write another way must not look edited).
  QString Result(const QString& key, const QString& given) const;
  // The options the user changed since Open whose keys are not among
  // `handedOver`, with their values (in model order).
  Pairs ChangedBeyond(const Pairs& handedOver) const;

 private:
  explicit SettingsModel(std::unique_ptr<KAVPPD> model);
  std::unique_ptr<KAVPPD> model_;
  std::map<QString, QString> opened_;  // each control's model value after Open
};

}  // namespace orlixjp
