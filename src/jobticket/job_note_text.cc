/*
 * Shapes job-note text before it goes into the job: it rewrites a directory-server user name,
 * looks up the running user's full name through the reentrant password-database call, and converts
 * application text to UTF-8 by handing it to the PPD text converter.
 */
#include "jobticket/job_note_text.h"

#include <cstring>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#include "ppdx/text_converter.h"

namespace orlix {

std::string AdjustLdapUserName(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 1);
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Example: "a/:b" copies "a", meets "/:", adds one "/" and appends "/:b", giving "a//:b"; in
    // "a//b/:c" the "//" comes first, so the rest is copied unchanged.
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
  // sysconf answers -1 when it sets no limit, so a fixed 16384-byte buffer is used then.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return {};
  }
  std::string gecos = found->pw_gecos != nullptr ? found->pw_gecos : "";
  // find answers npos when there is no comma, and substr then keeps the whole field.
  gecos = gecos.substr(0, gecos.find(','));
  if (!gecos.empty()) return gecos;
  return found->pw_name != nullptr ? found->pw_name : "";
}

std::string ApplicationTextToUTF8(std::string_view text, const char* language_encoding) {
  return PPDTextToUTF8(text, language_encoding);
}

}  // namespace orlix

void ConvertTextFromApplicationToUTF8(const char* text, char* out) {
  if (text == nullptr || out == nullptr) return;
  const std::string converted = orlix::ApplicationTextToUTF8(text);
  std::memcpy(out, converted.c_str(), converted.size() + 1);
}
