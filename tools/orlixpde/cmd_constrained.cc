// orlixpde constrained: would a choice collide with the PPD's constraints?
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "model_support.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/ppdx_control.h"
#include "ppdx/kav_ppd.h"
#include "subcommand.h"

namespace {

// Answers whether one option choice would be blocked by the PPD's constraints once the given
// settings are in place. Run collects positional arguments and -o settings, loads the model, and
// applies the settings in order. It then finds the control for KEY and checks that CHOICE is one
// the control offers before asking KAVPPD::IsKVConstrained. Every failure along the way exits 2,
// so exit 0 always comes with one of the two answers.
constexpr char kUsage[] =
    "Usage: orlixpde constrained PPD [-o KEY=VALUE]... KEY CHOICE\n"
    "Parse the PPD file PPD, apply the -o settings, and tell whether choosing\n"
    "CHOICE for the option KEY collides with the PPD's constraints: prints\n"
    "'constrained' or 'allowed'.\n"
    "\n"
    "KEY is an option keyword with or without its leading '*'; CHOICE must be\n"
    "one of its choices (a popup's option keywords, True or False for a boolean).\n"
    "\n"
    "Options:\n"
    "  -o KEY=VALUE  set the control KEY to VALUE first; may be given several times\n"
    "  -h, --help    show this help and exit\n"
    "  --            end of options\n"
    "\n"
    "Exit status: 0 for both answers, 2 usage error, unknown option or choice,\n"
    "or unreadable PPD.\n";

int UsageError(const char* message, const char* detail) {
  std::fprintf(stderr, "orlixpde constrained: %s%s\nTry 'orlixpde constrained --help'.\n", message,
               detail);
  return 2;
}

// Only boolean and popup controls can pass. A boolean accepts exactly "True" or "False", case
// included, and a popup accepts any item keyword matched exactly. Every other kind returns false,
// so the caller rejects the choice.
bool OffersChoice(PPDXControl* control, const std::string& choice) {
  if (control->Type() == kCntlBoolean) return choice == "True" || choice == "False";
  if (control->Type() != kCntlPopup) return false;
  for (const auto& item : static_cast<PPDXPopupControl*>(control)->Items())
    if (item->keyword() == choice) return true;
  return false;
}

int Run(int argc, char** argv) {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> settings;
  bool optionsDone = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // Positional arguments, a bare "-" included, are kept in order; the count of exactly three is
    // checked only after the loop.
    if (optionsDone || arg[0] != '-' || arg[1] == '\0') {
      positional.emplace_back(arg);
      continue;
    }
    std::string error;
    if (!std::strcmp(arg, "--")) {
      optionsDone = true;
    } else if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (orlixpde::TakeSettingOption(argc, argv, &i, &settings, &error)) {
      if (!error.empty()) return UsageError(error.c_str(), "");
    } else {
      return UsageError("unknown option ", arg);
    }
  }
  if (positional.size() != 3) return UsageError("expected PPD KEY CHOICE", "");
  const std::string& key = positional[1];
  const std::string& choice = positional[2];
  std::unique_ptr<KAVPPD> ppd = orlixpde::LoadModel("constrained", positional[0]);
  if (!ppd) return 2;
  // Settings go in before the lookup, so the answer reflects the constraints as they stand after
  // them.
  if (!orlixpde::ApplySettings("constrained", *ppd, settings)) return 2;
  PPDXControl* control = orlixpde::FindControlByKey(*ppd, key);
  if (!control) {
    std::fprintf(stderr, "orlixpde constrained: the PPD has no option '%s'\n", key.c_str());
    return 2;
  }
  if (!OffersChoice(control, choice)) {
    std::fprintf(stderr, "orlixpde constrained: option '%s' has no choice '%s'\n", key.c_str(),
                 choice.c_str());
    return 2;
  }
  // The control's own keyword is passed rather than the typed KEY, which may carry a leading '*'.
  std::puts(ppd->IsKVConstrained(control->Keyword(), choice.c_str()) ? "constrained" : "allowed");
  return 0;
}

orlixpde::Registrar reg({"constrained", "tell whether an option choice is constrained", Run});

}  // namespace
