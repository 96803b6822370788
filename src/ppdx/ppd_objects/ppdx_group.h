// Groups and pages of the option hierarchy: plain groups, roll-downs (which
// hold controls), scroll panes (which hold roll-downs) and property pages
// (which hold one scroll pane).
#pragma once

#include <string>

#include "ppdx/ppd_objects/ppdx_controls.h"
#include "ppdx/ppd_objects/ppdx_element.h"
#include "ppdx/ppd_objects/ppdx_groups.h"

class PPDXGroup : public PPDXElement {
 public:
  using PPDXElement::PPDXElement;
  bool Save(Settings& settings, int id) const override;
};

class PPDXRollDown : public PPDXGroup {
 public:
  using PPDXGroup::PPDXGroup;
  bool Save(Settings& settings, int id) const override;
  PPDXControls& Controls() { return controls_; }

 private:
  PPDXControls controls_;  // not owning
};

class PPDXScrollPane : public PPDXGroup {
 public:
  using PPDXGroup::PPDXGroup;
  bool Save(Settings& settings, int id) const override;
  PPDXGroups& RollDowns() { return rollDowns_; }

 private:
  PPDXGroups rollDowns_;  // not owning
};

class PPDXProperty : public PPDXElement {
 public:
  PPDXProperty(const char* keyword, std::string displayName, bool visible, bool showInPrintProp,
               bool showInApp)
      : PPDXElement(keyword, std::move(displayName), visible),
        showInPrintProp_(showInPrintProp),
        showInApp_(showInApp) {}
  PPDXProperty(Settings& settings, int id);
  bool Save(Settings& settings, int id) const override;

  PPDXScrollPane* GetScrollDown() const { return scrollPane_; }
  void SetScrollDown(PPDXScrollPane* pane) { scrollPane_ = pane; }
  bool ShowInPrintProp() const { return showInPrintProp_; }
  bool ShowInApp() const { return showInApp_; }

 private:
  PPDXScrollPane* scrollPane_ = nullptr;  // not owned
  bool showInPrintProp_;
  bool showInApp_;
};

namespace orlix {
// One *%KAVGroupName line, kept while the PPD is parsed.
struct GroupNameRecord {
  std::string keyword;
  std::string displayName;
  bool visible = false;
};
}  // namespace orlix
