#include "jobticket/kav_watermark.h"

#include <cwchar>
#include <string>
#include <string_view>
#include <utility>

#include "jobticket/watermark_encoding.h"
#include "jobticket/watermark_form.h"
#include "util/iconv_text.h"
#include "util/log.h"

namespace {

// Latin 9 puts the euro sign at 0xA4; the watermark resource re-encodes its
// font with /Euro at 0x80.
void MoveEuroSign(std::string& bytes) {
  for (char& c : bytes) {
    if (static_cast<unsigned char>(c) == 0xA4) c = static_cast<char>(0x80);
  }
}

// The same move for GBK text, but only at single-byte positions: 0xA4 is
// also a lead and trail byte of double-byte characters (工 is B9 A4), which
// must stay intact.
void MoveEuroSignInGbk(std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x81 && byte <= 0xFE && i + 1 < bytes.size()) {
      ++i;  // skip the trail byte
    } else if (byte == 0xA4) {
      bytes[i] = static_cast<char>(0x80);
    }
  }
}

}  // namespace

namespace orlix {

bool IsVerticalCapableFont(const char* font_name) {
  if (font_name == nullptr) return false;
  const std::string_view name(font_name);
  return name.size() >= 2 && (name.ends_with("-H") || name.ends_with("-V"));
}

}  // namespace orlix

KAVWatermark::KAVWatermark(const char* description) {
  if (description == nullptr) return;
  description_ = description;
  const orlix::WatermarkForm form = orlix::ParseWatermarkForm(description_);
  clear_color_ = form.clear_colour;
  x_offset_ = form.x_offset;
  y_offset_ = form.y_offset;
  red_ = form.red;
  green_ = form.green;
  blue_ = form.blue;
  first_page_only_ = form.first_page_only;
  angle_tenths_ = form.angle_tenths;
  font_size_ = form.font_size;
  font_name_ = form.font_name;
  text_ = form.text;
}

void KAVWatermark::SetFirstPageOnly(const wchar_t* value) {
  first_page_only_ = value != nullptr && std::wcscmp(value, L"True") == 0;
}

std::string KAVWatermark::GetWMTextInHex(const char* language, const char* fontName) {
  if (converted_) return hex_text_;
  const std::string_view lang = language != nullptr ? language : "";

  // The same choice of encoding the print path checks the text against.
  const char* encoding = orlix::WatermarkTextEncoding(lang, fontName != nullptr ? fontName : "");
  const std::string_view chosen = encoding;
  std::string bytes;
  bool complete = true;
  if (chosen == "UTF-8") {
    bytes = text_;  // the font of these languages takes UTF-8
  } else {
    orlix::ConvertedText converted = orlix::ConvertEncoding(text_, "UTF-8", encoding);
    complete = converted.complete;
    bytes = std::move(converted.bytes);
    if (chosen == "GBK") MoveEuroSignInGbk(bytes);
    if (chosen == "ISO-8859-15") MoveEuroSign(bytes);
  }
  // The print path refuses such texts before it gets here; a caller that
  // did not check must at least leave a trace.
  if (!complete) orlix::LogLine(orlix::LogLevel::kWarning, "watermark text cut where its font's encoding ends");
  text_ = bytes;

  static constexpr char kDigits[] = "0123456789ABCDEF";
  hex_text_.clear();
  hex_text_.reserve(bytes.size() * 2);
  for (unsigned char byte : bytes) {
    hex_text_ += kDigits[byte >> 4];
    hex_text_ += kDigits[byte & 0x0F];
  }
  converted_ = true;
  return hex_text_;
}
