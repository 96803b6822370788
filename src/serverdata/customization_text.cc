// Customization text from the *DMT_Injection section.
#include "serverdata/customization_text.h"

#include <cstring>

#include "serverdata/section_data.h"
#include "serverdata/wide_text.h"

namespace orlix {

std::optional<std::string> DecodeDmtInjection(std::string_view injection_lines) {
  std::optional<std::string> bytes = stringReadData(injection_lines, kDmtInjectionKey, nullptr);
  if (!bytes || bytes->size() < sizeof(wchar_t)) return std::nullopt;
  std::wstring wide(bytes->size() / sizeof(wchar_t), L'\0');
  std::memcpy(wide.data(), bytes->data(), wide.size() * sizeof(wchar_t));
  // Like the C library's conversion, the text ends at the first NUL.
  wide.resize(std::wcslen(wide.c_str()));
  if (wide.empty()) return std::nullopt;
  return WideToUtf8(wide);
}

}  // namespace orlix
