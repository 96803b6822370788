// Control blocks: *%KAVFlags, the group line, OpenUI blocks (popups and
// booleans) and the unsupported *OpenUIKAV block.
#include <algorithm>
#include <cstring>

#include "ppdx/constraint_link.h"
#include "ppdx/option_tree.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/vendor_keywords.h"
#include "ppdx/vendor_tokens.h"
#include "ppdx/ppdx.h"

namespace orlix {
namespace {

bool IsOpenUI(std::string_view k) { return k == "*OpenUI" || k == "*VXOpenUI" || k == "*BeginUI"; }

bool IsCloseUI(std::string_view k) {
  return k == "*CloseUI" || k == "*VXCloseUI" || k == "*CloseUIKAV" || k == "*EndUI";
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view StripBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A choice line's piece, "*Keyword choice/translation" (a piece holds no
// colon): the keyword ends at the first blank and is passed over; the
// choice runs to the first slash, its blanks stripped; the translation is
// the rest as it stands. The first `known` bytes are known to hold no blank
// (the option keyword the piece starts with).
void SplitChoice(std::string_view piece, std::size_t known, std::string_view* choice,
                 std::string_view* translation) {
  const char* p = piece.data() + known;
  const char* end = piece.data() + piece.size();
  while (p < end && !IsBlank(*p)) ++p;
  if (p == end) {
    *choice = {};
    *translation = {};
    return;
  }
  ++p;
  // Choice names are a few bytes: a loop finds the slash sooner than a call.
  const char* slash = p;
  while (slash < end && *slash != '/') ++slash;
  *choice = StripBlanks(std::string_view(p, static_cast<std::size_t>(slash - p)));
  *translation = slash < end ? std::string_view(slash + 1, static_cast<std::size_t>(end - slash - 1))
                             : std::string_view();
}

}  // namespace

std::string_view VendorKeywordParser::FirstPiece(PPDStream& line) {
  std::string_view piece;
  PPDX::NextTokenView(line, &piece, kTranslationStringDelimiters, true);
  return piece;
}

bool VendorKeywordParser::NextPiece(PPDStream& line, std::string_view* piece) {
  if (line.AtEnd()) return false;
  PPDX::NextTokenView(line, piece, kTranslationStringDelimiters, true);
  return true;
}

bool VendorKeywordParser::SkipQuotedValue(const PPDLine& line, std::string_view first,
                                          const std::string& keyword) {
  // Lines that the block reads for themselves: the close line, defaults and
  // choices (whose code GetPostscriptString reads over as many lines as it
  // runs).
  // (Choice lines, the most, are told first.)
  if (StartsWith(first, keyword) || IsCloseUI(first) || StartsWith(first, "*Default")) return false;
  // Any other keyword line whose value is a quoted value that goes on (a
  // query's code, say): the lines that carry the value are never choice
  // lines. Comments are no keyword lines; their quotes mean nothing.
  const std::string_view text = line.view();
  if (text.size() < 2 || text[0] != '*' || text[1] == '%') return false;
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  std::size_t open = text.find_first_not_of(" \t", colon + 1);
  if (open == std::string_view::npos || text[open] != '"' ||
      text.find('"', open + 1) != std::string_view::npos)
    return false;
  PPDStream value = line.Stream();
  reader_.GetPostscriptString(value, CodeBuffer(), kQuotesStringSizeLimit);
  return true;
}

VendorKeywordParser::Error VendorKeywordParser::ParseControl(PPDStream& stream) {
  std::string keyword;
  ReadToken(stream, &keyword, kMainKeywordDelimiters, true);
  if (keyword.empty()) return Fail(PPDErr_ControlParsing, false);
  if (ControlExists(keyword)) return Fail(PPDErr_Duplicate, false, keyword);
  std::vector<std::string> flags = FlagTokens(stream);

  PPDLine line;
  std::string_view main;
  if (!NextLine(&line)) return nullptr;
  PPDStream next = line.Stream();
  PPDX::NextTokenView(next, &main, kMainKeywordDelimiters, true);
  if (main == "*%KAVGroup") return ParseGroup(next, keyword, flags);
  if (IsOpenUI(main)) return ParseOpenUI(next, keyword, flags, nullptr);
  if (main == "*OpenUIKAV") return ParseOpenUIKAV(keyword);
  return Fail(PPDErr_ControlParsing, false, keyword);
}

VendorKeywordParser::Error VendorKeywordParser::ParseGroup(PPDStream& stream,
                                                           const std::string& keyword,
                                                           std::vector<std::string>& flags) {
  std::string_view first;
  PPDToken groupKeyword;
  PPDX::NextTokenView(stream, &first, kMainKeywordDelimiters, true);
  if (first.empty()) return Fail(PPDErr_GroupParsing, false, keyword);
  if (first != keyword) return nullptr;
  ReadToken(stream, &groupKeyword, kOptionKeywordDelimiters, true);
  PPDXGroup* group = nullptr;
  if (!groupKeyword.empty()) {
    group = tree_.Groups().Find(groupKeyword.c_str(), true);
    if (!group) group = tree_.FindAndCreateParent(groupKeyword.c_str());
  }

  PPDLine line;
  std::string_view main;
  if (!NextLine(&line)) return nullptr;
  PPDStream next = line.Stream();
  PPDX::NextTokenView(next, &main, kMainKeywordDelimiters, true);
  if (main == "*%KAVJobNote")
    return ParseJobNote(next, keyword, flags, dynamic_cast<PPDXRollDown*>(group));
  if (main == "*%KAVRange" || main == "*%KAVUnitRange")
    return ParseRange(next, keyword, flags, group, false);
  if (main == "*%KAVFloatRange") return ParseRange(next, keyword, flags, group, true);
  if (IsOpenUI(main)) return ParseOpenUI(next, keyword, flags, group);
  if (main == "*OpenUIKAV") return ParseOpenUIKAV(keyword);
  return Fail(PPDErr_GroupParsing, false, keyword);
}

VendorKeywordParser::Error VendorKeywordParser::ParseOpenUI(PPDStream& stream,
                                                            const std::string& keyword,
                                                            std::vector<std::string>& flags,
                                                            PPDXGroup* group) {
  std::string_view first, translation, type;
  PPDX::NextTokenView(stream, &first, kOptionKeywordDelimiters, true);
  if (first.empty()) return Fail(PPDErr_OpenUIParsing, false, keyword);
  PPDX::NextTokenView(stream, &translation, kTranslationStringDelimiters, false);
  PPDX::NextTokenView(stream, &type, kRangeStringDelimiters, true);
  if (type == "Boolean") return ParseBooleanControl(keyword, translation, flags, group);
  if (type == "PickOne") return ParsePopupControl(keyword, translation, flags, group, false);
  if (type == "PickMany") return ParsePopupControl(keyword, translation, flags, group, true);
  return Fail(PPDErr_InvalidOpenUIType, false, keyword);
}

VendorKeywordParser::Error VendorKeywordParser::ParseOpenUIKAV(const std::string& keyword) {
  Warn(PPDErr_OpenUIKAVParsing2, keyword);
  PPDLine line;
  std::string main;
  while (NextLine(&line)) {
    PPDStream ls = line.Stream();
    ReadToken(ls, &main, kMainKeywordDelimiters, true);
    if (main == "*CloseUIKAV") return nullptr;
  }
  return Fail(PPDErr_OpenUIKAVParsing1, true, keyword);
}

VendorKeywordParser::Error VendorKeywordParser::ParsePopupControl(const std::string& keyword,
                                                                  std::string_view name,
                                                                  std::vector<std::string>& flags,
                                                                  PPDXGroup* group,
                                                                  bool multiple) {
  // Choices gather in the parser's batch, which keeps its room from popup
  // to popup; the popup gets them made in one block.
  PopupItemBatch& items = choiceScratch_;
  items.Clear();
  std::string defaultOption;
  bool haveDefault = false;
  bool closed = false;
  // The pieces of a line are views of it; the texts kept across lines for
  // their room.
  PPDLine line;
  std::string_view piece, named, choice, translation;
  std::string option, display;
  // A choice's piece starts with the option keyword, which holds no blank
  // when read from a file: the search for the blank after it starts behind it.
  const std::size_t knownKeyword =
      std::none_of(keyword.begin(), keyword.end(), IsBlank) ? keyword.size() : 0;
  while (!closed) {
    if (!NextLine(&line)) return Fail(PPDErr_PopupParsing, true, keyword);
    PPDStream ls = line.Stream();
    piece = FirstPiece(ls);
    if (SkipQuotedValue(line, piece, keyword)) continue;
    do {
      if (IsCloseUI(piece)) {
        closed = true;
        break;
      }
      if (piece == "*OrderDependency") continue;
      option.clear();
      if (piece == "*Default") {
        PPDX::NextTokenView(ls, &named, kOptionKeywordDelimiters, true);
        if (named != keyword) continue;
        while (!ls.AtEnd() && option.empty()) ReadToken(ls, &option, kFlagKeywordDelimiters, true);
      } else if (StartsWith(piece, "*Default")) {
        ReadToken(ls, &option, kOptionKeywordDelimiters, true);
      } else if (StartsWith(piece, keyword)) {
        SplitChoice(piece, knownKeyword, &choice, &translation);
        long length = reader_.GetPostscriptString(ls, CodeBuffer(), kQuotesStringSizeLimit);
        std::optional<std::string_view> displayName;
        if (!translation.empty()) {
          Translate(translation, &display);
          displayName = display;
        }
        items.Add(choice, displayName, std::string_view(CodeBuffer(), length > 0 ? length : 0));
        continue;
      } else {
        continue;
      }
      if (haveDefault) return Fail(PPDErr_PopupParsing, true, keyword);
      haveDefault = true;
      defaultOption = option;
    } while (NextPiece(ls, &piece));
  }

  if (!haveDefault) Warn(PPDErr_NoDefaultValueFlag, keyword);
  if (!group && !tree_.ParseOrphans()) return Fail(PPDErr_NoParent, false, keyword);
  // The last choice named by the default, else the first choice; the popup
  // takes its keyword as a C string.
  auto asCString = [](std::string_view text) { return text.substr(0, text.find('\0')); };
  std::optional<std::size_t> chosen;
  for (std::size_t i = 0; i < items.Size(); ++i)
    if (haveDefault && items.Keyword(i) == defaultOption) chosen = i;
  if (!chosen && !items.Empty()) chosen = 0;
  std::string defaultKeyword = chosen ? std::string(asCString(items.Keyword(*chosen))) : "";
  bool installable = group && group->Keyword() && !std::strcmp(group->Keyword(), "VXPPInstallableOptions");
  std::string displayName;
  Translate(name, &displayName);
  auto popup = std::make_unique<PPDXPopupControl>(
      keyword.c_str(), std::move(displayName), std::move(flags), true, multiple, installable, items.Make(),
      chosen ? defaultKeyword.c_str() : nullptr, tree_.GetUIConstraints());
  items.Clear();
  const PPDXPopupControl& added = *popup;  // the tree owns it from here on
  tree_.SetupControl(group, std::move(popup), true);
  std::vector<const char*>& choices = choiceNames_;
  choices.clear();
  for (const auto& item : added.Items()) choices.push_back(item->keywordCString());
  ConstraintDeclareAll(tree_.GetUIConstraints(), keyword.c_str(), choices.data(), choices.size());
  return nullptr;
}

VendorKeywordParser::Error VendorKeywordParser::ParseBooleanControl(
    const std::string& keyword, std::string_view name, std::vector<std::string>& flags,
    PPDXGroup* group) {
  bool haveDefault = false, defaultValue = false, closed = false, bad = false;
  std::string trueText, falseText, trueCode, falseCode;
  PPDLine line;
  std::string_view piece;
  while (!closed) {
    // A block the document ends in is as broken as a bad choice.
    if (!NextLine(&line)) return Fail(PPDErr_BooleanParsing, false, keyword);
    PPDStream ls = line.Stream();
    piece = FirstPiece(ls);
    if (SkipQuotedValue(line, piece, keyword)) continue;
    do {
      if (IsCloseUI(piece)) {
        closed = true;
        break;
      }
      // After a bad choice the block is only searched for its close line.
      if (bad || piece == "*OrderDependency") continue;
      if (StartsWith(piece, "*Default")) {
        std::string_view option;
        PPDX::NextTokenView(ls, &option, kOptionKeywordDelimiters, true);
        haveDefault = true;
        defaultValue = option == "True";
      } else if (StartsWith(piece, keyword)) {
        std::string_view choice, translation;
        SplitChoice(piece, 0, &choice, &translation);
        if (choice != "True" && choice != "False") {
          bad = true;
          break;
        }
        long length = reader_.GetPostscriptString(ls, CodeBuffer(), kQuotesStringSizeLimit);
        std::string bytes(CodeBuffer(), length > 0 ? length : 0);
        if (choice == "True") {
          Translate(translation, &trueText);
          trueCode = std::move(bytes);
        } else {
          Translate(translation, &falseText);
          falseCode = std::move(bytes);
        }
      }
    } while (NextPiece(ls, &piece));
  }
  if (bad) return Fail(PPDErr_BooleanParsing, false, keyword);
  if (!haveDefault) Warn(PPDErr_NoDefaultValueFlag, keyword);
  if (!group && !tree_.ParseOrphans()) return Fail(PPDErr_NoParent, false, keyword);
  std::string displayName;
  Translate(name, &displayName);
  auto control = std::make_unique<PPDXBooleanControl>(
      keyword.c_str(), std::move(displayName), std::move(flags), true, trueText, trueCode, falseText,
      falseCode, defaultValue, tree_.GetUIConstraints());
  tree_.SetupControl(group, std::move(control), true);
  ConstraintDeclare(tree_.GetUIConstraints(), keyword.c_str(), "True");
  ConstraintDeclare(tree_.GetUIConstraints(), keyword.c_str(), "False");
  return nullptr;
}

}  // namespace orlix
