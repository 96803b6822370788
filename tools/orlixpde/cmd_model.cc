// orlixpde model: parse a PPD and print its whole option model.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model_support.h"
#include "ppdx/option_tree.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_custom_page_size_control.h"
#include "ppdx/ppd_objects/controls/ppdx_float_range_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/controls/ppdx_range_control.h"
#include "ppdx/ppd_objects/controls/ppdx_special_option.h"
#include "ppdx/kav_ppd.h"
#include "settings/settings.h"
#include "subcommand.h"

namespace {

using orlixpde::JsonNumber;
using orlixpde::JsonString;

// Prints the option model that KAVPPD builds from a PPD, either as an indented text tree or as one
// JSON line. Run parses its arguments, loads the model, applies the -o settings in order, and can
// replace the model with one rebuilt from its own saved settings before printing. ControlJson and
// PrintControl both draw on KindName, Default and Value, so the two formats show the same kind,
// value and default for a control. PrintText records the scroll panes and roll-downs it prints
// under pages, so its Groups section lists only the rest.
constexpr char kUsage[] =
    "Usage: orlixpde model PPD [-o KEY=VALUE]... [--roundtrip] [--json]\n"
    "Parse the PPD file PPD with its vendor extensions and print the whole option\n"
    "model: property pages, scroll panes, roll-downs and their controls, the other\n"
    "groups and the controls without a group, the shortcuts and the errors.\n"
    "\n"
    "Options:\n"
    "  -o KEY=VALUE  set the control KEY (its keyword, with or without the leading\n"
    "                '*') to VALUE before printing, as a stored setting would;\n"
    "                may be given several times, applied in order\n"
    "  --roundtrip   save the model into a settings container, flatten it to\n"
    "                bytes, read them into a new container and print the model\n"
    "                rebuilt from it without reading the PPD again; for a PPD\n"
    "                without errors the output equals the one without this option\n"
    "  --json        print one JSON object instead of the indented tree:\n"
    "                {\"valid\", \"header\", \"errors\", \"pages\", \"groups\",\n"
    "                 \"controls\", \"shortcuts\"} in model order\n"
    "  -h, --help    show this help and exit\n"
    "  --            end of options (for a PPD whose name starts with '-')\n"
    "\n"
    "Exit status: 0 valid PPD, 1 invalid PPD (the model is printed either way) or,\n"
    "with --roundtrip, a model that could not be saved or rebuilt, 2 usage error,\n"
    "unknown KEY or unreadable PPD.\n";

int UsageError(const char* message, const char* detail) {
  std::fprintf(stderr, "orlixpde model: %s%s\nTry 'orlixpde model --help'.\n", message, detail);
  return 2;
}

// Maps a control type to the kind word used in both outputs. Any type not listed prints as "none".
const char* KindName(CNTL_TYPE type) {
  switch (type) {
    case kCntlJobNote: return "jobnote";
    case kCntlRange: return "range";
    case kCntlFloatRange: return "floatrange";
    case kCntlBoolean: return "boolean";
    case kCntlPopup: return "popup";
    case kCntlSpecialOption: return "special";
    case kCntlCustomPageSize: return "custompagesize";
    default: return "none";
  }
}

// PPDXRollDown is tested before PPDXScrollPane, so an object that is both is reported as a
// rolldown; anything else is a plain group.
const char* GroupKind(PPDXGroup* group) {
  if (dynamic_cast<PPDXRollDown*>(group)) return "rolldown";
  if (dynamic_cast<PPDXScrollPane*>(group)) return "scrollpane";
  return "group";
}

const char* ParentKeyword(const PPDXElement* element) {
  return element->GetParent() ? element->GetParent()->Keyword() : nullptr;
}

// A control without a current value yields an empty string, so the text output shows nothing after
// '='.
std::string Value(PPDXControl* control) {
  std::optional<std::string> value = control->CopyCurrentControlValueString();
  return value ? *value : std::string();
}

// The default in the text form of the value; nullopt when the kind has none.
std::optional<std::string> Default(PPDXControl* control) {
  switch (control->Type()) {
    case kCntlPopup: {
      // A popup without a default keyword has no default at all. That gives null in JSON and no
      // "(default ...)" in the text output.
      const char* d = static_cast<PPDXPopupControl*>(control)->GetDefaultKeyword();
      return d ? std::optional<std::string>(d) : std::nullopt;
    }
    case kCntlBoolean:
      return std::string(static_cast<PPDXBooleanControl*>(control)->DefaultState() ? "True" : "False");
    case kCntlRange:
      return std::to_string(static_cast<PPDXRangeControl*>(control)->DefaultValue());
    case kCntlFloatRange: {
      char text[64];
      // Fixed at three decimals, so a default of 2.5 prints as 2.500, while the JSON min, max and
      // increment go through JsonNumber instead.
      std::snprintf(text, sizeof text, "%.3f",
                    static_cast<double>(static_cast<PPDXFloatRangeControl*>(control)->DefaultValue()));
      return std::string(text);
    }
    case kCntlJobNote:
      return std::string(static_cast<PPDXJobNote*>(control)->GetDefaultNotes());
    default:
      return std::nullopt;
  }
}

// Builds one control's JSON object: the fields common to every kind first, then kind-specific
// ones. Booleans, special options and other kinds get only the common fields.
std::string ControlJson(PPDXControl* c) {
  std::string out = "{\"keyword\": " + JsonString(c->Keyword()) +
                    ", \"name\": " + JsonString(c->DisplayName()) +
                    ", \"kind\": \"" + KindName(c->Type()) + "\"" +
                    ", \"parent\": " + JsonString(ParentKeyword(c)) +
                    ", \"visible\": " + (c->IsVisible() ? "true" : "false") + ", \"flags\": [";
  bool first = true;
  // flags is always written as an array, even when empty. first tracks whether a separator is
  // needed and is reset before the items loop reuses it.
  for (const std::string& flag : c->ControlFlags()) {
    out += (first ? "" : ", ") + JsonString(flag);
    first = false;
  }
  std::optional<std::string> def = Default(c);
  out += "], \"value\": " + JsonString(Value(c)) +
         ", \"default\": " + (def ? JsonString(*def) : std::string("null"));
  switch (c->Type()) {
    case kCntlPopup: {
      auto* p = static_cast<PPDXPopupControl*>(c);
      out += ", \"items\": [";
      first = true;
      for (const auto& item : p->Items()) {
        out += std::string(first ? "" : ", ") + "{\"keyword\": " + JsonString(std::string(item->keyword())) +
               ", \"name\": " + JsonString(item->displayName()) + "}";
        first = false;
      }
      out += std::string("], \"multiple\": ") + (p->CanSelectMultipleItems() ? "true" : "false");
      break;
    }
    case kCntlRange: {
      auto* r = static_cast<PPDXRangeControl*>(c);
      out += ", \"min\": " + std::to_string(r->MinVal()) + ", \"max\": " +
             std::to_string(r->MaxVal()) + ", \"increment\": " + std::to_string(r->Increment());
      break;
    }
    case kCntlFloatRange: {
      auto* r = static_cast<PPDXFloatRangeControl*>(c);
      out += ", \"min\": " + JsonNumber(r->MinVal()) + ", \"max\": " + JsonNumber(r->MaxVal()) +
             ", \"increment\": " + JsonNumber(r->Increment());
      break;
    }
    case kCntlJobNote: {
      auto* n = static_cast<PPDXJobNote*>(c);
      out += ", \"maxlength\": " + std::to_string(n->MaxLength()) +
             ", \"minlength\": " + std::to_string(n->MinLength()) +
             ", \"jnflags\": " + std::to_string(n->Flags());
      break;
    }
    case kCntlCustomPageSize: {
      auto* s = static_cast<PPDXCustomPageSizeControl*>(c);
      out += ", \"minwidth\": " + JsonNumber(s->MinWidth()) + ", \"maxwidth\": " +
             JsonNumber(s->MaxWidth()) + ", \"minheight\": " + JsonNumber(s->MinHeight()) +
             ", \"maxheight\": " + JsonNumber(s->MaxHeight());
      break;
    }
    default:
      break;
  }
  return out + "}";
}

// Writes the whole model as a single JSON line in model order. Unlike the text output, which lists
// only orphans separately, controls here holds everything GetControls returns.
void PrintJson(KAVPPD& ppd) {
  std::string out = std::string("{\"valid\": ") + (ppd.IsValidPPD() ? "true" : "false");
  out += ", \"header\": {\"FormatVersion\": " + JsonString(ppd.FormatVersion()) +
         ", \"FileVersion\": " + JsonString(ppd.FileVersion()) +
         ", \"PCFileName\": " + JsonString(ppd.PCFileName()) +
         ", \"LanguageVersion\": " + JsonString(ppd.LanguageVersion()) +
         ", \"LanguageEncoding\": " + JsonString(ppd.LanguageEncoding()) +
         ", \"ModelName\": " + JsonString(ppd.ModelName()) +
         ", \"VXVersion\": " + JsonString(ppd.VXVersion()) +
         ", \"VXFileVersion\": " + JsonString(ppd.VXFileVersion()) + "}";
  out += ", \"errors\": [";
  bool first = true;
  // FirstError starts the walk over the error list, and NextError continues it until it returns
  // null.
  for (PPDXErrorObj* e = FirstError(ppd.GetErrors()); e; e = NextError(ppd.GetErrors())) {
    const char* name = orlix::PPDErrorName(e->Code());
    out += std::string(first ? "" : ", ") + "{\"code\": " + std::to_string(e->Code()) +
           ", \"name\": " + JsonString(name ? name : "") +
           ", \"keyword\": " + JsonString(e->Keyword().c_str()) +
           ", \"fatal\": " + (e->IsFatal() ? "true" : "false") + "}";
    first = false;
  }
  out += "], \"pages\": [";
  first = true;
  for (PPDXProperty* page : ppd.GetProperties()->All()) {
    out += std::string(first ? "" : ", ") + "{\"keyword\": " + JsonString(page->Keyword()) +
           ", \"name\": " + JsonString(page->DisplayName()) +
           ", \"visible\": " + (page->IsVisible() ? "true" : "false") + ", \"scrollpane\": " +
           JsonString(page->GetScrollDown() ? page->GetScrollDown()->Keyword() : nullptr) + "}";
    first = false;
  }
  out += "], \"groups\": [";
  first = true;
  for (PPDXGroup* group : ppd.GetGroups()->All()) {
    out += std::string(first ? "" : ", ") + "{\"keyword\": " + JsonString(group->Keyword()) +
           ", \"name\": " + JsonString(group->DisplayName()) + ", \"kind\": \"" +
           GroupKind(group) + "\", \"parent\": " + JsonString(ParentKeyword(group)) +
           ", \"visible\": " + (group->IsVisible() ? "true" : "false") + "}";
    first = false;
  }
  out += "], \"controls\": [";
  first = true;
  for (PPDXControl* c : ppd.GetControls()->All()) {
    out += (first ? "" : ", ") + ControlJson(c);
    first = false;
  }
  out += "], \"shortcuts\": [";
  first = true;
  for (PPDXControl* c : ppd.GetShortcuts()->All()) {
    out += (first ? "" : ", ") + JsonString(c->Keyword());
    first = false;
  }
  out += "]}\n";
  std::fputs(out.c_str(), stdout);
}

// Only visibility is marked; an empty result adds nothing after the label.
std::string Marks(const PPDXElement* e) {
  std::string marks;
  if (!e->IsVisible()) marks += " [hidden]";
  return marks;
}

// A label as people read it: the model keeps the blank a group's name gets
// appended; the text output does not show it (--json keeps it).
std::string Label(std::string text) {
  // find_last_not_of returns npos for an all-blank or empty text, and npos + 1 wraps to 0, so the
  // whole text is erased; "Paper " becomes "Paper".
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void PrintControl(PPDXControl* c, int indent) {
  std::optional<std::string> def = Default(c);
  // %*s with an empty string pads by indent spaces, so roll-down controls sit at 8, group controls
  // at 4 and orphans at 2. A null keyword prints as empty.
  std::printf("%*s%s %s \"%s\" = %s", indent, "", KindName(c->Type()), c->Keyword() ? c->Keyword() : "",
              Label(c->DisplayName()).c_str(), Value(c).c_str());
  if (def) std::printf(" (default %s)", def->c_str());
  std::printf("%s\n", Marks(c).c_str());
}

void PrintText(KAVPPD& ppd) {
  std::printf("%s (%s): %s\n", ppd.ModelName() ? ppd.ModelName() : "(no model name)",
              ppd.PCFileName() ? ppd.PCFileName() : "no PC file name",
              ppd.IsValidPPD() ? "valid" : "invalid");
  // Panes and roll-downs printed under a page are recorded here so the Groups section does not
  // print them a second time.
  std::vector<const PPDXElement*> shown;
  std::printf("Pages:\n");
  for (PPDXProperty* page : ppd.GetProperties()->All()) {
    std::printf("  page %s \"%s\"%s\n", page->Keyword(), Label(page->DisplayName()).c_str(), Marks(page).c_str());
    PPDXScrollPane* pane = page->GetScrollDown();
    if (!pane) continue;
    shown.push_back(pane);
    std::printf("    scroll pane %s \"%s\"%s\n", pane->Keyword(), Label(pane->DisplayName()).c_str(),
                Marks(pane).c_str());
    for (PPDXGroup* g : pane->RollDowns().All()) {
      // Entries of RollDowns() are cast to PPDXRollDown to reach their controls.
      auto* roll = static_cast<PPDXRollDown*>(g);
      shown.push_back(roll);
      std::printf("      roll-down %s \"%s\"%s\n", roll->Keyword(), Label(roll->DisplayName()).c_str(),
                  Marks(roll).c_str());
      for (PPDXControl* c : roll->Controls().All()) PrintControl(c, 8);
    }
  }
  std::printf("Groups:\n");
  for (PPDXGroup* g : ppd.GetGroups()->All()) {
    bool inTree = false;
    // A linear scan over shown that matches a group only by identity, not by keyword.
    for (const PPDXElement* e : shown) inTree |= e == g;
    if (inTree) continue;
    std::printf("  %s %s \"%s\"%s%s\n", GroupKind(g), g->Keyword(), Label(g->DisplayName()).c_str(),
                g->IsOrphan() ? " [orphan]" : "", Marks(g).c_str());
    // Only roll-downs list their controls here; a scroll pane or plain group outside the page tree
    // prints its own line alone.
    if (auto* roll = dynamic_cast<PPDXRollDown*>(g))
      for (PPDXControl* c : roll->Controls().All()) PrintControl(c, 4);
  }
  std::printf("Orphans:\n");
  // Only controls flagged as orphans are listed here.
  for (PPDXControl* c : ppd.GetControls()->All())
    if (c->IsOrphan()) PrintControl(c, 2);
  std::printf("Shortcuts:");
  for (PPDXControl* c : ppd.GetShortcuts()->All()) std::printf(" %s", c->Keyword());
  std::printf("\nErrors:\n");
  for (PPDXErrorObj* e = FirstError(ppd.GetErrors()); e; e = NextError(ppd.GetErrors())) {
    const char* name = orlix::PPDErrorName(e->Code());
    // An error code without a name prints an empty name here.
    std::printf("  error %d %s keyword=%s %s\n", e->Code(), name ? name : "", e->Keyword().c_str(),
                e->IsFatal() ? "fatal" : "nonfatal");
  }
}

// Save, flatten, unflatten and rebuild `parsed`; null after a message on
// stderr naming the step that failed.
std::unique_ptr<KAVPPD> RoundTrip(KAVPPD& parsed, const char* path) {
  // Each step reports its status in a different way. Save leaves it in saved.LastError(),
  // GetSettingsHandle returns it, and the reading container exposes it through LastError() once
  // Valid() fails. The rebuilt model comes from the settings alone, without the file, and is kept
  // only if it reports itself as a valid PPD.
  Settings saved;
  if (!parsed.Save(saved)) {
    std::fprintf(stderr, "orlixpde model: cannot save the model of '%s' (status %d)\n", path,
                 saved.LastError());
    return nullptr;
  }
  orlix::SettingsHandle bytes;
  if (int status = saved.GetSettingsHandle(bytes); status != orlix::kSettingsOk) {
    std::fprintf(stderr, "orlixpde model: cannot flatten the saved model (status %d)\n", status);
    return nullptr;
  }
  Settings read(&bytes);
  if (!read.Valid()) {
    std::fprintf(stderr, "orlixpde model: cannot read the flattened model (status %d)\n",
                 read.LastError());
    return nullptr;
  }
  auto rebuilt = std::make_unique<KAVPPD>(read, nullptr, nullptr);
  if (!rebuilt->IsValidPPD()) {
    std::fprintf(stderr, "orlixpde model: cannot rebuild the model from its saved settings\n");
    return nullptr;
  }
  return rebuilt;
}

int Run(int argc, char** argv) {
  const char* path = nullptr;
  std::vector<std::pair<std::string, std::string>> settings;
  bool json = false;
  bool roundTrip = false;
  bool optionsDone = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (optionsDone || arg[0] != '-' || arg[1] == '\0') {
      if (path) return UsageError("more than one PPD given: ", arg);
      path = arg;
      continue;
    }
    std::string error;
    if (!std::strcmp(arg, "--")) {
      optionsDone = true;
    } else if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!std::strcmp(arg, "--json")) {
      json = true;
    } else if (!std::strcmp(arg, "--roundtrip")) {
      roundTrip = true;
    } else if (orlixpde::TakeSettingOption(argc, argv, &i, &settings, &error)) {
      if (!error.empty()) return UsageError(error.c_str(), "");
    } else {
      return UsageError("unknown option ", arg);
    }
  }
  if (!path) return UsageError("missing PPD file", "");
  std::unique_ptr<KAVPPD> ppd = orlixpde::LoadModel("model", path);
  if (!ppd) return 2;
  if (!orlixpde::ApplySettings("model", *ppd, settings)) return 2;
  // Validity is taken from the parsed model before any round trip, so the exit status judges the
  // PPD itself. A failed round trip returns 1 before anything is printed.
  const bool valid = ppd->IsValidPPD();
  if (roundTrip) {
    std::unique_ptr<KAVPPD> rebuilt = RoundTrip(*ppd, path);
    if (!rebuilt) return 1;
    // The parsed model is destroyed here, and everything printed afterwards comes from the rebuilt
    // one.
    ppd = std::move(rebuilt);
  }
  if (json)
    PrintJson(*ppd);
  else
    PrintText(*ppd);
  return valid ? 0 : 1;
}

orlixpde::Registrar reg({"model", "print the option model of a PPD", Run});

}  // namespace
