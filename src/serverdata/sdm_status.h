// Status values shared with the JP module.
#pragma once

inline constexpr int kSDMSuccess = 0;
inline constexpr int kSDMFailure = 4096;  // failure, or no data
inline constexpr int kSDMNullArgument = 7100;
