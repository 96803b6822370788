// CustomizePaneController: the quick-access pane without its toolkit. It
// turns the shortcut list into the controls the pane draws (kind, label,
// icon, place, value, which choices are greyed), takes the user's actions
// into the option model and filters what is typed into job-note fields. The
// widget layer draws what Controls() describes and reports actions back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "customize/icon_table.h"
#include "customize/job_note_input.h"
#include "customize/pane_layout.h"
#include "customize/quick_access_list.h"

class KAVPPD;
class PPDXControl;

namespace orlix {

enum class PaneControlKind { kJobNote, kPopup, kCheckBox };

// One drawn control of the pane.
struct PaneControl {
  int tag = 0;  // the shortcut's index; its icon's tag is tag + kIconTagOffset
  PaneControlKind kind = PaneControlKind::kJobNote;
  std::string keyword;
  PPDXControl* control = nullptr;  // not owned
  PaneLabel label;                 // field label, or the check box's title
  std::string iconPath;            // relative to the resource folder; "" none
  bool iconEnabled = true;
  PanePoint origin;
  bool enabled = true;
  // Job note.
  bool secure = false;
  int64_t maxLength = 0;
  std::string text;
  // Popup.
  std::vector<std::string> items;
  int selected = -1;
  std::vector<bool> itemEnabled;
  // Check box.
  bool checked = false;
};

inline constexpr int kIconTagOffset = 2000;
// Job notes the server presets fill; any change the user makes empties them.
inline constexpr const char* kServerPresetNotes[] = {"*PresetName", "*PresetType",
                                                     "*PresetTimestampModified"};

class CustomizePaneController {
 public:
  // `model` is not owned and may be null (an empty pane).
  CustomizePaneController(KAVPPD* model, PanelRules rules = {});

  // Reads the icon table from the resource folder.
  void SetResourceFolder(std::string folder);
  const std::string& ResourceFolder() const { return resource_folder_; }
  IconTable& Icons() { return icons_; }
  std::string GetIconPath(const std::string& keyword, const std::string& selection) const {
    return icons_.GetIconPath(keyword, selection);
  }

  // The shortcuts the pane shows, in order (the quick-access tree's list).
  void SetShortcuts(std::vector<QuickAccessEntry> shortcuts) { shortcuts_ = std::move(shortcuts); }
  const std::vector<QuickAccessEntry>& Shortcuts() const { return shortcuts_; }
  // The host's paper is a custom size named `name`; the page-size popup
  // then shows that name.
  void SetCustomPaper(bool custom, std::string name);

  // Rebuilds every control from the shortcut list and the model's values,
  // then applies the constraint state.
  void drawControlsInTree();
  const std::vector<PaneControl>& Controls() const { return controls_; }
  // The drawn control with `tag`, or null.
  const PaneControl* ControlWithTag(int tag) const;
  std::size_t ShortcutCount() const { return shortcuts_.size(); }
  int DocumentHeight() const { return PaneDocumentHeight(shortcuts_.size()); }
  bool ShowsVerticalScroller() const { return PaneShowsVerticalScroller(shortcuts_.size()); }

  // The user's actions (catchActionsHere:). Each answers false when `tag`
  // names no drawn control of that kind.
  bool PopupSelected(int tag, int index);
  bool CheckBoxToggled(int tag, bool on);
  // Editing of a job-note field began with `text` in it (drawStuff:).
  void EditingBegan(int tag, const std::string& text);
  // The field's text changed to `text` (controlTextDidChange:); answers the
  // text the field must show afterwards (a refused character removed, an
  // over-long text put back or cut).
  std::string TextChanged(int tag, const std::string& text);

  // Disables (true) or enables (false) every drawn control.
  void greyoutShortcutControls(bool grey);
  bool Greyed() const { return greyed_; }
  // Applies the popup and check-box constraint state to every drawn control.
  void ApplyConstraintState();
  // Empties the three server-preset job notes.
  void resetJPServerpresetKeys();
  // The model's language version is "Japanese".
  bool isLanguageEncodingNonISOLatin() const;

 private:
  PaneControl* Find(int tag, PaneControlKind kind);
  void checkPopupConstraints();
  void checkCheckBoxConstraints();
  void UpdateIcon(PaneControl& pc, const std::string& selection);

  KAVPPD* model_;
  PanelRules rules_;
  std::string resource_folder_;
  IconTable icons_;
  std::vector<QuickAccessEntry> shortcuts_;
  std::vector<PaneControl> controls_;
  bool custom_paper_ = false;
  std::string custom_paper_name_;
  bool greyed_ = false;
  int edit_tag_ = -1;
  std::string edit_text_;
  JobNoteTextFlags text_flags_;
  int64_t clip_length_ = 0;
};

}  // namespace orlix
