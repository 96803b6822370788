#include "jobticket/job_note_text.h"

#include <cstring>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace orlix {
namespace {

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length;
  unsigned min_code;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    min_code = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    min_code = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    min_code = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  unsigned code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < min_code || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string AdjustLdapUserName(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 1);
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '/' && i + 1 < name.size() && (name[i + 1] == ':' || name[i + 1] == '/')) {
      if (name[i + 1] == ':') out += '/';
      out.append(name.substr(i));
      break;
    }
    out += name[i];
  }
  if (out.size() > kMaxUserNameBytes) out.resize(kMaxUserNameBytes);
  return out;
}

std::string LoginUserFullName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return {};
  }
  std::string gecos = found->pw_gecos != nullptr ? found->pw_gecos : "";
  gecos = gecos.substr(0, gecos.find(','));
  if (!gecos.empty()) return gecos;
  return found->pw_name != nullptr ? found->pw_name : "";
}

std::string ApplicationTextToUTF8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      ++i;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

}  // namespace orlix

void ConvertTextFromApplicationToUTF8(const char* text, char* out) {
  if (text == nullptr || out == nullptr) return;
  const std::string converted = orlix::ApplicationTextToUTF8(text);
  std::memcpy(out, converted.c_str(), converted.size() + 1);
}
