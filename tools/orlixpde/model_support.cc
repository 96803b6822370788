/*
 * Loads a PPD file into a KAVPPD model and carries command-line choices into it. LoadModel first
 * checks that the path is readable and begins like a PPD, then builds the model; ApplySettings
 * finds each KEY, with or without '*', through FindControlByKey, refuses values ChoiceProblem
 * rejects and sets the rest. CheckConstraints reads the controls' current values and reports the
 * first one the PPD's constraints forbid, naming a conflicting current choice when
 * ConflictingChoice finds one. ReportRestoredChoices loads the same file a second time as a
 * reference and lists choices that differ from it and were not given on the command line.
 * JsonString and JsonNumber format values for JSON output.
 */
#include "model_support.h"

#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "constraints/ui_constraints.h"
#include "ppdx/model_options.h"
#include "ppdx/model_secrets.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "ppdx/text_converter.h"
#include "ppdx/kav_ppd.h"

namespace orlixpde {

std::unique_ptr<KAVPPD> LoadModel(const char* command, const std::string& path) {
  std::string reason = UnreadableReason(path.c_str());
  // Each failure is printed here with the path, so callers only check for null.
  if (!reason.empty()) {
    std::fprintf(stderr, "orlixpde %s: cannot read '%s': %s\n", command, path.c_str(),
                 reason.c_str());
    return nullptr;
  }
  // A PDF or an empty file: say so instead of a model of nothing.
  reason = NotAPPDReason(path.c_str());
  if (!reason.empty()) {
    std::fprintf(stderr, "orlixpde %s: '%s': %s\n", command, path.c_str(), reason.c_str());
    return nullptr;
  }
  PPDStream::ClearEndOfDocument();
  KAVPPD::Options(3);
  return std::make_unique<KAVPPD>(path, 3u, nullptr);
}

PPDXControl* FindControlByKey(KAVPPD& ppd, const std::string& key) {
  if (key.empty() || !ppd.GetControls()) return nullptr;
  // "Duplex" and "*Duplex" both look up "*Duplex"; an empty key was turned away above, so key[0]
  // exists.
  std::string keyword = key[0] == '*' ? key : "*" + key;
  return ppd.GetControls()->Find(keyword.c_str(), nullptr, true);
}

bool SplitSetting(const std::string& text, std::pair<std::string, std::string>* setting) {
  size_t eq = text.find('=');
  // The first '=' splits: "K=a=b" gives K and "a=b", "K=" gives an empty value, and "=x" is
  // refused for its empty key.
  if (eq == std::string::npos || eq == 0) return false;
  *setting = {text.substr(0, eq), text.substr(eq + 1)};
  return true;
}

bool TakeSettingOption(int argc, char** argv, int* i,
                       std::vector<std::pair<std::string, std::string>>* settings, std::string* error) {
  const char* arg = argv[*i];
  // Any argument starting with -o is claimed: "-oK=V" carries the setting itself, a bare "-o"
  // takes the next argument.
  if (std::strncmp(arg, "-o", 2) != 0) return false;
  // Cleared first so a stale message is not read as this option's error; a true return with a
  // non-empty error means the option was malformed.
  error->clear();
  std::string text;
  if (arg[2] != '\0') {
    text = arg + 2;
  } else if (*i + 1 < argc) {
    text = argv[++*i];
  } else {
    *error = "option '-o' needs KEY=VALUE";
    return true;
  }
  std::pair<std::string, std::string> setting;
  if (!SplitSetting(text, &setting)) {
    *error = "expected KEY=VALUE, got " + text;
    return true;
  }
  settings->push_back(std::move(setting));
  return true;
}

bool ApplySettings(const char* command, KAVPPD& ppd,
                   const std::vector<std::pair<std::string, std::string>>& settings) {
  for (const auto& [key, value] : settings) {
    PPDXControl* control = FindControlByKey(ppd, key);
    if (!control) {
      std::fprintf(stderr, "orlixpde %s: the PPD has no option '%s'\n", command, key.c_str());
      // Stops at the first bad entry; the entries before it stay applied to the model.
      return false;
    }
    if (const std::string problem = ChoiceProblem(control, value); !problem.empty()) {
      std::fprintf(stderr, "orlixpde %s: %s\n", command, problem.c_str());
      return false;
    }
    control->SetCurrentControlWithCFString(value);
  }
  return true;
}

std::string ChoiceProblem(PPDXControl* control, const std::string& value) {
  const char* keyword = control->Keyword() ? control->Keyword() : "";
  const std::string name = keyword[0] == '*' ? keyword + 1 : keyword;
  std::vector<std::string> choices;
  if (control->Type() == kCntlBoolean) {
    // Boolean values match case-insensitively, so "true" and "FALSE" both pass.
    if (strcasecmp(value.c_str(), "True") == 0 || strcasecmp(value.c_str(), "False") == 0) return "";
    choices = {"True", "False"};
  } else if (control->Type() == kCntlPopup) {
    auto* popup = static_cast<PPDXPopupControl*>(control);
    // A server colour list takes names the server adds later; a multiple
    // choice takes a list.
    if (popup->IsServerColourOption() || popup->CanSelectMultipleItems()) return "";
    for (const auto& item : popup->Items()) {
      // Popup choices must match an item keyword exactly, case included.
      if (item->keyword() == value) return "";
      choices.emplace_back(item->keyword());
    }
  } else {
    return "";
  }
  std::string text = "option '" + name + "' has no choice '" + value + "'; its choices are";
  // Choices are joined as " A, B, C"; with no items the message ends at "are".
  for (std::size_t i = 0; i < choices.size(); ++i) text += (i == 0 ? " " : ", ") + choices[i];
  return text;
}

namespace {

std::string WithoutStar(const char* keyword) {
  if (keyword == nullptr) return "";
  return keyword[0] == '*' ? keyword + 1 : keyword;
}

// The current choice that a constraint line pairs with key=value, as
// "KEY=CHOICE"; empty when no single line names one.
std::string ConflictingChoice(UIConstraints& store, const char* key, const char* value) {
  const CStringSoup& strings = store.GetConstraintStrings();
  const long k = strings.Find(key);
  const long v = strings.Find(value);
  // A key or value absent from the constraint strings can appear in no constraint line.
  if (k < 0 || v < 0) return "";
  const ConstraintForest& forest = store.GetConstraintForest();
  auto name = [&](const KVPair& pair) {
    return WithoutStar(strings.Find(pair.first)) + "=" + (strings.Find(pair.second) ? strings.Find(pair.second) : "");
  };
  for (const KVPair& current : store.GetCurrentSettings()) {
    // Other choices of the same key are not counted as conflicts with it.
    if (current.first == k) continue;
    // Both directions are checked: the lines active for key=value, then the lines active for the
    // current choice; the first current choice either one contains is returned.
    const ItemConstraintList* forward = forest.FindActive(k, v);
    if (forward != nullptr && forward->Contains(current)) return name(current);
    const ItemConstraintList* backward = forest.FindActive(current.first, current.second);
    if (backward != nullptr && backward->Contains({k, v})) return name(current);
  }
  return "";
}

}  // namespace

bool CheckConstraints(const char* command, KAVPPD& ppd,
                      const std::vector<std::pair<std::string, std::string>>& settings) {
  for (const auto& [key, value] : settings) {
    PPDXControl* control = FindControlByKey(ppd, key);
    // Unknown keys and controls other than popup and boolean are skipped.
    if (control == nullptr || (control->Type() != kCntlPopup && control->Type() != kCntlBoolean)) continue;
    // The value the model holds after the choice was set is checked, not the command-line text.
    const std::optional<std::string> chosen = control->CopyCurrentControlValueString();
    if (!chosen || !ppd.IsKVConstrained(control->Keyword(), chosen->c_str())) continue;
    const std::string other =
        ppd.GetUIConstraints() ? ConflictingChoice(*ppd.GetUIConstraints(), control->Keyword(), chosen->c_str()) : "";
    std::fprintf(stderr, "orlixpde %s: the PPD's constraints forbid %s=%s together with %s\n", command,
                 WithoutStar(control->Keyword()).c_str(), chosen->c_str(),
                 other.empty() ? "the other choices of this print" : other.c_str());
    return false;
  }
  return true;
}

std::vector<std::string> ChangedChoices(KAVPPD& ppd, KAVPPD& defaults) {
  std::vector<std::string> changed;
  if (!ppd.GetControls() || !defaults.GetControls()) return changed;
  for (PPDXControl* control : ppd.GetControls()->All()) {
    const char* keyword = control->Keyword();
    // Installable options and controls without a keyword are left out; controls missing from the
    // reference model are skipped below.
    if (keyword == nullptr || *keyword == '\0' || control->IsInstallableOption()) continue;
    PPDXControl* fresh = defaults.GetControls()->Find(keyword, nullptr, true);
    if (fresh == nullptr) continue;
    const std::optional<std::string> value = control->CopyCurrentControlValueString();
    const std::optional<std::string> default_value = fresh->CopyCurrentControlValueString();
    // A missing value compares as empty text, so null against "" is no change.
    if (value.value_or("") == default_value.value_or("")) continue;
    // Values of secret controls are masked before they are listed.
    const std::string shown = orlix::IsSecretControl(control) ? orlix::MaskedSecretOf(value.value_or(""))
                                                              : value.value_or("");
    changed.push_back(WithoutStar(keyword) + "=" + shown);
  }
  return changed;
}

std::string JsonString(const std::string& text) {
  std::string bytes = text;
  // Text that is not valid UTF-8 is read as ISO Latin-1 and converted, so byte 0xE9 becomes C3 A9.
  if (!orlix::IsValidUTF8(bytes))
    orlix::ConvertBytes(text, kPPDEncodingISOLatin1, kPPDEncodingUTF8, &bytes);
  std::string out = "\"";
  for (unsigned char c : bytes) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Only bytes below 0x20 are escaped here; DEL and bytes from 0x80 up go out as they are.
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string JsonString(const char* text) {
  return text ? JsonString(std::string(text)) : std::string("null");
}

std::string JsonNumber(double value) {
  // JSON has no NaN or infinity, so those become null.
  if (!std::isfinite(value)) return "null";
  char text[64];
  // %.9g prints 0.1 as 0.1 and 1e20 as 1e+20.
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

void ReportRestoredChoices(const char* command, KAVPPD& ppd, const std::string& ppd_path,
                           const std::vector<std::pair<std::string, std::string>>& settings) {
  // The reference is a second load of the same file; if it fails, LoadModel has printed why and
  // nothing more is reported.
  std::unique_ptr<KAVPPD> defaults = LoadModel(command, ppd_path);
  if (!defaults) return;
  std::string list;
  for (const std::string& choice : ChangedChoices(ppd, *defaults)) {
    const std::string key = choice.substr(0, choice.find('='));
    bool replaced = false;
    for (const auto& setting : settings)
      replaced = replaced || (setting.first[0] == '*' ? setting.first.substr(1) : setting.first) == key;
    if (!replaced) list += "\n  " + choice;
  }
  // Nothing is printed when every changed choice was given on the command line.
  if (!list.empty())
    std::fprintf(stderr, "orlixpde %s: restored from the last print (--defaults starts from the PPD's defaults):%s\n",
                 command, list.c_str());
}

}  // namespace orlixpde
