/*
 * Converts a watermark between its comma-separated text form and WatermarkForm's fields, and
 * checks values before they are stored. ParseWatermarkForm splits off the first fourteen fields,
 * reads numbers with ReadNumber and cuts the font name and text with CutUtf8Text.
 * FormatWatermarkForm writes the fields back in the same order, passing the four unused fields
 * through so a parse-and-format round trip keeps them. WatermarkTextRoom formats the form without
 * its text to learn how many bytes the text may take. The validators decode UTF-8 strictly through
 * NextCodePoint, while CutUtf8Text only looks at continuation bytes.
 */
#include "jobticket/watermark_form.h"

#include <climits>
#include <vector>

namespace orlix {
namespace {

// Fields 0 to 13 are fixed; everything after them, commas included, is the text.
constexpr std::size_t kTextField = 14;  // the text follows the fourteenth comma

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
    // Stops once the value passes INT_MAX + 1, which long long still holds, so long digit runs
    // cannot overflow; stopping no lower lets "-2147483648" read as INT_MIN.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  // E.g. "99999999999" stops at 9999999999 and clamps to INT_MAX; with a minus sign it clamps to
  // INT_MIN.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Decodes one UTF-8 character at `i` into `out` and steps past it; false
// for a malformed, overlong or surrogate sequence.
bool NextCodePoint(std::string_view text, std::size_t& i, char32_t& out) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
  // Every continuation byte must lie inside the text, so i + extra >= size means the sequence is
  // cut short; leads 0x80 to 0xBF and 0xF8 up give -1.
  if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) return false;
  // 0x3F >> extra keeps the lead's payload: 0x1F, 0x0F or 0x07 for two, three or four bytes.
  char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (c & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  // Overlong forms are caught by comparing with the smallest code point each length may carry: C0
  // 80 decodes to 0, below 0x80, so it is refused; so are values past U+10FFFF and surrogates.
  if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  // i moves only on success, so a false answer leaves it at the bad sequence.
  i += static_cast<std::size_t>(extra) + 1;
  out = cp;
  return true;
}

}  // namespace

std::string CutUtf8Text(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

WatermarkForm ParseWatermarkForm(std::string_view description) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  bool has_text = true;
  // Splitting stops after fourteen fields so commas in the text stay part of it; when commas run
  // out, the last piece becomes a field and there is no text.
  while (fields.size() < kTextField) {
    const std::size_t comma = description.find(',', start);
    if (comma == std::string_view::npos) {
      fields.push_back(description.substr(start));
      has_text = false;
      break;
    }
    fields.push_back(description.substr(start, comma - start));
    start = comma + 1;
  }
  // Padding views are empty: numbers read 0, first-page reads false, and unused fields become
  // empty strings rather than the default "0".
  fields.resize(kTextField);  // missing fields read as empty

  WatermarkForm form;
  form.clear_colour = ReadNumber(fields[0]) != 0;
  form.x_offset = ReadNumber(fields[1]);
  form.y_offset = ReadNumber(fields[2]);
  form.red = ReadNumber(fields[3]);
  form.green = ReadNumber(fields[4]);
  form.blue = ReadNumber(fields[5]);
  form.unused[0] = std::string(fields[6]);
  // Only the exact field "1" sets the flag; " 1" or "01" does not, unlike the numeric fields.
  form.first_page_only = fields[7] == "1";
  form.unused[1] = std::string(fields[8]);
  form.angle_tenths = ReadNumber(fields[9]);
  form.unused[2] = std::string(fields[10]);
  form.unused[3] = std::string(fields[11]);
  form.font_size = ReadNumber(fields[12]);
  form.font_name = CutUtf8Text(fields[13], kMaxWatermarkFontBytes);
  // start is just past the fourteenth comma, since has_text stays true only when all fourteen were
  // found.
  form.text = has_text ? CutUtf8Text(description.substr(start), kMaxWatermarkTextBytes) : std::string();
  return form;
}

std::string FormatWatermarkForm(const WatermarkForm& form) {
  auto n = [](int value) { return std::to_string(value); };
  // The text goes last and unquoted, so its commas read back as text; every other field must hold
  // no comma to keep its position.
  return std::string(form.clear_colour ? "1" : "0") + "," + n(form.x_offset) + "," + n(form.y_offset) + "," +
         n(form.red) + "," + n(form.green) + "," + n(form.blue) + "," + form.unused[0] + "," +
         (form.first_page_only ? "1" : "0") + "," + form.unused[1] + "," + n(form.angle_tenths) + "," +
         form.unused[2] + "," + form.unused[3] + "," + n(form.font_size) + "," + form.font_name + "," + form.text;
}

bool IsUsableWatermarkFontName(std::string_view name) {
  if (name.empty() || name.size() > kMaxWatermarkFontBytes) return false;
  for (char c : name) {
    // Refuses controls, space and DEL; bytes 0x80 and up fail whether char is signed (negative, so
    // <= ' ') or unsigned (> '~').
    if (c <= ' ' || c > '~') return false;
    if (std::string_view(",()<>[]{}/%").find(c) != std::string_view::npos) return false;
  }
  return true;
}

bool IsUsableWatermarkText(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    if (!NextCodePoint(text, i, cp)) return false;
    // After NextCodePoint refuses malformed UTF-8, C0 controls, DEL and U+0080 to U+009F are
    // refused; an empty text passes.
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) return false;
  }
  return true;
}

std::size_t WatermarkTextRoom(const WatermarkForm& form) {
  WatermarkForm empty = form;
  empty.text.clear();
  // The prefix ends with the fourteenth comma. For defaults,
  // "0,0,0,0,0,0,0,0,0,0,0,0,72,Helvetica," is 37 bytes, leaving 218.
  const std::size_t prefix = FormatWatermarkForm(empty).size();
  // A prefix of 255 bytes or more gives 0 instead of wrapping the unsigned subtraction.
  return prefix >= kMaxWatermarkFormBytes ? 0 : kMaxWatermarkFormBytes - prefix;
}

}  // namespace orlix
