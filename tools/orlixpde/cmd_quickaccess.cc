// orlixpde quickaccess: the quick-access pane the driver's panel would draw
// for a PPD: its shortcuts with their position numbers and current values,
// the groups and controls the user may choose from, and what the
// administrator's customization hides or locks.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "input_file.h"
#include "model_support.h"
#include "host/memory_host.h"
#include "panel/orlix_features_pde.h"
#include "panel/pde_bundle.h"
#include "panel/pde_data.h"
#include "panel/printer_address_book.h"
#include "panel/scripted_panel_view.h"
#include "panel/ui_panel.h"
#include "ppdx/kav_ppd.h"
#include "subcommand.h"

namespace {

constexpr char kUsage[] =
    "Usage: orlixpde quickaccess PPD [-o KEY=VALUE]... [--json]\n"
    "Show the quick-access pane the driver's panel draws for PPD: the shortcuts\n"
    "in pane order with their position numbers (100 x group + place in the\n"
    "group), kind and value (popup choices the PPD's constraints or the\n"
    "administrator's lock forbid are marked), the groups and controls the user\n"
    "may choose shortcuts from, and the settings the administrator's\n"
    "customization hides or locks. -o sets a control first, as a user would.\n"
    "\n"
    "Options:\n"
    "  -o KEY=VALUE   set the control KEY (with or without the leading '*')\n"
    "  --json         print the pane as JSON\n"
    "  -h, --help     show this help and exit\n"
    "\n"
    "Exit status: 0 the pane was shown, 1 the panel would not appear for this PPD\n"
    "(not served by the driver or without vendor version), 2 usage error or an\n"
    "unreadable PPD.\n";

// Writes the message and a pointer to --help on standard error and returns 2, so callers can
// return its result directly as the exit status for usage errors.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "orlixpde quickaccess: %s\nTry 'orlixpde quickaccess --help'.\n", message.c_str());
  return 2;
}

// Gives the label used both in the text listing and in the JSON "kind" field; a value outside the
// three enumerators falls through to the empty string.
const char* KindName(orlix::QuickAccessKind kind) {
  switch (kind) {
    case orlix::QuickAccessKind::kJobNote: return "job note";
    case orlix::QuickAccessKind::kPopup: return "popup";
    case orlix::QuickAccessKind::kCheckBox: return "check box";
  }
  return "";
}

// A secure job note shows eight asterisks whatever its length, and an unanswered one stays empty,
// so the text is never shown. A popup shows its selected item only when the index is in range:
// selected -1, or 5 with three items, gives the empty string.
std::string ValueText(const orlix::QuickAccessControl& c) {
  switch (c.kind) {
    case orlix::QuickAccessKind::kJobNote: return c.secure ? (c.text.empty() ? "" : "********") : c.text;
    case orlix::QuickAccessKind::kCheckBox: return c.checked ? "on" : "off";
    case orlix::QuickAccessKind::kPopup:
      return c.selected >= 0 && static_cast<std::size_t>(c.selected) < c.items.size()
                 ? c.items[static_cast<std::size_t>(c.selected)]
                 : "";
  }
  return "";
}

// Options may come before or after the PPD. There must be exactly one positional argument, and the
// help flag wins as soon as it is met.
int Run(int argc, char** argv) {
  std::vector<std::pair<std::string, std::string>> options;
  const char* path = nullptr;
  bool json = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string error;
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--json") {
      json = true;
    } else if (orlixpde::TakeSettingOption(argc, argv, &i, &options, &error)) {
      if (!error.empty()) return UsageError(error);
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option " + arg);
    } else if (path == nullptr) {
      path = argv[i];
    } else {
      return UsageError("more than one PPD");
    }
  }
  if (path == nullptr) return UsageError("missing PPD");
  const std::string reason = orlixpde::UnreadableReason(path);
  if (!reason.empty()) {
    std::fprintf(stderr, "orlixpde quickaccess: cannot read '%s': %s\n", path, reason.c_str());
    return 2;
  }

  // A dialog in memory for a queue that uses the PPD; nothing is sent anywhere.
  orlix::MemoryHost host;
  orlix::ScopedCurrentHost installed(host);
  // The in-memory printer only needs a PPD and a name for the panel to treat it as a queue.
  host.printer().SetPPDPath(path);
  host.printer().SetName("quickaccess");
  // An address book with empty records is installed for the panel to use. The factory is reset to
  // nullptr on both exits below.
  orlix::SetPrinterAddressBookFactory(
      [] { return std::make_unique<orlix::MemoryPrinterAddressBook>(std::make_shared<orlix::AddressRecords>()); });
  orlix::ScriptedPanelView view;
  // A null panel means the dialog would not show it for this PPD, which is exit status 1.
  std::unique_ptr<OrlixFeaturesPDE> panel = OrlixFeaturesPDE::initWithCallback(&host, &view);
  if (!panel) {
    std::fprintf(stderr, "orlixpde quickaccess: the panel does not appear for '%s' (not a PPD this driver serves, or "
                         "without vendor version)\n", path);
    orlix::SetPrinterAddressBookFactory(nullptr);
    return 1;
  }
  int status = 0;
  // A refused -o does not stop the pane from being built, but both output branches require status
  // 0. So the command exits 2 with only ApplySettings' diagnostics and prints no pane.
  if (!orlixpde::ApplySettings("quickaccess", *panel->getPPDPtr(), options)) status = 2;
  PDEData& data = *panel->GetPDEDataPtr();
  const orlix::PPDTree& tree = panel->GetUI_PanelPtr()->Tree();
  // Each pane control's tag is an index into tree.shortcuts, which is where its position number is
  // read.
  const orlix::QuickAccessPane pane = orlix::BuildQuickAccessPane(data, tree);
  std::vector<std::string> hidden;
  data.fetchHiddenKeysFromDMTXML(&hidden);

  if (status == 0 && json) {
    std::string out = "{\"ppd\": " + orlixpde::JsonString(path) + ", \"shortcuts\": [";
    for (std::size_t i = 0; i < pane.controls.size(); ++i) {
      const orlix::QuickAccessControl& c = pane.controls[i];
      // The JSON path bounds-checks the tag and reports position 0 when it is out of range; a
      // negative tag cast to size_t becomes huge and also falls back.
      const orlix::PPDTreeShortcutNode* node =
          static_cast<std::size_t>(c.tag) < tree.shortcuts.size() ? &tree.shortcuts[static_cast<std::size_t>(c.tag)] : nullptr;
      // Every element after the first is preceded by ", ", the pattern used for all JSON arrays
      // here.
      out += std::string(i ? ", " : "") + "{\"keyword\": " + orlixpde::JsonString(c.keyword) +
             ", \"name\": " + orlixpde::JsonString(c.display_name) +
             ", \"position\": " + std::to_string(node ? node->position : 0) + ", \"kind\": " +
             orlixpde::JsonString(KindName(c.kind)) + ", \"value\": " + orlixpde::JsonString(ValueText(c)) +
             ", \"enabled\": " + (c.enabled ? "true" : "false") + ", \"locked\": " +
             (data.dmtLocks(c.keyword.c_str()) ? "true" : "false");
      if (c.kind == orlix::QuickAccessKind::kPopup) {
        out += ", \"items\": [";
        for (std::size_t k = 0; k < c.items.size(); ++k)
          out += std::string(k ? ", " : "") + "{\"name\": " + orlixpde::JsonString(c.items[k]) + ", \"enabled\": " +
                 (k < c.item_enabled.size() && c.item_enabled[k] ? "true" : "false") + "}";
        out += "]";
      }
      out += "}";
    }
    out += "], \"groups\": [";
    for (std::size_t g = 0; g < tree.groups.size(); ++g) {
      out += std::string(g ? ", " : "") + "{\"keyword\": " + orlixpde::JsonString(tree.groups[g].keyword) +
             ", \"name\": " + orlixpde::JsonString(tree.groups[g].name) + ", \"controls\": [";
      for (std::size_t k = 0; k < tree.groups[g].controls.size(); ++k) {
        const auto& c = tree.groups[g].controls[k];
        out += std::string(k ? ", " : "") + "{\"keyword\": " + orlixpde::JsonString(c.keyword) + ", \"name\": " +
               orlixpde::JsonString(c.name) + ", \"hidden\": " + (data.dmtHides(c.keyword.c_str()) ? "true" : "false") +
               ", \"locked\": " + (data.dmtLocks(c.keyword.c_str()) ? "true" : "false") + "}";
      }
      out += "]}";
    }
    out += "], \"hidden\": [";
    for (std::size_t k = 0; k < hidden.size(); ++k) out += std::string(k ? ", " : "") + orlixpde::JsonString(hidden[k]);
    out += "]}\n";
    std::fputs(out.c_str(), stdout);
  } else if (status == 0) {
    std::printf("Quick access of %s\n\nShortcuts (pane order):\n", path);
    for (const orlix::QuickAccessControl& c : pane.controls) {
      // Positions print right-aligned in three columns, for example 203 for the third place in
      // group 2.
      const orlix::PPDTreeShortcutNode& node = tree.shortcuts[static_cast<std::size_t>(c.tag)];
      std::printf("  %3d  %-28s %-24s %-9s %s%s%s\n", node.position, c.keyword.c_str(), c.display_name.c_str(),
                  KindName(c.kind), ValueText(c).c_str(), c.enabled ? "" : "  (greyed)",
                  data.dmtLocks(c.keyword.c_str()) ? "  (locked)" : "");
      if (c.kind == orlix::QuickAccessKind::kPopup) {
        std::string forbidden;
        // Only items with an explicit false entry in item_enabled are listed as unavailable. Items
        // beyond its end are left out here, though the JSON marks them disabled.
        for (std::size_t k = 0; k < c.items.size(); ++k)
          if (k < c.item_enabled.size() && !c.item_enabled[k]) forbidden += (forbidden.empty() ? "" : ", ") + c.items[k];
        if (!forbidden.empty()) std::printf("         not available now: %s\n", forbidden.c_str());
      }
    }
    std::printf("\nControls to choose from, by group:\n");
    for (const auto& g : tree.groups) {
      std::printf("  %s (%s)\n", g.name.c_str(), g.keyword.c_str());
      for (const auto& c : g.controls)
        std::printf("    %-28s %s%s%s\n", c.keyword.c_str(), c.name.c_str(),
                    data.dmtHides(c.keyword.c_str()) ? "  (hidden)" : "", data.dmtLocks(c.keyword.c_str()) ? "  (locked)" : "");
    }
    if (!hidden.empty()) {
      std::printf("\nHidden by the administrator:");
      for (const std::string& k : hidden) std::printf(" %s", k.c_str());
      std::printf("\n");
    }
  }
  // The panel is released before the address-book factory is cleared.
  panel.reset();
  orlix::SetPrinterAddressBookFactory(nullptr);
  return status;
}

orlixpde::Registrar reg({"quickaccess", "show the quick-access pane the panel draws for a PPD", Run});

}  // namespace
