// Keeps override values that are secrets out of the DMT diagnostics.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "util/secret_keys.h"

namespace orlix {

// True when an override key names a secret (IsSecretKeyName: "UserPassword",
// "Passcode", "JobPIN", "VXUserAuthPwd"; not "Mapping" or "Spinner"), or is
// among the keys `known` marks (the model's secret job notes), when given.
bool IsSecretOverrideKey(std::wstring_view key, const SecretKeys* known = nullptr);

// Where the values of secret entries lie in a text: for every <KAVPPD
// element whose key is secret, the contents of its default="..." and
// value="..." attributes.
struct TextSpan {
  std::size_t begin;
  std::size_t end;
};
std::vector<TextSpan> FindSecretValues(std::wstring_view text, const SecretKeys* known = nullptr);

// UTF-8 of text[begin, end) with each secret value in it replaced by
// MaskedSecret ("(N characters)").
std::string MaskSecretValues(std::wstring_view text, std::size_t begin, std::size_t end,
                             const std::vector<TextSpan>& secrets);

}  // namespace orlix
