// The administrator's override document (the customization a PPD carries):
// the three readers, the conversion into the module's key/value lists and
// the masking of secret values in the diagnostics. Valid UTF-8 input is
// taken as text; other input has each byte widened, and input starting with
// a zero byte is read as raw 32-bit characters (what a decoded section
// holds). No secret value may reach the diagnostics.
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "serverdata/cutil_xml.h"
#include "serverdata/diagnostics.h"
#include "serverdata/dmt_overrides.h"
#include "serverdata/dmt_secrets.h"
#include "serverdata/sdm_records.h"
#include "serverdata/wide_text.h"

namespace {

std::wstring Document(std::string_view bytes) {
  if (!bytes.empty() && bytes[0] == '\0') {
    std::wstring raw((bytes.size() - 1) / sizeof(wchar_t), L'\0');
    std::memcpy(raw.data(), bytes.data() + 1, raw.size() * sizeof(wchar_t));
    return raw;
  }
  if (std::optional<std::wstring> text = orlix::Utf8ToWide(bytes)) return *text;
  std::wstring widened;
  for (unsigned char c : bytes) widened += static_cast<wchar_t>(c);
  return widened;
}

// The diagnostics without the masks that stand for secret values ("(8
// characters)", "(1 character)"): a secret may be part of a mask's own words.
std::string WithoutMasks(const std::string& text) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t open = text.find('('); open != std::string::npos; open = text.find('(', open + 1)) {
    std::size_t digits = open + 1;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits == open + 1) continue;
    std::size_t words = 0;
    for (std::string_view mask_words : {" characters)", " character)"}) {
      if (text.compare(digits, mask_words.size(), mask_words) == 0) {
        words = mask_words.size();
        break;
      }
    }
    if (words == 0) continue;
    out += text.substr(at, open - at) + '\x01';
    at = digits + words;
    open = at - 1;
  }
  return out + text.substr(at);
}

// A secret value that is long, plain and found nowhere else in the document
// must not show up in what the readers wrote.
void CheckSecretsMasked(const std::wstring& document, const std::string& written) {
  const std::string diagnostics = WithoutMasks(written);
  std::vector<orlix::TextSpan> secrets = orlix::FindSecretValues(document);
  std::wstring outside;
  std::size_t at = 0;
  for (const orlix::TextSpan& span : secrets) {
    if (span.begin < at || span.end < span.begin || span.end > document.size()) return;
    outside += document.substr(at, span.begin - at) + L'\x01';
    at = span.end;
  }
  outside += document.substr(at);
  for (const orlix::TextSpan& span : secrets) {
    std::wstring value = document.substr(span.begin, span.end - span.begin);
    if (value.size() < 8) continue;
    bool plain = true;
    for (wchar_t c : value) plain &= c >= L'0' && c <= L'z' && c != L'(' && c != L')';
    if (!plain || outside.find(value) != std::wstring::npos) continue;
    FUZZ_CHECK(diagnostics.find(orlix::WideToUtf8(value)) == std::string::npos,
               "a secret override value reached the diagnostics");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::wstring document = Document(orlix_fuzz::AsText(data, size));
  // The readers stop at the first NUL, as the module's C strings do.
  document.resize(std::wcslen(document.c_str()));

  orlix::ScopedDiagnosticCapture diagnostics;
  CUtil::OverrideMap controls, locked, hidden;
  CUtil::GetControlKeyValFromDMTXmlData(document, controls);
  CUtil::GetLockedKeyValFromDMTXmlData(document, locked);
  CUtil::GetHiddenKeyValFromDMTXmlData(document, hidden);

  SDMKeyValueList* lists[3] = {nullptr, nullptr, nullptr};
  orlix::SDMAllocHandle heap = orlix::HeapSdmAllocator();
  GetDMTOverridesToSDM(document.c_str(), heap, &lists[0], &lists[1], &lists[2]);
  const CUtil::OverrideMap* maps[3] = {&controls, &locked, &hidden};
  for (int i = 0; i < 3; ++i) {
    orlix::SdmListPtr list(lists[i], orlix::SdmListDeleter(heap));
    FUZZ_CHECK((list != nullptr) == !maps[i]->empty(), "a list exists exactly when entries do");
    if (!list) continue;
    FUZZ_CHECK(list->count == maps[i]->size(), "a list holds another number of entries");
    std::size_t n = 0;
    for (const auto& [key, value] : *maps[i]) {
      const SDMKeyValue& item = list->items[n++];
      FUZZ_CHECK(item.key && key == item.key && item.value && value == item.value,
                 "a list entry differs from the reader's entry");
    }
  }
  CheckSecretsMasked(document, diagnostics.text());
  return 0;
}
