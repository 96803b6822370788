// Conversion of PPD text (translations, job-note texts) from the encoding the
// PPD declares with *LanguageEncoding into display strings (UTF-8) and into
// 8-bit text in the system encoding, with PPD hexadecimal substrings resolved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class PPDX;

// Encoding numbers of the model (the original platform's numbering).
enum : uint32_t {
  kPPDEncodingMacRoman = 0,
  kPPDEncodingISOLatin1 = 513,
  kPPDEncodingISOLatin2 = 514,
  kPPDEncodingISOLatin5 = 521,
  kPPDEncodingWindowsLatin1 = 1280,
  kPPDEncodingShiftJIS = 2561,
  kPPDEncodingUTF8 = 0x08000100,
  kPPDEncodingNone = 65535,
};

// Status values of the converter.
enum : int {
  kTextConvOK = 0,
  kTextConvParamErr = -50,   // null buffer
  kTextConvMemFullErr = -108,
  kTextConvFailed = -1,      // the conversion service refused the text
};

// Languages whose PPD text is taken in the declared encoding even when it
// holds bytes above 127; for every other language such text is Mac Roman.
class HexLanguageExceptions {
 public:
  static bool IsException(const char* language);
};

namespace orlix {
struct IconvCloser {
  void operator()(void* cd) const;
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;
// Opens an iconv descriptor from one model encoding to another; null when
// either is unknown to the conversion service.
IconvHandle OpenIconv(uint32_t from, uint32_t to);
// Converts `in` from one model encoding to another; false when a byte
// sequence cannot be converted.
bool ConvertBytes(std::string_view in, uint32_t from, uint32_t to, std::string* out);
// Runs an open descriptor over `in`; false on an unconvertible sequence.
bool ConvertWith(void* context, std::string_view in, std::string* out);
// The process's descriptor from one encoding to another, opened at first
// use and kept; null when iconv cannot convert between them.
void* SharedIconv(uint32_t from, uint32_t to);
bool IsValidUTF8(std::string_view text);
// PPD text (a job note's default, say) as UTF-8: text that is UTF-8 stays as
// it is; other text is read in the PPD's declared *LanguageEncoding (its
// name, or null), and where that is unknown or does not fit, byte by byte as
// ISO Latin-1. No byte is ever dropped.
std::string PPDTextToUTF8(std::string_view text, const char* languageEncoding);
// The name iconv knows an encoding by, or null.
const char* IconvName(uint32_t encoding);
}  // namespace orlix

class TextConverter {
 public:
  // From the PPD's *LanguageEncoding and *LanguageVersion texts; the output is
  // the system's text encoding. An unknown encoding name leaves it invalid.
  TextConverter(const char* languageEncoding, const char* languageVersion);
  TextConverter(const char* languageEncoding, const char* languageVersion, uint32_t output);
  TextConverter(uint32_t input, uint32_t output);
  // From a model's *LanguageEncoding and *LanguageVersion.
  explicit TextConverter(const PPDX& model);
  TextConverter(const PPDX& model, uint32_t output);
  // The encoding number of a model's *LanguageEncoding.
  static uint32_t GetPPDEncoding(const PPDX& model);
  virtual ~TextConverter();
  TextConverter(const TextConverter&) = delete;
  TextConverter& operator=(const TextConverter&) = delete;

  static uint32_t LanguageStringToEncoding(const char* name);
  static uint32_t GetCurrentEncoding();  // the system's text encoding (UTF-8)

  void Initialize();
  bool Create();  // (re)creates the input-to-output context
  bool ValidConverter() const { return valid_; }
  uint32_t GetInputEncoding() const { return input_; }
  uint32_t GetOutputEncoding() const { return output_; }
  int Status() const { return status_; }
  const std::string& Language() const { return language_; }

  // Display string (UTF-8) of 8-bit PPD text; null gives "". The limit is
  // kept for callers' sake and not used.
  std::string ConvertToCFString(const char* text, size_t limit = 256);
  // The same into `result`, reusing its room (readers that convert many
  // texts in a row keep one).
  void ConvertToCFString(std::string_view text, std::string* result);
  // Converts the terminated text in `buffer` in place into the output
  // encoding, keeping at most size - 1 bytes. Returns the status.
  int Convert(char* buffer, size_t size);
  // The same on an owned text; false leaves `text` unchanged.
  bool Convert(std::string* text);

  // Resolves PPD hexadecimal substrings ("<41 42>" -> "AB"). A malformed
  // substring and everything after it is copied unchanged.
  static std::string DehexBufferFill(std::string_view text);
  // UTF-8 text to the system encoding; "Translation Error" when impossible,
  // cut to size - 1 bytes.
  static void CFStringToCstring(const std::string& string, char* buffer, size_t size);

 private:
  uint32_t input_ = kPPDEncodingNone;
  uint32_t output_ = kPPDEncodingNone;
  void* context_ = nullptr;  // the process's descriptor for input_ to output_ (SharedIconv)
  bool valid_ = false;
  std::string language_;
  int status_ = kTextConvOK;
};
