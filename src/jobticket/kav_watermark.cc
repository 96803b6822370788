#include "jobticket/kav_watermark.h"

#include <climits>
#include <cwchar>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "util/iconv_text.h"

namespace {

constexpr int kTextField = 14;  // the text follows the fourteenth comma

// atoi's reading (leading blanks, sign, digits, stop at anything else),
// clamped to the int range instead of overflowing.
int ReadNumber(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  long long value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
    value = value * 10 + (field[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Cuts UTF-8 `text` to at most `limit` bytes without splitting a character.
std::string CutUtf8(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

bool IsOneOf(std::string_view value, std::initializer_list<std::string_view> choices) {
  for (std::string_view choice : choices) {
    if (value == choice) return true;
  }
  return false;
}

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
  const std::string_view rest(description_);

  std::vector<std::string_view> fields;
  std::size_t start = 0;
  bool has_text = true;
  while (static_cast<int>(fields.size()) < kTextField) {
    const std::size_t comma = rest.find(',', start);
    if (comma == std::string_view::npos) {
      fields.push_back(rest.substr(start));
      has_text = false;
      break;
    }
    fields.push_back(rest.substr(start, comma - start));
    start = comma + 1;
  }
  fields.resize(kTextField);  // missing fields read as empty

  clear_color_ = ReadNumber(fields[0]) != 0;
  x_offset_ = ReadNumber(fields[1]);
  y_offset_ = ReadNumber(fields[2]);
  red_ = ReadNumber(fields[3]);
  green_ = ReadNumber(fields[4]);
  blue_ = ReadNumber(fields[5]);
  first_page_only_ = fields[7] == "1";
  angle_tenths_ = ReadNumber(fields[9]);
  font_size_ = ReadNumber(fields[12]);
  font_name_ = std::string(fields[13].substr(0, kMaxFontName));
  if (has_text) text_ = CutUtf8(rest.substr(start), kMaxText);
}

void KAVWatermark::SetFirstPageOnly(const wchar_t* value) {
  first_page_only_ = value != nullptr && std::wcscmp(value, L"True") == 0;
}

std::string KAVWatermark::GetWMTextInHex(const char* language, const char* fontName) {
  if (converted_) return hex_text_;
  const std::string_view lang = language != nullptr ? language : "";

  std::string bytes;
  if (lang == "Chinese") {
    bytes = orlix::ConvertEncoding(text_, "UTF-8", "GBK").bytes;
    MoveEuroSignInGbk(bytes);
  } else if (IsOneOf(lang, {"Russian", "Turkish", "Polish", "Czech"})) {
    bytes = text_;  // the font of these languages takes UTF-8
  } else if (lang == "Japanese" && orlix::IsVerticalCapableFont(fontName)) {
    bytes = orlix::ConvertEncoding(text_, "UTF-8", "CP932").bytes;
  } else {
    bytes = orlix::ConvertEncoding(text_, "UTF-8", "ISO-8859-15").bytes;
    MoveEuroSign(bytes);
  }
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
