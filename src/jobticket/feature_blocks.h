// The fixed PostScript blocks of a job's feature code, each filled from its
// template. Kept apart from the walk that orders them so that every text can
// be checked byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace orlix {

// Resets the N-up state an old page-layout host left behind.
extern const char kNUpResetBlock[];
// Added instead of the orientation option's own code.
extern const char kOrientationFalseBlock[];
// The print size equals the page size.
extern const char kSameAsPageSizeBlock[];
// Identifies the driver to the queue's filter (kSiteDriverComment).
extern const char kDriverCommentBlock[];
// Ends the filter's preparse (kSitePreparseEnd).
extern const char kPreparseEndBlock[];

// The host process name (upper case) as the source application.
std::string SourceAppTypeBlock(std::string_view process_name);
// "%%BeginFeature: <keyword> <value>\n%%EndFeature\n".
std::string FeatureLine(std::string_view keyword, std::string_view value);
// An option the server applies at run time: the first pair names it in the
// header, the second is handed to ZKXsetDynamicOption.
std::string DynamicOptionBlock(std::string_view keyword, std::string_view value,
                               std::string_view keyword2, std::string_view value2);
// The scale in per cent, written as a factor with two decimals.
std::string ScaleBlock(int percent);
std::string CustomPrintSizeBlock(double width, double height);
// "%%VXUTF8_Version: <value> \n".
std::string Utf8VersionComment(std::string_view value);

// Six hexadecimal characters that stand for the UTF-8 byte-order mark inside
// a text value.
inline constexpr char kUtf8Marker[] = "EFBBBF";
bool HasUtf8Marker(std::string_view text);
// Replaces every marker by the three bytes it stands for.
std::string UnmarkUtf8(std::string_view text);

// Escapes the first occurrence of `token` ("(" or ")") in `text` as "\050"
// or "\051"; other tokens and texts without it are left alone.
std::string EscapeFirstParenthesis(std::string_view token, std::string_view text);

}  // namespace orlix

// The escape as the feature-code walk names it: `text` with the first `token`
// escaped.
inline std::string replaceWithBackslashIfNeeded(const char* token, std::string_view text) {
  return orlix::EscapeFirstParenthesis(token != nullptr ? token : "", text);
}
