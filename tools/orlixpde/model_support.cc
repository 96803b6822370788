#include "model_support.h"

#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ppdx/model_options.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "ppdx/text_converter.h"
#include "ppdx/kav_ppd.h"

namespace orlixpde {

std::unique_ptr<KAVPPD> LoadModel(const char* command, const std::string& path) {
  std::string reason = UnreadableReason(path.c_str());
  if (!reason.empty()) {
    std::fprintf(stderr, "orlixpde %s: cannot read '%s': %s\n", command, path.c_str(),
                 reason.c_str());
    return nullptr;
  }
  // A PDF or an empty file: say so instead of a model of nothing.
  reason = NotAPPDReason(path.c_str());
  if (!reason.empty()) {
    std::fprintf(stderr, "orlixpde %s: '%s': %s\n", command, path.c_str(), reason.c_str());
    return nullptr;
  }
  PPDStream::ClearEndOfDocument();
  KAVPPD::Options(3);
  return std::make_unique<KAVPPD>(path, 3u, nullptr);
}

PPDXControl* FindControlByKey(KAVPPD& ppd, const std::string& key) {
  if (key.empty() || !ppd.GetControls()) return nullptr;
  std::string keyword = key[0] == '*' ? key : "*" + key;
  return ppd.GetControls()->Find(keyword.c_str(), nullptr, true);
}

bool SplitSetting(const std::string& text, std::pair<std::string, std::string>* setting) {
  size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  *setting = {text.substr(0, eq), text.substr(eq + 1)};
  return true;
}

bool TakeSettingOption(int argc, char** argv, int* i,
                       std::vector<std::pair<std::string, std::string>>* settings, std::string* error) {
  const char* arg = argv[*i];
  if (std::strncmp(arg, "-o", 2) != 0) return false;
  error->clear();
  std::string text;
  if (arg[2] != '\0') {
    text = arg + 2;
  } else if (*i + 1 < argc) {
    text = argv[++*i];
  } else {
    *error = "option '-o' needs KEY=VALUE";
    return true;
  }
  std::pair<std::string, std::string> setting;
  if (!SplitSetting(text, &setting)) {
    *error = "expected KEY=VALUE, got " + text;
    return true;
  }
  settings->push_back(std::move(setting));
  return true;
}

bool ApplySettings(const char* command, KAVPPD& ppd,
                   const std::vector<std::pair<std::string, std::string>>& settings) {
  for (const auto& [key, value] : settings) {
    PPDXControl* control = FindControlByKey(ppd, key);
    if (!control) {
      std::fprintf(stderr, "orlixpde %s: the PPD has no option '%s'\n", command, key.c_str());
      return false;
    }
    control->SetCurrentControlWithCFString(value);
  }
  return true;
}

std::string JsonString(const std::string& text) {
  std::string bytes = text;
  if (!orlix::IsValidUTF8(bytes))
    orlix::ConvertBytes(text, kPPDEncodingISOLatin1, kPPDEncodingUTF8, &bytes);
  std::string out = "\"";
  for (unsigned char c : bytes) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string JsonString(const char* text) {
  return text ? JsonString(std::string(text)) : std::string("null");
}

std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  char text[64];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

}  // namespace orlixpde
