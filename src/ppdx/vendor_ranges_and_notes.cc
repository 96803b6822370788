// Range lines of a control block and job notes (in a block and stand-alone).
#include <cstdlib>
#include <cstring>

#include "ppdx/model_options.h"
#include "ppdx/option_tree.h"
#include "ppdx/ppd_objects/controls/ppdx_float_range_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_range_control.h"
#include "ppdx/text_converter.h"
#include "ppdx/vendor_keywords.h"
#include "ppdx/vendor_tokens.h"
#include "ppdx/ppdx.h"

namespace orlix {
namespace {

// The first flag index the extension level refuses, or -1 for none.
int FirstRefusedFlag() {
  // The refused index depends on the extension level; a level other than 0, 1 or 2 refuses no flag
  // at all.
  switch (ExtensionsSupport()) {
    case 0: return 9;
    case 1: return 12;
    case 2: return 15;
    default: return -1;
  }
}

}  // namespace

std::string VendorKeywordParser::DefaultText(const std::string& text) const {
  // The model keeps note texts in the system encoding (UTF-8); the PPD gives
  // them in the encoding it declares.
  return PPDTextToUTF8(text, reader_.LanguageEncoding());
}

VendorKeywordParser::Error VendorKeywordParser::ParseRange(PPDStream& stream,
                                                           const std::string& keyword,
                                                           std::vector<std::string>& flags,
                                                           PPDXGroup* group, bool isFloat) {
  std::string named, translation;
  ReadToken(stream, &named, kOptionKeywordDelimiters, true);
  // A range must name the control block it sits in: a line naming another keyword, or none, is
  // rejected.
  if (named.empty() || named != keyword) return Fail(PPDErr_RangeParsing, false, keyword);
  // A line that ends before its translation is dropped without an error and builds no control.
  if (!ReadToken(stream, &translation, kTranslationStringDelimiters, false)) return nullptr;
  stream.SkipWhiteSpace();
  char open = 0;
  if (!stream.GetChar(open) || open != '(') return Fail(PPDErr_RangeParsing, false, keyword);
  std::string fields[4];
  for (std::string& f : fields) {
    ReadToken(stream, &f, isFloat ? kFloatRangeStringDelimiters : kRangeStringDelimiters, true);
    // Any of the four fields left empty rejects the line.
    if (f.empty()) return Fail(PPDErr_RangeParsing, false, keyword);
  }
  // A zero or negative length leaves the code empty; this is only warned about, and the control is
  // still built.
  long length = reader_.GetPostscriptString(stream, CodeBuffer(), kQuotesStringSizeLimit);
  std::string code(CodeBuffer(), length > 0 ? length : 0);
  if (code.empty()) Warn(PPDErr_NoPostscript, keyword);
  // Without an enclosing group the range is refused unless the tree is set to keep orphan
  // controls.
  if (!group && !tree_.ParseOrphans()) return Fail(PPDErr_NoParent, false, keyword);

  std::unique_ptr<PPDXControl> control;
  if (isFloat) {
    float v[4];
    // strtof and strtoll read only the numeric prefix of each field; a field with no digits gives
    // 0.
    for (int i = 0; i < 4; ++i) v[i] = std::strtof(fields[i].c_str(), nullptr);
    control = std::make_unique<PPDXFloatRangeControl>(keyword.c_str(), Translate(translation),
                                                      std::move(flags), std::move(code), v[0],
                                                      v[1], v[2], v[3], true,
                                                      tree_.GetUIConstraints());
  } else {
    int64_t v[4];
    for (int i = 0; i < 4; ++i) v[i] = std::strtoll(fields[i].c_str(), nullptr, 10);
    control = std::make_unique<PPDXRangeControl>(keyword.c_str(), Translate(translation),
                                                 std::move(flags), std::move(code), v[0], v[1],
                                                 v[2], v[3], true, tree_.GetUIConstraints());
  }
  tree_.SetupControl(group, std::move(control), true);
  return nullptr;
}

VendorKeywordParser::Error VendorKeywordParser::ParseJobNote(PPDStream& stream,
                                                             const std::string& keyword,
                                                             std::vector<std::string>& flags,
                                                             PPDXGroup* group) {
  std::string named, translation, token;
  ReadToken(stream, &named, kOptionKeywordDelimiters, true);
  if (named.empty() || named != keyword) return Fail(PPDErr_JobNoteParsing, false, keyword);
  if (!ReadToken(stream, &translation, kTranslationStringDelimiters, false)) return nullptr;
  // The first flag token is the maximum length; a line ending before it builds no note and raises
  // no error.
  if (!NextFlagToken(stream, &token)) return nullptr;
  int64_t maxLength = std::strtoll(token.c_str(), nullptr, 10);
  uint32_t noteFlags = 0;
  int64_t minLength = 0;
  int refused = FirstRefusedFlag();
  while (NextFlagToken(stream, &token)) {
    int64_t digits = 0;
    // Unknown flags give a negative index and are ignored; a known flag at or above the refused
    // index fails the whole note.
    int index = PPDXJobNote::FlagIndex(token.c_str(), true, &digits);
    if (index < 0) continue;
    if (refused >= 0 && index >= refused) return Fail(PPDErr_UnsupportedJobNoteFlag, false, keyword);
    noteFlags |= 1u << index;
    // Only index 22 has its digits kept, as the minimum length; other flags just set their bit.
    if (index == 22) minLength = digits;
  }

  // An optional default text, then the code line in the comment form of the
  // keyword ("*%VXAccount" for "*VXAccount").
  std::optional<std::string> initial;
  std::string code, main;
  PPDLine line;
  char quoted[kLineSizeLimit] = "";
  // The following line is consumed here; after a *%Default line, the next line is consumed as
  // well.
  if (NextLine(&line)) {
    PPDStream ls = line.Stream();
    ReadToken(ls, &main, kMainKeywordDelimiters, true);
    bool examine = true;
    if (StartsWith(main, "*%Default")) {
      // The quoted default text goes through DefaultText, from the PPD's declared encoding to
      // UTF-8.
      reader_.GetQuotedString(ls, quoted, kLineSizeLimit);
      initial = DefaultText(quoted);
      // When the file ends after the default line, there is no code line to look at.
      examine = NextLine(&line);
      ls = line.Stream();
      ReadToken(ls, &main, kMainKeywordDelimiters, true);
    }
    // Matching starts at the third byte of the comment form and the second byte of the keyword:
    // "*%VXAccount" and "*VXAccount" both give "VXAccount".
    if (examine && main.size() > 2 && main.compare(2, std::string::npos, keyword, 1) == 0) {
      long length = reader_.GetPostscriptString(ls, CodeBuffer(), kQuotesStringSizeLimit);
      code.assign(CodeBuffer(), length > 0 ? length : 0);
    }
  }

  // A note stays in its block's group only when that group is a roll-down; any other group, or
  // none, sends it to the NPVXNotes group.
  PPDXGroup* home = dynamic_cast<PPDXRollDown*>(group);
  if (!home) home = tree_.Groups().Find("NPVXNotes", true);
  auto note = std::make_unique<PPDXJobNote>(
      keyword.c_str(), Translate(translation), std::move(flags), std::move(code),
      initial ? initial->c_str() : nullptr, reader_.LanguageEncoding(), true, maxLength, noteFlags,
      minLength, tree_.GetUIConstraints());
  tree_.SetupControl(home, std::move(note), false);
  return nullptr;
}

VendorKeywordParser::Error VendorKeywordParser::ParseJobNote(PPDStream& stream) {
  std::string keyword, translation, token;
  ReadToken(stream, &keyword, kOptionKeywordDelimiters, true);
  if (keyword.empty()) return Fail(PPDErr_JobNoteParsing, false);
  // The stand-alone form brings its own keyword, so one already held by a control is a duplicate
  // error.
  if (ControlExists(keyword)) return Fail(PPDErr_Duplicate, false, keyword);
  if (!ReadToken(stream, &translation, kTranslationStringDelimiters, false)) return nullptr;
  if (!NextFlagToken(stream, &token)) return nullptr;
  int64_t maxLength = std::strtoll(token.c_str(), nullptr, 10);
  uint32_t noteFlags = 0;
  int refused = FirstRefusedFlag();
  while (NextFlagToken(stream, &token)) {
    // No digits are read from the flags here, so this note's minimum length is always 0.
    int index = PPDXJobNote::FlagIndex(token.c_str(), false, nullptr);
    if (index < 0) continue;
    if (refused >= 0 && index >= refused) return Fail(PPDErr_UnsupportedJobNoteFlag, false, keyword);
    noteFlags |= 1u << index;
  }

  // One following line is looked at; it stays unread unless it is used.
  std::optional<std::string> initial;
  std::string code, main;
  PPDLine line;
  // Peeking leaves the line in place for the main parse when it is neither a default nor this
  // note's code line.
  if (PeekNextLine(&line)) {
    PPDStream ls = line.Stream();
    ReadToken(ls, &main, kMainKeywordDelimiters, true);
    // Only one line is looked at, so a stand-alone note gets either a default text or code, never
    // both.
    if (StartsWith(main, "*%Default")) {
      TakePeekedLine();
      std::string text;
      // Here the default text is the next flag token of the same line, not a quoted string as in
      // the block form.
      NextFlagToken(ls, &text);
      initial = DefaultText(text);
    } else if (main.size() > 2 && StartsWith(main, "*%") &&
               main.compare(2, std::string::npos, keyword, 1) == 0) {
      TakePeekedLine();  // before the code's own lines are read
      long length = reader_.GetPostscriptString(ls, CodeBuffer(), kQuotesStringSizeLimit);
      code.assign(CodeBuffer(), length > 0 ? length : 0);
    }
  }

  auto note = std::make_unique<PPDXJobNote>(
      keyword.c_str(), Translate(translation), std::vector<std::string>{}, std::move(code),
      initial ? initial->c_str() : nullptr, reader_.LanguageEncoding(), true, maxLength, noteFlags,
      0, tree_.GetUIConstraints());
  // The stand-alone note always goes under the NPVXNotes group, with an empty flag list.
  tree_.SetupControl(tree_.Groups().Find("NPVXNotes", true), std::move(note), false);
  return nullptr;
}

}  // namespace orlix
