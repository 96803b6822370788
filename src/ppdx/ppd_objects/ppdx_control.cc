/*
 * Turns a control's stored PostScript invocation code into job output. Inject fills a value into
 * the code's placeholder, choosing hex, one-line or escaped string text from the control's type
 * and the code. GeneratePSOutputData either appends the code as it is or wraps it in a feature
 * block. Both, like PostScript, return the byte count even when no buffer is given, so one call
 * can measure and another write. Flags are walked through a cursor held in the object, and
 * ValidKeyword screens keywords against a fixed list.
 */
#include "ppdx/ppd_objects/ppdx_control.h"

#include <array>
#include <cstring>
#include <string_view>

#include "ppdx/constraint_link.h"
#include "util/postscript_text.h"

namespace {

// ValidKeyword rejects exactly these keywords, compared as whole strings with case.
constexpr std::array<std::string_view, 30> kNoShortcutKeywords = {
    "*VXChromata", "*VX_PROP_COLORMODE", "*VX_PROP_KR_PURE_BLACK", "*VX_PROP_KR_OVER_PRINT",
    "*VX_PROP_KR_RGB_SEPARATION", "*VX_PROP_KR_SOURCE_PROFILES", "*VX_PROP_KR_SIMULATION",
    "*VX_PROP_KR_SPOTCOLORS", "*VX_PROP_KR_OUTPUT_PROFILE", "*VX_PROP_KR_SIM_SPEED",
    "*VX_PROP_KR_COLOR_SMART", "*VX_PROP_KR_GAMMA", "*VX_PROP_KR_WHITEPOINT",
    "*VX_PROP_KR_PHOSPHORS", "*VX_PROP_KR_CRD", "*VX_PROP_KR_CRD_IMAGES",
    "*VX_PROP_KR_CRD_GRAPHICS", "*VX_PROP_KR_CRD_TEXT", "*VX_PROP_KR_CRD_IMAGES_HT",
    "*VX_PROP_KR_CRD_GRAPHICS_HT", "*VX_PROP_KR_CRD_TEXT_HT", "*VX_LOCAL_PROP_FIRSTPAGESOURCE",
    "*VX_LOCAL_PROP_FIRSTPAGEMEDIA", "*VX_LOCAL_PROP_BACKPAGESOURCE",
    "*VX_LOCAL_PROP_BACKPAGEMEDIA", "*VX_PROP_WATERMARK_FIRSTPAGEONLY",
    "*VX_PROP_WATERMARK_FOREGROUND", "*VX_PROP_WATERMARK_OUTLINE", "*VX_PROP_WATERMARK",
    "*VX_PROP_LOCAL_VXLANDSCAPE"};

// File-server job notes whose value the server reads as plain text.
constexpr std::array<const char*, 3> kPlainJobNotes = {"*VXDSFileName", "*VXDSPassword",
                                                        "*VXDSUserName"};

// Replaces every occurrence from left to right. pos skips past the inserted text, so a replacement
// that itself contains find is not scanned again and the loop ends. An empty find would match at
// the same position forever, hence the early return.
void ReplaceAll(std::string* text, std::string_view find, std::string_view with) {
  if (find.empty()) return;
  size_t pos = 0;
  while ((pos = text->find(find, pos)) != std::string::npos) {
    text->replace(pos, find.size(), with);
    pos += with.size();
  }
}

}  // namespace

// store is kept as a plain pointer and is not deleted by this class; it must outlive the control
// for UpdateKVCache to use it.
PPDXControl::PPDXControl(CNTL_TYPE type, const char* keyword, std::string displayName,
                         std::vector<std::string> flags, std::string code, bool visible,
                         UIConstraints* store)
    : PPDXElement(keyword, std::move(displayName), visible),
      type_(type),
      flags_(std::move(flags)),
      code_(std::move(code)),
      store_(store) {}

PPDXControl::~PPDXControl() = default;

// Returns the code's length whether or not buffer is null, so the same call measures or writes.
size_t PPDXControl::PostScript(std::string* buffer) {
  if (buffer) buffer->append(code_);
  return code_.size();
}

std::optional<std::string> PPDXControl::CopyCurrentControlValueString() { return std::nullopt; }

void PPDXControl::SetCurrentControlWithCFString(const std::string&) {}

// Restarts the single flag cursor, so a nested walk over the same control's flags would reset the
// outer one.
const char* PPDXControl::FirstControlFlag() {
  flagCursor_ = 0;
  return NextControlFlag();
}

const char* PPDXControl::NextControlFlag() {
  // The returned pointer points into flags_ and stays valid only while the flag list is unchanged.
  // Past the end, the cursor stays put and every further call returns null.
  return flagCursor_ < flags_.size() ? flags_[flagCursor_++].c_str() : nullptr;
}

// Compares whole flags with case; a null flag matches nothing.
bool PPDXControl::FindControlFlag(const char* flag) const {
  if (!flag) return false;
  for (const std::string& f : flags_)
    if (f == flag) return true;
  return false;
}

std::string PPDXControl::Inject(const char* keyword, std::string_view code,
                                std::string_view value) const {
  // With a null keyword the placeholder is "<>".
  std::string placeholder = std::string("<") + (keyword ? keyword : "") + ">";
  // Raw code is comment-line code that starts with "%%"; job-note hex encoding is off for it.
  bool raw = code.size() >= 2 && code[0] == '%' && code[1] == '%';
  bool hex = false;
  // Hex applies only to job notes with a non-empty value outside raw code. It is switched back off
  // when this control's own keyword, not the keyword argument, is one of kPlainJobNotes.
  if (type_ == kCntlJobNote && !value.empty() && !raw) {
    hex = true;
    const char* own = Keyword();
    for (const char* k : kPlainJobNotes)
      if (own && !std::strcmp(own, k)) hex = false;
  }
  // The value must not start a new line of the job: in comment-line code
  // (raw) a line break becomes a blank; elsewhere a plain value stands in a
  // literal string and is escaped for it.
  std::string valueText;
  if (hex) {
    static const char kDigits[] = "0123456789ABCDEF";
    valueText.push_back('<');
    // Each byte becomes two uppercase digits, high nibble first: a value "Z" (0x5A) gives "<5A>".
    for (unsigned char c : value) {
      valueText.push_back(kDigits[c >> 4]);
      valueText.push_back(kDigits[c & 0xF]);
    }
    valueText.push_back('>');
  } else if (raw) {
    valueText = orlix::OneLineText(value);
  } else {
    valueText = orlix::PostScriptStringText(value);
  }
  std::string result(code);
  // Every occurrence of the placeholder is replaced; code without one comes back unchanged.
  ReplaceAll(&result, placeholder, valueText);
  // A placeholder the code put inside a literal string becomes a hexadecimal
  // string: "(<4142>)" -> "<4142>".
  if (hex) ReplaceAll(&result, "(" + valueText + ")", valueText);
  return result;
}

size_t PPDXControl::GeneratePSOutputData(std::string* buffer, std::string_view code,
                                         std::string_view value, bool framed) const {
  std::string_view keyword = Keyword() ? std::string_view(Keyword()) : std::string_view();
  // Unframed empty code still writes a single newline and counts 1.
  if (!framed) {
    if (code.empty()) {
      if (buffer) buffer->push_back('\n');
      return 1;
    }
    if (buffer) buffer->append(code);
    return code.size();
  }
  // 31 is the fixed framing: "%%BeginFeature: " (16), the space (1), the header newline (1) and
  // "%%EndFeature\n" (13). Empty code adds one for its blank line. The count uses value.size().
  size_t length = keyword.size() + value.size() + (code.empty() ? 32 : code.size() + 31);
  if (buffer) {
    buffer->append("%%BeginFeature: ");
    buffer->append(keyword);
    buffer->push_back(' ');
    buffer->append(orlix::OneLineText(value));
    buffer->push_back('\n');
    if (code.empty())
      buffer->push_back('\n');
    else
      buffer->append(code);
    buffer->append("%%EndFeature\n");
  }
  return length;
}

void PPDXControl::UpdateKVCache(const char* keyword, const char* option) const {
  // Passes the control's store through unchanged, so a null store_ reaches ConstraintUpdate as
  // null.
  orlix::ConstraintUpdate(store_, keyword, option);
}

// A null keyword is invalid; any keyword not in kNoShortcutKeywords is valid.
bool PPDXControl::ValidKeyword(const char* keyword) {
  if (!keyword) return false;
  const std::string_view text(keyword);
  for (std::string_view k : kNoShortcutKeywords)
    if (k == text) return false;
  return true;
}
