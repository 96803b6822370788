/*
 * Builds the feature-code text blocks for a job's PostScript from printf templates and fixed
 * strings. It also provides two rewrites for text values: replacing the UTF-8 marker and escaping
 * a parenthesis. Each builder formats through Format, so a result is as long as its content needs.
 * The source-application block also upper-cases the process name one character at a time in a
 * UTF-8 locale.
 */
#include "jobticket/feature_blocks.h"

#include <cctype>
#include <climits>
#include <clocale>
#include <cwchar>
#include <cwctype>
#include <locale.h>
#include <cstdio>
#include <vector>

#include "util/postscript_text.h"

namespace orlix {
namespace {

// printf into a string of whatever length the result needs.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  // The first call, with no buffer, only measures. A zero or negative count, meaning an empty
  // result or an error, gives the empty string.
  const int needed = std::snprintf(nullptr, 0, format, args...);
  if (needed <= 0) return {};
  std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
  // The buffer is one byte longer than needed to hold the terminator that snprintf always writes.
  std::snprintf(buffer.data(), buffer.size(), format, args...);
  return std::string(buffer.data(), static_cast<std::size_t>(needed));
}

std::string Text(std::string_view view) { return std::string(view); }

// Upper case by character: each UTF-8 character through the C library's
// Unicode case table ("café" -> "CAFÉ"); bytes that are not UTF-8 stay.
std::string UpperCaseUTF8(std::string_view text) {
  // Created once and reused; if the locale cannot be created, every byte takes the single-byte
  // path below.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  std::string out;
  out.reserve(text.size());
  std::mbstate_t in_state{};
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // ASCII bytes need no decoding and go through toupper one at a time.
    if (lead < 0x80 || utf8 == static_cast<locale_t>(nullptr)) {
      out += static_cast<char>(std::toupper(lead));
      ++i;
      continue;
    }
    // mbrtowc and wcrtomb follow the thread's locale, so it is switched to UTF-8 only around them
    // and restored on every path.
    const locale_t previous = uselocale(utf8);
    wchar_t wide = 0;
    const std::size_t length = std::mbrtowc(&wide, text.data() + i, text.size() - i, &in_state);
    // An invalid or truncated sequence, or a decoded null, resets the decoder and copies one byte
    // unchanged, so the scan always advances.
    if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2) || length == 0) {
      uselocale(previous);
      in_state = std::mbstate_t{};
      out += text[i++];
      continue;
    }
    char bytes[MB_LEN_MAX];
    std::mbstate_t out_state{};
    const wint_t upper = towupper_l(static_cast<wint_t>(wide), utf8);
    const std::size_t written = std::wcrtomb(bytes, static_cast<wchar_t>(upper), &out_state);
    uselocale(previous);
    // When the upper-case character cannot be encoded, the original bytes are kept.
    if (written == static_cast<std::size_t>(-1)) {
      out.append(text.substr(i, length));
    } else {
      out.append(bytes, written);
    }
    i += length;
  }
  return out;
}

}  // namespace

const char kNUpResetBlock[] =
    "%%KAV Begin N-Up_Setting\r\nuserdict /OrlixZKdict known\r\n{\r\nOrlixZKdict /KAVDoing_N_Up known\r\n"
    "{ 1 false OrlixZKdict /KAVDoing_N_Up get exec } if\r\n} if\r\n%%KAV End\r\n";
const char kOrientationFalseBlock[] = "%%BeginFeature: *VXOrientation False\n%%EndFeature\n";
const char kSameAsPageSizeBlock[] = "%%BeginFeature: *VXPrintSize SameAsPageSize\n\n%%EndFeature\n";
const char kDriverCommentBlock[] = "%%KAVDriver\n";
const char kPreparseEndBlock[] =
    "%%EndOrlixPreparse1: True\n/ZKXPPDInsertionComplete where { pop ZKXPPDInsertionComplete } if\n";

std::string SourceAppTypeBlock(std::string_view process_name) {
  const std::string upper = UpperCaseUTF8(process_name);
  // In the template each "%%%%" prints "%%", giving a "%%BeginFeature:" comment line.
  return Format("%%%%BeginFeature: *VXSourceAppType %s\n\n%%%%EndFeature\n", upper.c_str());
}

std::string FeatureLine(std::string_view keyword, std::string_view value) {
  return Format("%%%%BeginFeature: %s %s\n%%%%EndFeature\n", Text(keyword).c_str(), OneLineText(value).c_str());
}

std::string DynamicOptionBlock(std::string_view keyword, std::string_view value,
                               std::string_view keyword2, std::string_view value2) {
  return Format(
      "%%%%BeginFeature: %s %s\n /ZKXsetDynamicOption where\n        { pop (%s) (%s) ZKXsetDynamicOption } if\n"
      "%%%%EndFeature\n",
      Text(keyword).c_str(), OneLineText(value).c_str(), LineBreaksEscaped(keyword2).c_str(),
      LineBreaksEscaped(value2).c_str());
}

std::string ScaleBlock(int percent) {
  const int units = percent / 100;
  // Per cent becomes a factor digit by digit: 125 gives 1, 2 and 5, printed as "1.25", and 5 gives
  // "0.05".
  const int tenths = (percent / 10) % 10;
  const int hundredths = percent % 10;
  return Format(
      "%%%%BeginFeature: *VXScale %d\n userdict /ZKXKAVsetpageproperties known {  << /ZKXSetVXScale [ %d.%d%d ] >> "
      "ZKXKAVsetpageproperties } { /ZKXSetVXScale where { pop %d.%d%d ZKXSetVXScale } if } ifelse \n"
      "%%%%EndFeature\n",
      percent, units, tenths, hundredths, units, tenths, hundredths);
}

std::string CustomPrintSizeBlock(double width, double height) {
  return Format(
      "%%%%BeginFeature: *CustomPrintSize %.2f %.2f\n   userdict /ZKXKAVsetpageproperties known\n"
      "   {<< /ZKXsetPrintSize [ %.2f %.2f 0 0 1 ] >> ZKXKAVsetpageproperties} if\n%%%%EndFeature\n",
      width, height, width, height);
}

std::string Utf8VersionComment(std::string_view value) {
  // The space before the newline is part of the expected text.
  return Format("%%%%VXUTF8_Version: %s \n", Text(value).c_str());
}

bool HasUtf8Marker(std::string_view text) { return text.find(kUtf8Marker) != std::string_view::npos; }

std::string UnmarkUtf8(std::string_view text) {
  static constexpr std::string_view kMarker = kUtf8Marker;
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  // Markers are replaced left to right without overlap, and `from` moves past each one, so
  // "abEFBBBFcd" becomes "ab", the three bytes, then "cd".
  for (std::size_t at = text.find(kMarker); at != std::string_view::npos; at = text.find(kMarker, from)) {
    out.append(text.substr(from, at - from));
    out.append("\xEF\xBB\xBF");
    from = at + kMarker.size();
  }
  out.append(text.substr(from));
  return out;
}

std::string EscapeFirstParenthesis(std::string_view token, std::string_view text) {
  // Only the two parenthesis tokens have an escape. PostScript reads \050 and \051 inside a string
  // as the characters themselves, so an escaped parenthesis does not act as a string delimiter.
  const char* escape = token == "(" ? "\\050" : token == ")" ? "\\051" : nullptr;
  std::string out(text);
  if (escape == nullptr) return out;
  const std::size_t at = out.find(token);
  // Only the first occurrence is replaced; later ones stay as they are.
  if (at != std::string::npos) out.replace(at, token.size(), escape);
  return out;
}

}  // namespace orlix
