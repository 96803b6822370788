// The text form of a watermark, field by field: what the panel stores, the
// command line's --watermark takes and the job-properties window edits.
//
//   clear,x,y,red,green,blue,(unused),first-page,(unused),angle,(unused),
//   (unused),size,font,text
//
// The text is everything after the fourteenth comma, commas included.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace orlix {

// Watermarks one queue keeps (the exchange with the job-properties window
// carries no more).
inline constexpr int kMaxWatermarks = 20;
// Longest text form that travels whole to the job-properties window and
// back (its field is 256 bytes with the terminator).
inline constexpr std::size_t kMaxWatermarkFormBytes = 255;
// Longest font name and text a watermark keeps, in bytes.
inline constexpr std::size_t kMaxWatermarkFontBytes = 63;
inline constexpr std::size_t kMaxWatermarkTextBytes = 255;

// The values an editor offers; the printer takes any integer, these are the
// ones that still put the text on a page.
inline constexpr int kWatermarkMinOffset = -1500;  // points from the centre
inline constexpr int kWatermarkMaxOffset = 1500;
inline constexpr int kWatermarkMinSize = 4;  // points
inline constexpr int kWatermarkMaxSize = 720;
inline constexpr int kWatermarkMinAngle = -3600;  // tenths of a degree
inline constexpr int kWatermarkMaxAngle = 3600;

struct WatermarkForm {
  bool clear_colour = false;  // the transparent separation with overprint, not RGB
  int x_offset = 0;           // points right of the page centre
  int y_offset = 0;           // points above the page centre
  int red = 0, green = 0, blue = 0;  // 0 to 255
  bool first_page_only = false;
  int angle_tenths = 0;  // counter-clockwise
  int font_size = 72;
  std::string font_name = "Helvetica";  // PostScript name
  std::string text;                      // UTF-8
  // Fields 7, 9, 11 and 12 as found, kept so a stored form survives an edit.
  std::array<std::string, 4> unused = {"0", "0", "0", "0"};

  bool operator==(const WatermarkForm&) const = default;
};

// Reads a text form with the C atoi rules for numbers; missing fields read
// as empty (0). The font name is cut to 63 bytes and the text to 255 bytes,
// both at a character boundary.
WatermarkForm ParseWatermarkForm(std::string_view description);

// The text form of `form`; numbers in decimal, flags as "1" or "0".
std::string FormatWatermarkForm(const WatermarkForm& form);

// A PostScript font name the form can carry: 1 to 63 printable ASCII
// characters, none of them blank, a comma or a PostScript delimiter.
bool IsUsableWatermarkFontName(std::string_view name);

// A text the form can carry: UTF-8 without control characters.
bool IsUsableWatermarkText(std::string_view text);

// The longest text, in bytes, that keeps the form of `form` within
// kMaxWatermarkFormBytes.
std::size_t WatermarkTextRoom(const WatermarkForm& form);

// `text` cut to at most `limit` bytes without splitting a UTF-8 character.
std::string CutUtf8Text(std::string_view text, std::size_t limit);

}  // namespace orlix
