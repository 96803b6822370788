// The module's option model.
#include "settings_model.h"

#include <sys/stat.h>

#include <cstring>
#include <set>

#include "ppdx/kav_ppd.h"
#include "ppdx/model_options.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "ppdx/ppd_stream.h"
#include "ui/ui_text.h"

namespace orlixjp {

using orlix::ui::Text;

SettingsModel::SettingsModel(std::unique_ptr<KAVPPD> model) : model_(std::move(model)) {}
SettingsModel::~SettingsModel() = default;

// `fail` fills `why` when one was given and returns null, so each check ends in one line.
std::unique_ptr<SettingsModel> SettingsModel::Open(const QString& ppdPath, const Pairs& settings, QString* why) {
  auto fail = [why](QString reason) -> std::unique_ptr<SettingsModel> {
    if (why) *why = std::move(reason);
    return nullptr;
  };
  if (ppdPath.isEmpty())
    return fail(Text("JP_PPD_NOT_NAMED", "the print system named no printer description (PPD) for this window"));
  const QByteArray path = ppdPath.toLocal8Bit();
  struct stat st {};
  // The stat check turns away a missing path or a directory before the parser sees it.
  if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
    return fail(Text("JP_PPD_NOT_THERE", "the printer description %1 is not there").arg(ppdPath));
  // Parsed as the panel parses it: orphans and hidden elements kept.
  PPDStream::ClearEndOfDocument();
  // ClearEndOfDocument runs on both sides of the parse, so the stream's end-of-document state
  // neither reaches this parse nor outlasts it.
  auto model = std::make_unique<KAVPPD>(path.toStdString(), KAVPPD::kParseOrphans | KAVPPD::kParseHidden, nullptr);
  PPDStream::ClearEndOfDocument();
  if (!model->IsValidPPD() || !model->GetControls())
    return fail(Text("JP_PPD_NOT_READ", "%1 is not a printer description (PPD) the driver can read").arg(ppdPath));
  // A Japanese queue keeps its job notes in Shift-JIS (the module's own copy
  // of the flag the panel sets for its model).
  const char* language = model->LanguageVersion();
  // The flag is written on every Open, so opening a PPD in another language clears it again.
  orlix::PopupJobNotes().japanese = language && std::strcmp(language, "Japanese") == 0;
  std::unique_ptr<SettingsModel> out(new SettingsModel(std::move(model)));
  // The handed-over settings are applied before the values are recorded. `opened_` therefore holds
  // the state the user starts from, and a key that names no control is passed over.
  for (const auto& [key, value] : settings) out->Set(key, value);
  for (PPDXControl* c : out->model_->GetControls()->All()) {
    if (!c->Keyword() || c->Keyword()[0] != '*') continue;
    const QString key = QString::fromUtf8(c->Keyword() + 1);
    // Several controls can share a keyword; the key is recorded once.
    if (out->opened_.count(key) != 0) continue;
    if (std::optional<QString> now = out->Value(key)) out->opened_[key] = *now;
  }
  return out;
}

// The first control that is not a job note wins, and a job note is used only when the keyword has
// nothing else. With "*Foo" as a job note followed by "*Foo" as an option, the option is returned.
PPDXControl* SettingsModel::ControlFor(const QString& key) const {
  if (key.isEmpty() || !model_ || !model_->GetControls()) return nullptr;
  const std::string keyword = "*" + key.toStdString();
  PPDXControl* note = nullptr;
  for (PPDXControl* c : model_->GetControls()->All()) {
    if (!c->Keyword() || keyword != c->Keyword()) continue;
    if (c->Type() != kCntlJobNote) return c;
    if (!note) note = c;
  }
  return note;
}

bool SettingsModel::Set(const QString& key, const QString& value) const {
  PPDXControl* control = ControlFor(key);
  if (!control) return false;
  control->SetCurrentControlWithCFString(value.toStdString());
  return true;
}

std::optional<QString> SettingsModel::Value(const QString& key) const {
  PPDXControl* control = ControlFor(key);
  if (!control) return std::nullopt;
  return QString::fromStdString(control->CopyCurrentControlValueString().value_or(""));
}

// Suppose the recorded value is "A4". If the model still holds "A4", `given` is returned
// unchanged; if it now holds "Letter", "Letter" is returned. A key with no recorded value returns
// the model's value.
QString SettingsModel::Result(const QString& key, const QString& given) const {
  std::optional<QString> now = Value(key);
  auto opened = opened_.find(key);
  if (!now || (opened != opened_.end() && opened->second == *now)) return given;
  return *now;
}

Pairs SettingsModel::ChangedBeyond(const Pairs& handedOver) const {
  std::set<QString> given;
  for (const auto& [key, value] : handedOver) given.insert(key);
  Pairs out;
  for (PPDXControl* c : model_->GetControls()->All()) {
    if (!c->Keyword() || c->Keyword()[0] != '*') continue;
    const QString key = QString::fromUtf8(c->Keyword() + 1);
    // This skips keys that were handed over and controls that ControlFor would not pick for their
    // keyword. Adding a key to `given` keeps a keyword from being listed twice.
    if (given.count(key) != 0 || ControlFor(key) != c) continue;
    std::optional<QString> now = Value(key);
    auto opened = opened_.find(key);
    if (!now || (opened != opened_.end() && opened->second == *now)) continue;
    given.insert(key);
    out.emplace_back(key, *now);
  }
  return out;
}

}  // namespace orlixjp
