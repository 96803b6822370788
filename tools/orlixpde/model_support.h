// Shared parts of the subcommands that work on a parsed option model
// (model, constrained): loading the PPD, -o settings, JSON text.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

class KAVPPD;
class PPDXControl;

namespace orlixpde {

// Parses the PPD at `path` with orphans and hidden elements, and shows the
// whole model (display options 3). Null after a message on stderr (naming
// the path) when the file cannot be read.
std::unique_ptr<KAVPPD> LoadModel(const char* command, const std::string& path);

// The control with the keyword KEY, written with or without its leading
// '*', found exactly; null when there is none.
PPDXControl* FindControlByKey(KAVPPD& ppd, const std::string& key);

// Splits "KEY=VALUE"; false when there is no '=' or the key is empty.
bool SplitSetting(const std::string& text, std::pair<std::string, std::string>* setting);

// When argv[*i] is "-o KEY=VALUE" or "-oKEY=VALUE": steps *i past it,
// appends the setting and returns true, with *error set when it is
// malformed (the caller reports a usage error). False for other arguments.
bool TakeSettingOption(int argc, char** argv, int* i,
                       std::vector<std::pair<std::string, std::string>>* settings, std::string* error);

// Sets each control from its text; false after a message on stderr naming
// the first key that names no control or the first choice a control does
// not offer (with the choices it offers).
bool ApplySettings(const char* command, KAVPPD& ppd,
                   const std::vector<std::pair<std::string, std::string>>& settings);

// Why `value` is no choice of the control ("option 'X' has no choice 'Y';
// its choices are ..."), or empty when it is one. Only popups and Booleans
// have a fixed list of choices.
std::string ChoiceProblem(PPDXControl* control, const std::string& value);

// Whether the PPD's constraints allow each of the settings (popups and
// Booleans) as the model is set now; false after a message on stderr naming
// the first forbidden choice and the current choice it collides with.
bool CheckConstraints(const char* command, KAVPPD& ppd,
                      const std::vector<std::pair<std::string, std::string>>& settings);

// "KEY=VALUE" (keyword without '*') of every control whose value in `ppd`
// differs from its value in `defaults`, a model of the same PPD as parsed;
// secret values are masked.
std::vector<std::string> ChangedChoices(KAVPPD& ppd, KAVPPD& defaults);

// Lists on stderr the choices of `ppd` that differ from the PPD's defaults
// (the model parsed afresh from `ppd_path`), leaving out the keys of
// `settings`: what a panel restored from the last print and would send
// unseen.
void ReportRestoredChoices(const char* command, KAVPPD& ppd, const std::string& ppd_path,
                           const std::vector<std::pair<std::string, std::string>>& settings);

// `text` as a JSON string; bytes that are not UTF-8 are read as Latin-1.
std::string JsonString(const char* text);
std::string JsonString(const std::string& text);
// A number as JSON (integers without decimals).
std::string JsonNumber(double value);

}  // namespace orlixpde
