// Buffer limits and delimiter sets shared by the PPD readers.
#pragma once

#include <cstddef>

// Room for one line, one token or one quoted value, terminator included.
inline constexpr std::size_t kLineSizeLimit = 256;
// Room for one PostScript invocation value.
inline constexpr std::size_t kQuotesStringSizeLimit = 4096;
// Bytes a token or a line may hold (one less than the buffer).
inline constexpr std::size_t kMaxTokenBytes = kLineSizeLimit - 1;

// Delimiter sets: plain byte strings, order inside a set does not matter.
inline constexpr char kMainKeywordDelimiters[] = " \t:";
inline constexpr char kOptionKeywordDelimiters[] = "/:";
inline constexpr char kTranslationStringDelimiters[] = ":";
inline constexpr char kFlagKeywordDelimiters[] = "|:\"";
inline constexpr char kEndofLineDelimiters[] = "\n\r";
inline constexpr char kRangeStringDelimiters[] = ";(;)";
inline constexpr char kFloatRangeStringDelimiters[] = ";(;)";
inline constexpr char kSpecialOptionKeywordDelimiter[] = ":";
inline constexpr char kConstraintDelimiters[] = " \t";
