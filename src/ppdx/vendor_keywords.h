// The readers of the vendor extension lines of a PPD: pages, groups and
// their parents, control blocks (OpenUI blocks, ranges, job notes), custom
// print size, special options, shortcuts and constraint lines. Each reads
// from the line it is given and, where its grammar says so, from the
// following lines of the file being parsed; each returns the error the line
// raised (the parse loop records it) or null, and records warnings itself.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ppdx/ppd_limits.h"
#include "ppdx/ppd_stream.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppdx_errors.h"

class PPDX;
class PPDXGroup;
class TextConverter;
class UIConstraints;

namespace orlix {

class OptionTree;

// One line of the file as a block reader holds it. A line holds at most 255
// bytes, so it lives on the stack: every line of every block passes through
// one, and the file stream writes into it directly.
class PPDLine {
 public:
  // Empty; only the first byte is set (a line is written over at once).
  PPDLine() { bytes_[0] = '\0'; }
  std::string_view view() const { return {bytes_, size_}; }
  const char* data() const { return bytes_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // A stream over the line (valid while the line is).
  PPDStream Stream() const { return PPDStream(bytes_, static_cast<long>(size_)); }

 private:
  friend class VendorKeywordParser;
  char bytes_[kLineSizeLimit];
  std::size_t size_ = 0;
};

class VendorKeywordParser {
 public:
  // `reader` supplies the token readers, the file stream of the running
  // parse and the error list; `tree` receives what the lines declare.
  VendorKeywordParser(PPDX& reader, OptionTree& tree) : reader_(reader), tree_(tree) {}

  // Translations are converted with this converter; null leaves display
  // names empty.
  void SetTextConverter(TextConverter* converter) { converter_ = converter; }

  using Error = std::unique_ptr<PPDXErrorObj>;

  Error ParseUIConstraint(PPDStream& stream, bool requires_);
  Error ParsePropertyPage(PPDStream& stream);
  Error ParseGroupName(PPDStream& stream);
  Error ParseSubGroupName(PPDStream& stream);
  Error ParseParent(PPDStream& stream);
  Error ParseControl(PPDStream& stream);
  Error ParseJobNote(PPDStream& stream);  // stand-alone form
  void ParseCustomPageSize(PPDStream& stream, std::string_view keyword);
  void ParseSpecialOption(PPDStream& stream);
  Error ParseShortcut(PPDStream& stream);

  // Parts of a control block, reachable for tests.
  Error ParseGroup(PPDStream& stream, const std::string& keyword, std::vector<std::string>& flags);
  Error ParseOpenUI(PPDStream& stream, const std::string& keyword, std::vector<std::string>& flags,
                    PPDXGroup* group);
  Error ParseOpenUIKAV(const std::string& keyword);
  Error ParsePopupControl(const std::string& keyword, std::string_view name,
                          std::vector<std::string>& flags, PPDXGroup* group, bool multiple);
  Error ParseBooleanControl(const std::string& keyword, std::string_view name,
                            std::vector<std::string>& flags, PPDXGroup* group);
  Error ParseRange(PPDStream& stream, const std::string& keyword, std::vector<std::string>& flags,
                   PPDXGroup* group, bool isFloat);
  Error ParseJobNote(PPDStream& stream, const std::string& keyword, std::vector<std::string>& flags,
                     PPDXGroup* group);

 private:
  // ParseUIConstraint for a rest of line too long to copy: each field read
  // into a token of its own.
  Error ParseUIConstraintFields(PPDStream& stream, bool requires_);
  // The next line of the file being parsed, skipping the empty line a CR LF
  // line end leaves behind. False at the end of the document (GetLine's
  // false result: the end of the data, an unterminated last line, a line
  // over 255 bytes), and then `line` is empty: the line is not examined.
  bool NextLine(PPDLine* line);
  bool NextLine(std::string* line);
  // The same line without consuming it; TakePeekedLine consumes it.
  bool PeekNextLine(PPDLine* line);
  void TakePeekedLine();
  // Inside an OpenUI block: when `line` (whose first piece is `first`) is
  // not one the block reads itself and opens a quoted value that goes on
  // over the following lines, reads past that value and returns true.
  bool SkipQuotedValue(const PPDLine& line, std::string_view first, const std::string& keyword);
  // The pieces of a block line, read with the translation delimiters: the
  // first (read once, for SkipQuotedValue and the block alike), then each
  // next one while the line has bytes left.
  static std::string_view FirstPiece(PPDStream& line);
  static bool NextPiece(PPDStream& line, std::string_view* piece);
  // A job note's default text from the PPD, as the model keeps it.
  std::string DefaultText(const std::string& text) const;
  // Display text of a PPD translation.
  std::string Translate(const std::string& text) const;
  // The same into `out`, reusing its room (for a block's many choices).
  void Translate(std::string_view text, std::string* out) const;
  // The next non-empty token of a flag list; false at the end of the line.
  bool NextFlagToken(PPDStream& stream, std::string* token);
  // The same as a view of the stream's bytes (for lists read on the spot).
  static bool NextFlag(PPDStream& stream, std::string_view* flag);
  void Warn(int16_t code, const std::string& keyword);
  Error Fail(int16_t code, bool fatal, const std::string& keyword = std::string());
  std::vector<std::string> FlagTokens(PPDStream& stream);
  bool ControlExists(const std::string& keyword) const;
  // Room for one invocation value (kQuotesStringSizeLimit + 1 bytes), kept
  // for the whole parse rather than taken per control. Every reader copies
  // the value out before the next value is read into it.
  char* CodeBuffer();

  PPDX& reader_;
  OptionTree& tree_;
  TextConverter* converter_ = nullptr;
  std::vector<char> codeBuffer_;
  PopupItemBatch choiceScratch_;  // see ParsePopupControl
  std::vector<const char*> choiceNames_;  // the same, for the constraint store
};

}  // namespace orlix
