#include "filters/command_answer.h"

namespace orlix {

namespace {

constexpr std::size_t kUuidLength = 36;

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool IsUuid(std::string_view text) {
  if (text.size() != kUuidLength) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !IsHex(text[i])) return false;
  }
  return true;
}

}  // namespace

std::string PrintableText(std::string_view text, std::size_t limit) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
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
  if (title.size() > kUuidLength && IsUuid(title.substr(title.size() - kUuidLength))) {
    return title.substr(0, title.size() - kUuidLength);
  }
  return title;
}

}  // namespace orlix
