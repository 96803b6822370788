/*
 * Moves values between a ticket's print settings and its callers. Set copies a dictionary of
 * option values into the settings, skipping two colour keywords whatever their letter case. Get
 * reads one value back as an int and tells exact conversions apart from truncated or clamped ones.
 */
#include "jobticket/job_ticket.h"

#include <cmath>
#include <limits>

#include "host/host_status.h"

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only ASCII letters are folded; every other byte must match exactly.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool IsDynamicColourOption(std::string_view keyword) {
  return EqualsIgnoringCase(keyword, "*VXSpotPriority") || EqualsIgnoringCase(keyword, "*VXGrayOverride");
}

}  // namespace

void JobTicket::Set(std::string_view, std::string_view, const orlix::PlistDictionary& values) {
  if (settings_ == nullptr) return;
  for (const auto& [key, value] : values) {
    if (IsDynamicColourOption(key)) continue;
    settings_->SetValue(key, value);
  }
}

int JobTicket::Get(std::string_view key, int& value) const {
  if (settings_ == nullptr) return orlix::kHostBadArgument;
  std::optional<orlix::PlistValue> stored = settings_->GetValue(key);
  // A missing key answers a status, not 0, so callers can tell "absent" from "not a usable
  // number".
  if (!stored) return orlix::kHostNotAvailable;

  constexpr auto kMin = std::numeric_limits<int>::min();
  constexpr auto kMax = std::numeric_limits<int>::max();
  if (const std::int64_t* number = stored->AsInteger()) {
    value = static_cast<int>(*number);
    return (*number >= kMin && *number <= kMax) ? 1 : 0;
  }
  if (const double* real = stored->AsReal()) {
    if (std::isnan(*real)) return 0;
    const double truncated = std::trunc(*real);
    // Reals beyond the int range are clamped: 3e9 gives INT_MAX and the answer 0. Also, 2.5 gives
    // 2 and 0, and 7.0 gives 7 and 1.
    if (truncated < kMin) {
      value = kMin;
    } else if (truncated > kMax) {
      value = kMax;
    } else {
      value = static_cast<int>(truncated);
    }
    return (truncated == *real && truncated >= kMin && truncated <= kMax) ? 1 : 0;
  }
  return 0;
}
