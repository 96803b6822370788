// One watermark: the line of text printed across the page, read from its
// description string, and its text as hexadecimal bytes in the encoding
// that the printer's font needs.
#pragma once

#include <string>

// Description fields, comma-separated: clear colour, x offset, y offset,
// red, green, blue, (unused), first page only ("1"), (unused), angle in
// tenths of a degree, (unused), (unused), font size, font name, and then the
// text: everything after the fourteenth comma, commas included.
class KAVWatermark {
 public:
  // Longest font name and text kept, in bytes.
  static constexpr std::size_t kMaxFontName = 63;
  static constexpr std::size_t kMaxText = 255;

  // A null description gives an empty watermark (all fields 0).
  explicit KAVWatermark(const char* description);

  // First page only becomes true exactly when `value` is "True".
  void SetFirstPageOnly(const wchar_t* value);

  // The text in the encoding of `language` (the PPD's language version) and
  // `fontName`, each byte as two upper-case hexadecimal digits. The first
  // call converts the stored text in place and caches the answer; later
  // calls answer the cache whatever their arguments.
  std::string GetWMTextInHex(const char* language, const char* fontName);

  bool clear_color() const { return clear_color_; }
  int x_offset() const { return x_offset_; }
  int y_offset() const { return y_offset_; }
  int red() const { return red_; }
  int green() const { return green_; }
  int blue() const { return blue_; }
  bool first_page_only() const { return first_page_only_; }
  int angle_tenths() const { return angle_tenths_; }
  int font_size() const { return font_size_; }
  const std::string& font_name() const { return font_name_; }
  // The text: UTF-8 until GetWMTextInHex converted it.
  const std::string& text() const { return text_; }
  const std::string& description() const { return description_; }

 private:
  bool clear_color_ = false;
  int x_offset_ = 0;
  int y_offset_ = 0;
  int red_ = 0;
  int green_ = 0;
  int blue_ = 0;
  bool first_page_only_ = false;
  int angle_tenths_ = 0;
  int font_size_ = 0;
  std::string font_name_;
  std::string text_;
  std::string description_;
  std::string hex_text_;
  bool converted_ = false;
};

namespace orlix {

// A font can set text vertically when its name ends in "-H" or "-V".
bool IsVerticalCapableFont(const char* font_name);

}  // namespace orlix
