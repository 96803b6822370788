// The administrator's customization document carried in a PPD as the
// server-data section "*DMT_Injection" (chunk lines *DMT_Injection0000...).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orlix {

inline constexpr const char* kDmtInjectionKey = "*DMT_Injection";

// Decodes the collected *DMT_Injection lines: the section holds wide text
// (32-bit characters, up to the first NUL), returned as UTF-8. Nullopt when
// the lines hold no section or it is empty.
std::optional<std::string> DecodeDmtInjection(std::string_view injection_lines);

}  // namespace orlix
