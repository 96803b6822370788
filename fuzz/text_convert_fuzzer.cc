// Text conversion across the encodings a PPD may declare, the hexadecimal
// substrings of PPD text, the wide-text conversions of the server-data code
// and the iconv conversion of the job ticket. The first input byte picks the
// declared encoding, the language and the output; the rest is the text.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "util/iconv_text.h"
#include "ppdx/text_converter.h"
#include "serverdata/wide_text.h"

namespace {

constexpr const char* kDeclared[] = {"ISOLatin1",   "ISOLatin2",   "ISOLatin5", "JIS83-RKSJ",
                                     "MacStandard", "WindowsANSI", "UTF-8",     "Unknown"};
constexpr const char* kLanguages[] = {"English", "Japanese", "Chinese", "Russian"};
constexpr std::uint32_t kOutputs[] = {kPPDEncodingUTF8, kPPDEncodingISOLatin1,
                                      kPPDEncodingShiftJIS, kPPDEncodingMacRoman};
constexpr const char* kIconvNames[] = {"UTF-8", "GBK", "CP932", "ISO-8859-15"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t pick = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const char* declared = kDeclared[pick & 7];
  const char* language = kLanguages[(pick >> 3) & 3];
  const std::uint32_t output = kOutputs[(pick >> 5) & 3];

  // Display strings are UTF-8 whatever the PPD declared.
  TextConverter display(declared, language, kPPDEncodingUTF8);
  std::string c_text = text.substr(0, text.find('\0'));
  std::string shown = display.ConvertToCFString(c_text.c_str());
  FUZZ_CHECK(orlix::IsValidUTF8(shown), "a display string is not UTF-8");

  // In-place conversion into a buffer that may be too small.
  TextConverter converter(declared, language, output);
  const std::size_t capacity = 1 + (pick >> 1) % 48 + c_text.size() / 2;
  std::vector<char> buffer(capacity, '\0');
  std::memcpy(buffer.data(), c_text.data(), std::min(c_text.size(), capacity - 1));
  converter.Convert(buffer.data(), buffer.size());
  FUZZ_CHECK(std::memchr(buffer.data(), '\0', buffer.size()) != nullptr,
             "a converted buffer is not terminated inside its size");
  std::string owned = text;
  converter.Convert(&owned);

  TextConverter::DehexBufferFill(text);
  char small[24];
  TextConverter::CFStringToCstring(shown, small, 1 + pick % sizeof small);
  FUZZ_CHECK(std::strlen(small) < 1 + pick % sizeof small, "a C string overran its size");

  std::string converted;
  if (orlix::ConvertBytes(text, TextConverter::LanguageStringToEncoding(declared), output, &converted) &&
      output == kPPDEncodingUTF8) {
    FUZZ_CHECK(orlix::IsValidUTF8(converted), "a conversion into UTF-8 gave something else");
  }

  orlix::ConvertEncoding(text, kIconvNames[pick & 3], kIconvNames[(pick >> 2) & 3]);

  if (std::optional<std::wstring> wide = orlix::Utf8ToWide(text)) {
    FUZZ_CHECK(orlix::WideToUtf8(*wide) == text, "UTF-8 changes through wide text");
  }
  std::wstring raw(text.size() / sizeof(wchar_t), L'\0');
  std::memcpy(raw.data(), text.data(), raw.size() * sizeof(wchar_t));
  std::string utf8 = orlix::WideToUtf8(raw);
  FUZZ_CHECK(orlix::IsValidUTF8(utf8), "wide text gave invalid UTF-8");
  return 0;
}
