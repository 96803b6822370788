// UI_Panel: the bridge between the option model and the full job
// properties. It builds the quick-access tree, turns the current settings
// into the key/value list the JP module edits and applies what comes back,
// resets the controls, reads the host's page size and keeps the job notes
// that carry server colour settings and presets.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "panel/jp_session.h"
#include "panel/ppd_tree.h"
#include "serverdata/jp_panel_link.h"
#include "serverdata/sdm_records.h"
#include "serverdata/shared_memory_list.h"

class BonjourModuleController;
class KAVPPD;
class PDEData;
class PPDXJobNote;

namespace orlix {
class CustomizePaneController;
class PanelView;
struct PanelRules;
struct QuickAccessPane;
}  // namespace orlix

class UI_Panel {
 public:
  // Builds the tree, reads the host's page size and fills the session
  // fields from the data object (not owned; null makes an inert panel).
  explicit UI_Panel(PDEData* data, orlix::PanelView* view = nullptr);
  virtual ~UI_Panel();
  UI_Panel(const UI_Panel&) = delete;
  UI_Panel& operator=(const UI_Panel&) = delete;

  // This panel's quick-access tree: each panel has its own, so two panels
  // alive at once (two print dialogs) never show or store each other's.
  orlix::PPDTree& Tree() { return tree_; }
  const orlix::PPDTree& Tree() const { return tree_; }
  // The UI_Panel created last and not yet destroyed, or null.
  static UI_Panel* Current();

  void PopulatePPDTreeStructure();

  // The settings list the JP module edits (keys without "*", wide text).
  orlix::SdmListPtr GetDefaultSettings();
  // Applies a list the JP module returned.
  void SetUpdatedSettings(const SDMKeyValueList* list);
  // Watermarks to and from the session fields.
  void GetWatermarks(orlix::JPSessionFields& fields);
  void UpdateWatermarks(const orlix::JPSessionFields& fields);

  // Opens the full job properties: action 1 normally, 4 for a missing usable
  // address. Returns when the window closed and its result was applied.
  void LaunchJobProperties(int action);
  void OnJPReturn();

  bool GetOSPageSize();
  void ResetControlsToDefault();
  void makeJobNotesForSpecialControls();
  // Fills the address dialog from the remembered address.
  void Show();
  // Redraws the quick-access pane from the tree's shortcuts.
  void DrawUserPane();
  // The customize pane: the quick-access pane's state and the user's actions
  // on it.
  orlix::CustomizePaneController& customizePane() { return *pane_; }
  // Hands the view the pane as it stands (after an action on it).
  void ShowUserPane();
  orlix::PPDTreeShortcutNode* GetShortcutFromKeyword(const std::string& keyword);

  void setsBonjourModuleController(BonjourModuleController* controller) {
    if (controller) address_dialog_ = controller;
  }
  BonjourModuleController* GetsBonjourModuleController() const { return address_dialog_; }
  void setView(orlix::PanelView* view) { view_ = view; }
  orlix::PanelView* view() const { return view_; }

  PDEData* data() const { return data_; }
  // The panel's side of the block: what the last fill wrote.
  orlix::JPSessionFields& fields() { return fields_; }
  // The shared settings block of this panel's conversations; published for
  // the JP conversation while the panel is the current one.
  SharedMemoryList* sharedBlock() const { return block_.get(); }
  const std::string& customPageSizeText() const { return custom_page_size_text_; }
  const std::string& serverLanguageCode() const { return fields_.serverLanguageCode; }

  // The invalid-address alert.
  void ShowInvalidAddressAlert();
  // The JP module could not be loaded: where it was looked for.
  void ShowJPModuleMissingAlert();
  // What Continue in the two-way error alert does: two-way off in the
  // address dialog and in the remembered entry (with an empty address).
  void TurnTwoWayOff();

  // Makes sure a job note `keyword` exists (created in group "NPVXNotes",
  // empty, UTF-8, at most 700 characters) and answers it.
  PPDXJobNote* EnsureJobNote(const char* keyword);

 private:
  PDEData* data_;
  orlix::PanelView* view_;
  BonjourModuleController* address_dialog_ = nullptr;
  std::string custom_page_size_text_;
  std::string host_page_size_name_;
  // Fills the block with the fields and `settings` (result "-1").
  void FillSharedBlock(const SDMKeyValueList* settings);
  // Runs one conversation on the block: the JP module's, or the stand-in.
  void RunConversation(const SDMKeyValueList& settings);
  void PublishSharedBlock();

  orlix::JPSessionFields fields_;
  orlix::PPDTree tree_;
  std::unique_ptr<orlix::CustomizePaneController> pane_;
  std::unique_ptr<SharedMemoryList> block_;  // zero-filled, owned
  orlix::JPPanelLink link_;                  // publishes block_
};

namespace orlix {

// The server language code sent to the queue and the JP module.
using LanguageCodeProvider = std::function<std::string()>;
void SetServerLanguageCodeProvider(LanguageCodeProvider provider);
std::string CurrentServerLanguageCode();

// The customization's questions of the data object (not copied; it must
// outlive the rules).
PanelRules PanelRulesOf(PDEData& data);
// Gives the controller the tree's shortcuts and the host's custom paper, and
// draws its controls.
void ShowShortcuts(CustomizePaneController& controller, const PPDTree& tree);
// The controller's controls as the view draws them.
QuickAccessPane QuickAccessPaneFrom(const CustomizePaneController& controller);
// The quick-access pane as the view would draw it, from the tree and the model.
QuickAccessPane BuildQuickAccessPane(PDEData& data, const PPDTree& tree);

}  // namespace orlix
