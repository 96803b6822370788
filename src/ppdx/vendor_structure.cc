// Structure lines: constraints, property pages, group names, parents,
// shortcuts, the custom print size and special options.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ppdx/constraint_link.h"
#include "ppdx/model_options.h"
#include "ppdx/option_tree.h"
#include "ppdx/ppd_objects/controls/ppdx_custom_page_size_control.h"
#include "ppdx/ppd_objects/controls/ppdx_special_option.h"
#include "ppdx/text_converter.h"
#include "ppdx/vendor_keywords.h"
#include "ppdx/vendor_tokens.h"
#include "ppdx/ppdx.h"
#include "util/log.h"

namespace orlix {

VendorKeywordParser::Error VendorKeywordParser::ParseUIConstraint(PPDStream& stream,
                                                                  bool requires_) {
  // "*K1 O1 *K2 O2", either choice left out. The fields are read from one
  // copy of the rest of the line and each is terminated there in place,
  // behind the reader: a PPD has thousands of these lines. A field ends at
  // a delimiter, a line end or the end of the bytes, all at or before where
  // the reader goes on; only a field cut at the token limit would end right
  // at an unread byte, and a rest that long is read field by field instead.
  const std::size_t size = stream.Remaining();
  if (size >= kMaxTokenBytes) return ParseUIConstraintFields(stream, requires_);
  char bytes[kLineSizeLimit + 1];
  if (size > 0) std::memcpy(bytes, stream.Cursor(), size);
  bytes[size] = '\0';
  PPDStream rest(bytes, static_cast<long>(size));
  // Each call returns a C string inside `bytes`, or an empty literal for an empty field.
  auto field = [&rest](std::string_view* view) -> const char* {
    rest.SkipWhiteSpace();
    PPDX::NextTokenView(rest, view, kConstraintDelimiters, true);
    if (view->empty()) return "";
    char* text = const_cast<char*>(view->data());  // points into `bytes`
    text[view->size()] = '\0';
    return text;
  };
  std::string_view k1, second, third, o2;
  const char* k1Text = field(&k1);
  const char* secondText = field(&second);
  // With fewer than two fields the line is ignored without an error.
  if (k1.empty() || second.empty()) return nullptr;
  const char* o1 = "";
  const char* k2Text = secondText;
  std::string_view k2 = second;
  // In "*Duplex None *InputSlot Tray1" the second field lacks '*', so it is the first choice and
  // the third field is the second keyword; in "*Duplex *InputSlot Tray1" the second field is the
  // keyword and o1 stays empty.
  if (second[0] != '*') {
    o1 = secondText;
    k2Text = field(&third);
    k2 = third;
  }
  // A choice with no keyword after it is an error, reported under the first keyword.
  if (k2.empty()) return Fail(PPDErr_BadConstraint, false, std::string(k1));
  // A missing last field leaves the second choice empty.
  const char* o2Text = field(&o2);
  // The texts point into `bytes` or at literals, which last only until this function returns.
  ConstraintAdd(tree_.GetUIConstraints(), k1Text, o1, k2Text, o2Text, requires_);
  return nullptr;
}

VendorKeywordParser::Error VendorKeywordParser::ParseUIConstraintFields(PPDStream& stream,
                                                                        bool requires_) {
  auto field = [&](PPDToken* out) {
    stream.SkipWhiteSpace();
    ReadToken(stream, out, kConstraintDelimiters, true);
  };
  PPDToken k1, second, third, o2;
  field(&k1);
  field(&second);
  if (k1.empty() || second.empty()) return nullptr;
  const char* o1 = "";
  const PPDToken* k2 = &second;
  // This uses the same choice rule as ParseUIConstraint, with each field held in a token of its
  // own.
  if (second.view()[0] != '*') {
    o1 = second.c_str();
    field(&third);
    k2 = &third;
  }
  if (k2->empty()) return Fail(PPDErr_BadConstraint, false, k1.str());
  field(&o2);
  ConstraintAdd(tree_.GetUIConstraints(), k1.c_str(), o1, k2->c_str(), o2.c_str(), requires_);
  return nullptr;
}

VendorKeywordParser::Error VendorKeywordParser::ParsePropertyPage(PPDStream& stream) {
  std::string keyword, translation;
  ReadToken(stream, &keyword, kOptionKeywordDelimiters, true);
  if (keyword.empty()) return Fail(PPDErr_PropPageParsing, false);
  // A page keyword that is already declared is a duplicate error.
  if (tree_.Properties().Find(keyword.c_str(), true)) return Fail(PPDErr_Duplicate, false, keyword);
  ReadToken(stream, &translation, kTranslationStringDelimiters, false);
  bool visible = false, inPrintProp = true, inApp = true;
  // True makes the page visible, Prop clears inApp and App clears inPrintProp; any other flag is
  // ignored.
  for (std::string_view flag; NextFlag(stream, &flag);) {
    if (flag == "True") {
      visible = true;
    } else if (flag == "Prop") {
      inApp = false;
    } else if (flag == "App") {
      inPrintProp = false;
    }
  }
  // A hidden page is kept only when the tree is set to parse hidden items.
  if (visible || tree_.ParseHidden())
    tree_.AddProperty(std::make_unique<PPDXProperty>(keyword.c_str(), Translate(translation),
                                                     visible, inPrintProp, inApp));
  return nullptr;
}

VendorKeywordParser::Error VendorKeywordParser::ParseGroupName(PPDStream& stream) {
  PPDToken keyword;
  std::string translation;
  ReadToken(stream, &keyword, kOptionKeywordDelimiters, true);
  if (keyword.empty()) return Fail(PPDErr_GroupNameParsing, false);
  if (tree_.Groups().Find(keyword.c_str(), true)) return Fail(PPDErr_Duplicate, false, keyword.str());
  ReadToken(stream, &translation, kTranslationStringDelimiters, false);
  bool visible = false;
  for (std::string_view flag; NextFlag(stream, &flag);)
    if (flag == "True") visible = true;
  if (visible || tree_.ParseHidden()) {
    translation += ' ';
    tree_.AddGroupName({keyword.str(), Translate(translation), visible});
  }
  return nullptr;
}

VendorKeywordParser::Error VendorKeywordParser::ParseSubGroupName(PPDStream& stream) {
  std::string keyword, translation;
  ReadToken(stream, &keyword, kOptionKeywordDelimiters, true);
  if (keyword.empty()) return Fail(PPDErr_SubGroupNameParsing, false);
  ReadToken(stream, &translation, kTranslationStringDelimiters, false);
  // Only the NPPopupAccounting subgroup is used: its translation, with a blank appended, becomes
  // the popup job notes window title.
  if (keyword == "NPPopupAccounting") PopupJobNotes().windowTitle = Translate(translation + " ");
  return nullptr;
}

VendorKeywordParser::Error VendorKeywordParser::ParseParent(PPDStream& stream) {
  PPDToken child, parent;
  ReadToken(stream, &child, kOptionKeywordDelimiters, true);
  if (child.empty()) return Fail(PPDErr_ParentParsing, false);
  ReadToken(stream, &parent, kOptionKeywordDelimiters, true);
  if (parent.empty()) return Fail(PPDErr_ParentParsing, false, child.str());
  bool visible = false, scrollPane = false, rollDown = false;
  for (std::string_view flag; NextFlag(stream, &flag);) {
    if (flag == "True") {
      visible = true;
    } else if (flag == "Scrollpane" || flag == "Rolldown") {
      // The last type flag wins.
      scrollPane = flag == "Scrollpane";
      rollDown = !scrollPane;
    }
  }
  // Invisible parent lines are dropped unless hidden items are parsed.
  if (!visible && !tree_.ParseHidden()) return nullptr;
  // The child must have been named by an earlier group name line; otherwise the line is ignored
  // without an error.
  const GroupNameRecord* record = tree_.FindGroupName(child.c_str());
  if (!record) return nullptr;
  // A scroll pane hangs under a property page and a roll-down under a scroll pane, so these must
  // be declared in that order; a line with neither type flag creates nothing.
  if (scrollPane) {
    PPDXProperty* page = tree_.Properties().Find(parent.c_str(), true);
    if (!page) return Fail(PPDErr_ParentParsingNoParent, false, parent.str());
    auto pane = std::make_unique<PPDXScrollPane>(child.c_str(), record->displayName, visible);
    pane->SetParent(page);
    page->SetScrollDown(tree_.AddGroup(std::move(pane)));
  } else if (rollDown) {
    // The parent must be a scroll pane; a group of any other type counts as missing.
    auto* pane = dynamic_cast<PPDXScrollPane*>(tree_.Groups().Find(parent.c_str(), true));
    if (!pane) return Fail(PPDErr_ParentParsingNoParent, false, parent.str());
    auto roll = std::make_unique<PPDXRollDown>(child.c_str(), record->displayName, visible);
    roll->SetParent(pane);
    pane->RollDowns().Add(tree_.AddGroup(std::move(roll)));
  }
  return nullptr;
}

VendorKeywordParser::Error VendorKeywordParser::ParseShortcut(PPDStream& stream) {
  std::string keyword;
  // The whole rest of the line is the keyword; an empty one is ignored.
  ReadToken(stream, &keyword, kEndofLineDelimiters, true);
  if (keyword.empty()) return nullptr;
  if (!PPDXControl::ValidKeyword(keyword.c_str())) return Fail(PPDErr_BadShortcut, false, keyword);
  tree_.AddShortcutKeyword(keyword);
  return nullptr;
}

void VendorKeywordParser::ParseCustomPageSize(PPDStream& stream, std::string_view /*keyword*/) {
  const char* kKeyword = "*CustomPrintSize";
  // The control is created by the first size line, under the NPPaperSource parent, and found by
  // later lines, so width and height lines fill one control.
  PPDXCustomPageSizeControl* control = tree_.Controls().FindCustomPageSize(kKeyword, true);
  if (!control) {
    PPDXGroup* group = tree_.FindAndCreateParent("NPPaperSource");
    control = static_cast<PPDXCustomPageSizeControl*>(tree_.SetupControl(
        group, std::make_unique<PPDXCustomPageSizeControl>(kKeyword, std::vector<std::string>{}),
        false));
  }
  std::string fields[6];
  // Six fields are read; a missing one stays empty and later parses as 0.
  for (std::string& f : fields) ReadToken(stream, &f, kMainKeywordDelimiters, true);
  bool width = false, height = false;
  // Of the first four fields, Width or Height picks the pair to set; when both appear, width wins.
  for (int i = 0; i < 4; ++i) {
    if (fields[i] == "Width") width = true;
    if (fields[i] == "Height") height = true;
  }
  // For example, fields Width, 1, points, 0, 72 and 1008 set the minimum width to 72 and the
  // maximum to 1008.
  float minimum = std::strtof(fields[4].c_str(), nullptr);
  float maximum = std::strtof(fields[5].c_str(), nullptr);
  // A line naming neither Width nor Height changes nothing.
  if (width) {
    control->SetMinWidth(minimum);
    control->SetMaxWidth(maximum);
  } else if (height) {
    control->SetMinHeight(minimum);
    control->SetMaxHeight(maximum);
  }
}

void VendorKeywordParser::ParseSpecialOption(PPDStream& stream) {
  std::string keyword, value;
  ReadToken(stream, &keyword, kSpecialOptionKeywordDelimiter, true);
  ReadToken(stream, &value, kEndofLineDelimiters, true);
  if (keyword.empty()) return;
  // Every special option other than *DMT_Injection becomes a control without a group, its display
  // name translated from the keyword itself.
  if (keyword != "*DMT_Injection") {
    tree_.SetupControl(nullptr,
                       std::make_unique<PPDXSpecialOption>(keyword.c_str(), Translate(keyword),
                                                           std::vector<std::string>{}, value,
                                                           std::string(), false,
                                                           tree_.GetUIConstraints()),
                       false);
    return;
  }
  // Any value but True leaves the following lines to the main parse.
  if (value != "True") return;
  // A compressed customization block follows; its lines are taken out of
  // the parse and the block is discarded.
  myNSLog("KAVPPD::ParseSpecialOption True");
  std::string line;
  if (!NextLine(&line)) return;
  // One empty line before the header line is skipped.
  if (line.empty() && !NextLine(&line)) return;
  // Everything from the first CR or LF on is cut off before the marker is searched for.
  line = line.substr(0, line.find_first_of("\r\n"));
  myNSLog(line.c_str());
  const char* kMarker = "*DMT_X0000:";
  size_t at = line.find(kMarker);
  if (at == std::string::npos) {
    myNSLog("KAVPPD::ParseSpecialOption '*DMT_X0000: ' not found");
    return;
  }
  // The count follows the marker and one blank.
  size_t numberAt = at + std::strlen(kMarker) + 1;
  // For "*DMT_X0000: 12", numberAt lands on the 1 and 12 lines are read; a marker at the very end
  // of the line gives a count of 0.
  long count = numberAt < line.size() ? std::strtol(line.c_str() + numberAt, nullptr, 10) : 0;
  std::string collected;
  // Each counted line is consumed so the main parse never sees the block; the loop stops early at
  // the end of the file.
  for (long i = 0; i < count; ++i) {
    if (!NextLine(&line)) break;
    if (line.empty() && !NextLine(&line)) break;
    if (line.size() > 31) collected += line.substr(31);
  }
  // The data lines are not decoded here: the administrator customization
  // arrives through the *DMT_Injection section instead.
  constexpr int kNotDecoded = -3;
  char message[96];
  // The logged result is always kNotDecoded, since no decoding is attempted.
  std::snprintf(message, sizeof message, "KAVPPD::ParseSpecialOption VXdeflate failure, result %d",
                kNotDecoded);
  myNSLog(message);
}

}  // namespace orlix
