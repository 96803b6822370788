/*
 * Renders an option model as line-based text. The output has a header line, one line per page,
 * group and control, a shortcuts line, one line per recorded error, and a final valid or invalid
 * line. Display options are set to 3 for the whole dump, so iteration includes hidden and orphaned
 * elements, and the previous value comes back on return. Null strings print as "(null)" so every
 * field keeps its place. AppendControl writes the fields every control has, then the fields of its
 * concrete type, picked by the type code.
 */
#include "ppdx/model_snapshot.h"

#include <cstdio>

#include "ppdx/kav_ppd.h"
#include "ppdx/model_options.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_custom_page_size_control.h"
#include "ppdx/ppd_objects/controls/ppdx_float_range_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/controls/ppdx_range_control.h"
#include "ppdx/ppd_objects/controls/ppdx_special_option.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "ppdx/ppd_objects/ppdx_group.h"
#include "ppdx/ppd_objects/ppdx_groups.h"
#include "ppdx/ppd_objects/ppdx_shortcuts.h"
#include "ppdx/ppdx_errors.h"

namespace orlix {
namespace {

// Appending a null char* to std::string is undefined, so nulls become a visible placeholder.
const char* Text(const char* text) { return text ? text : "(null)"; }

std::string Number(double value) {
  char text[32];
  // %g keeps numbers short: 8.5 prints as 8.5 and 612.0 as 612, while std::to_string would give
  // 612.000000.
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

const char* ParentOf(const PPDXElement* e) { return Text(e->GetParent() ? e->GetParent()->Keyword() : nullptr); }

void AppendControl(std::string& out, PPDXControl* c) {
  out += "control " + std::to_string(c->Type()) + " " + Text(c->Keyword()) + " " + c->DisplayName() + " " +
         std::to_string(c->IsVisible()) + " parent " + ParentOf(c) + " flags";
  for (const std::string& flag : c->ControlFlags()) out += " " + flag;
  // The stored code and the text PostScript writes into `feature` are each bracketed, so an empty
  // value still shows as [].
  out += " code[" + c->Code() + "]";
  std::string feature;
  c->PostScript(&feature);
  out += " ps[" + feature + "]";
  // Each cast relies on the type code matching the concrete class. Types not listed add nothing
  // beyond the common fields.
  switch (c->Type()) {
    case kCntlPopup: {
      auto* p = static_cast<PPDXPopupControl*>(c);
      out += std::string(" default ") + Text(p->GetDefaultKeyword()) + " multiple " +
             std::to_string(p->CanSelectMultipleItems()) + " installable " + std::to_string(p->IsInstallableOption());
      // Each item prints as {keyword|local name|code|selected}; an item without a local name shows
      // (none).
      for (const auto& item : p->Items())
        out += " {" + std::string(item->keyword()) + "|" + std::string(item->localName().value_or("(none)")) + "|" +
               std::string(item->code()) + "|" +
               std::to_string(item->selected) + "}";
      break;
    }
    case kCntlBoolean: {
      auto* b = static_cast<PPDXBooleanControl*>(c);
      // Bools go through std::to_string, so states print as 1 or 0.
      out += std::string(" ") + b->TrueDisplayText() + "/" + b->FalseDisplayText() + " " + b->TrueCode() + "/" +
             b->FalseCode() + " default " + std::to_string(b->DefaultState()) + " value " +
             std::to_string(b->IsTrue());
      break;
    }
    case kCntlRange: {
      auto* r = static_cast<PPDXRangeControl*>(c);
      // The order is min;max;increment;default;current, and the float range below keeps the same
      // order through Number.
      out += " " + std::to_string(r->MinVal()) + ";" + std::to_string(r->MaxVal()) + ";" +
             std::to_string(r->Increment()) + ";" + std::to_string(r->DefaultValue()) + ";" +
             std::to_string(r->GetValue());
      break;
    }
    case kCntlFloatRange: {
      auto* r = static_cast<PPDXFloatRangeControl*>(c);
      out += " " + Number(r->MinVal()) + ";" + Number(r->MaxVal()) + ";" + Number(r->Increment()) + ";" +
             Number(r->DefaultValue()) + ";" + Number(r->GetValue());
      break;
    }
    case kCntlJobNote: {
      auto* n = static_cast<PPDXJobNote*>(c);
      // The numbers are max length;min length;flags;notes-on value, in that order.
      out += std::string(" notes ") + Text(n->GetNotes()) + " default " + n->GetDefaultNotes() + " " +
             std::to_string(n->MaxLength()) + ";" + std::to_string(n->MinLength()) + ";" +
             std::to_string(n->Flags()) + ";" + std::to_string(n->GetNotesOnValue());
      break;
    }
    case kCntlSpecialOption:
      out += std::string(" special ") + static_cast<PPDXSpecialOption*>(c)->GetValue();
      break;
    case kCntlCustomPageSize: {
      // Only the four limits are printed, not the chosen width and height.
      auto* s = static_cast<PPDXCustomPageSizeControl*>(c);
      out += " " + Number(s->MinWidth()) + ";" + Number(s->MaxWidth()) + ";" + Number(s->MinHeight()) + ";" +
             Number(s->MaxHeight());
      break;
    }
    default:
      break;
  }
  out += '\n';
}

}  // namespace

std::string ModelSnapshot(KAVPPD& ppd) {
  // Because this is a local of the function, it stays in force until the string is returned.
  ScopedDisplayOptions everything(3);
  std::string out = std::string("header ") + Text(ppd.FormatVersion()) + " " + Text(ppd.FileVersion()) + " " +
                    Text(ppd.PCFileName()) + " " + Text(ppd.LanguageVersion()) + " " +
                    Text(ppd.LanguageEncoding()) + " " + Text(ppd.ModelName()) + " " + Text(ppd.VXVersion()) +
                    " " + Text(ppd.VXFileVersion()) + "\n";
  // A missing collection skips its section entirely. A model without pages, groups, controls and
  // shortcuts then prints only the header, any errors and the validity line.
  if (PPDXProperties* pages = ppd.GetProperties()) {
    for (PPDXProperty* page : pages->All())
      out += std::string("page ") + Text(page->Keyword()) + " " + page->DisplayName() + " " +
             std::to_string(page->IsVisible()) + std::to_string(page->ShowInPrintProp()) +
             std::to_string(page->ShowInApp()) + " pane " +
             Text(page->GetScrollDown() ? page->GetScrollDown()->Keyword() : nullptr) + "\n";
  }
  if (PPDXGroups* groups = ppd.GetGroups()) {
    for (PPDXGroup* group : groups->All())
      out += std::string("group ") + Text(group->Keyword()) + " " + group->DisplayName() + " " +
             std::to_string(group->IsVisible()) + " parent " + ParentOf(group) + "\n";
  }
  if (PPDXControls* controls = ppd.GetControls()) {
    for (PPDXControl* c : controls->All()) AppendControl(out, c);
  }
  if (PPDXShortcuts* shortcuts = ppd.GetShortcuts()) {
    // The line is written whenever the collection exists, even when it has no members.
    out += "shortcuts";
    for (PPDXControl* c : shortcuts->All()) out += std::string(" ") + Text(c->Keyword());
    out += '\n';
  }
  if (const PPDXErrors* errors = ppd.GetErrors()) {
    for (std::size_t i = 0; i < errors->Count(); ++i) {
      const PPDXErrorObj* e = errors->At(i);
      // Errors print in index order with code, fatal or nonfatal, and keyword.
      out += "error " + std::to_string(e->Code()) + (e->IsFatal() ? " fatal " : " nonfatal ") +
             e->Keyword().c_str() + "\n";
    }
  }
  out += ppd.IsValidPPD() ? "valid\n" : "invalid\n";
  return out;
}

}  // namespace orlix
