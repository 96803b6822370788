// PPD text conversion over glibc iconv.
#include "ppdx/text_converter.h"

#include "ppdx/ppdx.h"

#include <errno.h>
#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>

namespace {

constexpr std::array<const char*, 17> kExceptionLanguages = {
    "Japanese", "ChineseTrad", "ChineseSimp", "Chinese",  "Korean",   "Czech",
    "Russian",  "Bulg",        "Estonian",    "Greek",    "Hungarian", "Latvian",
    "Lithuanian", "Polish",    "Romanian",    "Slovak",   "Slovenian"};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// True when `text` is plain ASCII without a '<' (which opens a hex run):
// such text reads the same in every encoding we take and converts to
// itself. Eight bytes a step, since every translation of a choice passes
// here.
bool IsPlainASCII(std::string_view text) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kOpens = kOnes * static_cast<unsigned char>('<');
  auto plain = [](const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    const std::uint64_t opens = word ^ kOpens;  // a zero byte where a '<' is
    return ((word | ((opens - kOnes) & ~opens)) & kHigh) == 0;
  };
  const char* p = text.data();
  const std::size_t n = text.size();
  if (n >= 8) {
    // The last eight bytes, read last, overlap the steps before them.
    for (std::size_t at = 0; at + 8 < n; at += 8)
      if (!plain(p + at)) return false;
    return plain(p + n - 8);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (static_cast<unsigned char>(p[i]) > 127 || p[i] == '<') return false;
  }
  return true;
}

bool HasHighBytes(std::string_view text) {
  for (unsigned char c : text)
    if (c > 127) return true;
  return false;
}

// Every byte read as ISO 8859-1: always a valid UTF-8 result.
std::string Latin1ToUTF8(std::string_view in) {
  std::string out;
  out.reserve(in.size() * 2);
  for (unsigned char c : in) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace

bool HexLanguageExceptions::IsException(const char* language) {
  if (!language) return false;
  for (const char* name : kExceptionLanguages)
    if (!std::strcmp(name, language)) return true;
  return false;
}

namespace orlix {

bool IsValidUTF8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + n >= text.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      unsigned char d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = cp << 6 | (d & 0x3F);
    }
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

void IconvCloser::operator()(void* cd) const {
  if (cd) iconv_close(static_cast<iconv_t>(cd));
}

const char* IconvName(uint32_t encoding) {
  switch (encoding) {
    case kPPDEncodingMacRoman: return "MACINTOSH";
    case kPPDEncodingISOLatin1: return "ISO-8859-1";
    case kPPDEncodingISOLatin2: return "ISO-8859-2";
    case kPPDEncodingISOLatin5: return "ISO-8859-9";
    case kPPDEncodingWindowsLatin1: return "CP1252";
    // CP932 keeps 0x5C a backslash, as PostScript and PPD text expect.
    case kPPDEncodingShiftJIS: return "CP932";
    case kPPDEncodingUTF8: return "UTF-8";
    default: return nullptr;
  }
}

IconvHandle OpenIconv(uint32_t from, uint32_t to) {
  const char* f = IconvName(from);
  const char* t = IconvName(to);
  if (!f || !t) return nullptr;
  iconv_t cd = iconv_open(t, f);
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return IconvHandle(cd);
}

bool ConvertWith(void* context, std::string_view in, std::string* out) {
  iconv_t cd = static_cast<iconv_t>(context);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset shift state
  std::string result(in.size() * 3 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  size_t used = 0;
  while (true) {
    char* dst = result.data() + used;
    size_t dstLeft = result.size() - used;
    size_t r = iconv(cd, srcLeft ? &src : nullptr, &srcLeft, &dst, &dstLeft);
    used = result.size() - dstLeft;
    if (r != static_cast<size_t>(-1)) {
      if (srcLeft == 0) break;
      continue;
    }
    if (errno == E2BIG) {
      result.resize(result.size() * 2);
      continue;
    }
    return false;  // EILSEQ or EINVAL: not convertible
  }
  // A copy of the used bytes only: the model keeps many of these texts, and
  // the working buffer is three times the input.
  out->assign(result.data(), used);
  return true;
}

bool ConvertBytes(std::string_view in, uint32_t from, uint32_t to, std::string* out) {
  // Text in the encoding it is asked for still goes through the conversion
  // when it has high bytes: an undefined code page byte must be refused, not
  // copied. iconv reads UTF-8 beyond U+10FFFF, so UTF-8 is checked here.
  if (from == kPPDEncodingUTF8 && !IsValidUTF8(in)) return false;
  // Every encoding we convert between reads bytes below 128 as ASCII, so
  // ASCII text (most PPD translations) is its own conversion.
  if (IconvName(from) && IconvName(to) && !HasHighBytes(in)) {
    out->assign(in);  // into the room `out` already has
    return true;
  }
  void* cd = SharedIconv(from, to);
  if (!cd) return false;
  return ConvertWith(cd, in, out);
}

void* SharedIconv(uint32_t from, uint32_t to) {
  // One descriptor per pair of encodings for the life of the process: the
  // parse converts thousands of translations, every parse makes a
  // converter, and opening and closing a descriptor costs far more than a
  // conversion. (Single-threaded, as the model is; ConvertWith resets the
  // shift state before each use.)
  static std::map<std::pair<uint32_t, uint32_t>, IconvHandle> descriptors;
  IconvHandle& cd = descriptors[{from, to}];
  if (!cd) cd = OpenIconv(from, to);
  return cd.get();
}

std::string PPDTextToUTF8(std::string_view text, const char* languageEncoding) {
  if (IsValidUTF8(text)) return std::string(text);
  std::string out;
  const uint32_t declared = TextConverter::LanguageStringToEncoding(languageEncoding);
  if (declared != kPPDEncodingNone && declared != kPPDEncodingUTF8 &&
      ConvertBytes(text, declared, kPPDEncodingUTF8, &out))
    return out;
  // Each byte a character: nothing is lost, even where the declared
  // encoding does not fit.
  out.clear();
  ConvertBytes(text, kPPDEncodingISOLatin1, kPPDEncodingUTF8, &out);
  return out;
}

}  // namespace orlix

TextConverter::TextConverter(const char* languageEncoding, const char* languageVersion)
    : TextConverter(languageEncoding, languageVersion, GetCurrentEncoding()) {}

TextConverter::TextConverter(const char* languageEncoding, const char* languageVersion,
                             uint32_t output)
    : input_(LanguageStringToEncoding(languageEncoding)) {
  if (input_ != kPPDEncodingNone) {
    if (languageVersion) language_ = languageVersion;
    output_ = output;
    Create();
  }
}

TextConverter::TextConverter(uint32_t input, uint32_t output) : input_(input), output_(output) {
  Create();
}

TextConverter::TextConverter(const PPDX& model)
    : TextConverter(model.LanguageEncoding(), model.LanguageVersion()) {}

TextConverter::TextConverter(const PPDX& model, uint32_t output)
    : TextConverter(model.LanguageEncoding(), model.LanguageVersion(), output) {}

uint32_t TextConverter::GetPPDEncoding(const PPDX& model) {
  return LanguageStringToEncoding(model.LanguageEncoding());
}

TextConverter::~TextConverter() = default;

uint32_t TextConverter::LanguageStringToEncoding(const char* name) {
  if (!name) return kPPDEncodingNone;
  struct Entry {
    const char* name;
    uint32_t encoding;
  };
  static constexpr Entry kTable[] = {
      {"ISOLatin1", kPPDEncodingISOLatin1},   {"ISOLatin2", kPPDEncodingISOLatin2},
      {"ISOLatin5", kPPDEncodingISOLatin5},   {"JIS83-RKSJ", kPPDEncodingShiftJIS},
      {"MacStandard", kPPDEncodingMacRoman},  {"WindowsANSI", kPPDEncodingWindowsLatin1},
      {"UTF-8", kPPDEncodingUTF8},
  };
  for (const Entry& e : kTable)
    if (!std::strcmp(e.name, name)) return e.encoding;
  return kPPDEncodingNone;
}

uint32_t TextConverter::GetCurrentEncoding() { return kPPDEncodingUTF8; }

void TextConverter::Initialize() {
  context_ = nullptr;
  valid_ = false;
  status_ = kTextConvOK;
}

bool TextConverter::Create() {
  context_ = orlix::SharedIconv(input_, output_);
  valid_ = context_ != nullptr;
  return valid_;
}

std::string TextConverter::DehexBufferFill(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    // Text up to the next hex run goes over as it is.
    size_t open = text.find('<', i);
    if (open == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, open - i));
    i = open;
    std::string bytes;
    int high = -1;
    size_t j = i + 1;
    bool closed = false;
    bool bad = false;
    for (; j < text.size(); ++j) {
      char c = text[j];
      if (c == '>') {
        closed = true;
        break;
      }
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
      int v = HexValue(c);
      if (v < 0) {
        bad = true;
        break;
      }
      if (high < 0) {
        high = v;
      } else {
        bytes.push_back(static_cast<char>(high << 4 | v));
        high = -1;
      }
    }
    if (!closed || bad || high >= 0) {
      out.append(text.substr(i));  // malformed: the rest stays as it is
      return out;
    }
    out += bytes;
    i = j + 1;
  }
  return out;
}

std::string TextConverter::ConvertToCFString(const char* text, size_t /*limit*/) {
  std::string result;
  if (text) ConvertToCFString(std::string_view(text), &result);
  return result;
}

void TextConverter::ConvertToCFString(std::string_view bytes, std::string* result) {
  if (IsPlainASCII(bytes)) {
    result->assign(bytes);  // into the room `result` already has
    return;
  }
  std::string dehexed;
  if (bytes.find('<') != std::string_view::npos) {
    dehexed = DehexBufferFill(bytes);
    bytes = dehexed;
  }
  switch (input_) {
    case kPPDEncodingMacRoman:
    case kPPDEncodingISOLatin1:
    case kPPDEncodingWindowsLatin1:
    case kPPDEncodingISOLatin2:
    case kPPDEncodingISOLatin5:
    case kPPDEncodingShiftJIS:
      if (orlix::ConvertBytes(bytes, input_, kPPDEncodingUTF8, result)) return;
      break;
    default:
      if (orlix::IsValidUTF8(bytes)) {
        result->assign(bytes);
        return;
      }
      break;
  }
  // Bytes the declared encoding cannot read are shown one byte per character,
  // so the display string is always valid UTF-8.
  *result = Latin1ToUTF8(bytes);
}

int TextConverter::Convert(char* buffer, size_t size) {
  if (!buffer) return status_ = kTextConvParamErr;
  if (!valid_ || size == 0) return status_;
  std::string text(buffer, strnlen(buffer, size));
  if (!Convert(&text)) return status_;
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return status_;
}

bool TextConverter::Convert(std::string* text) {
  if (!text) {
    status_ = kTextConvParamErr;
    return false;
  }
  if (!valid_) return false;
  // Outside the listed languages, 8-bit text in a PPD is Mac Roman whatever
  // the PPD declares.
  if (!HexLanguageExceptions::IsException(language_.c_str()) && HasHighBytes(*text) &&
      input_ != kPPDEncodingMacRoman) {
    input_ = kPPDEncodingMacRoman;
    if (!Create()) {
      status_ = kTextConvFailed;
      return false;
    }
  }
  std::string bytes = DehexBufferFill(*text);
  std::string out;
  if (!orlix::ConvertWith(context_, bytes, &out)) {
    status_ = kTextConvFailed;
    return false;
  }
  *text = std::move(out);
  status_ = kTextConvOK;
  return true;
}

void TextConverter::CFStringToCstring(const std::string& string, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  const std::string& text = orlix::IsValidUTF8(string) ? string : std::string("Translation Error");
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}
