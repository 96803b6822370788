/*
 * Text helpers shared by the command answers: they make outside text printable for log lines, read
 * a lone NUL as empty text, and strip a trailing ticket id from a command title.
 */
#include "filters/command_answer.h"

#include "filters/ticket_lookup.h"

namespace orlix {

namespace {

constexpr std::size_t kUuidLength = 36;

}  // namespace

std::string PrintableText(std::string_view text, std::size_t limit) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Every byte outside printable ASCII becomes '?', so one multibyte UTF-8 character shows as
    // several.
    out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  }
  if (text.size() > limit) out += "...";
  return out;
}

std::string_view EffectiveText(std::string_view text) {
  if (text.size() == 1 && text[0] == '\0') return {};
  return text;
}

std::string_view CommandBaseName(std::string_view title) {
  // The title must be longer than 36 characters, so a title that is only an id is returned whole.
  if (title.size() > kUuidLength && IsTicketId(title.substr(title.size() - kUuidLength))) {
    return title.substr(0, title.size() - kUuidLength);
  }
  return title;
}

}  // namespace orlix
