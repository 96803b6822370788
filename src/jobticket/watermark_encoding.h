// Which characters a watermark's text can carry to the printer: the text is
// sent in the encoding its font is set up for (Latin 9 unless the queue's
// language and font choose another), and a character that encoding cannot
// hold would be lost on the way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orlix {

// The iconv name of the encoding a watermark's text is printed in, for a
// queue of `language` (the PPD's language version) and the watermark's font.
const char* WatermarkTextEncoding(std::string_view language, std::string_view font_name);

// The characters of `text` (UTF-8) that a watermark of `font_name` on a
// queue of `language` cannot print, each once, in the order they first
// appear (a malformed byte counts as one).
std::vector<std::string> UnprintableWatermarkCharacters(std::string_view text, std::string_view language,
                                                        std::string_view font_name);

// `characters` for a message: each quoted with its code point,
// "“紙” (U+7D19), “😀” (U+1F600)".
std::string NameCharacters(const std::vector<std::string>& characters);

}  // namespace orlix
