// KAVPPD: construction, class-wide options and the vendor header keywords.
#include "ppdx/kav_ppd.h"

#include <cstring>

#include "util/host_application.h"

namespace {

uint32_t g_display_options = 0;
uint32_t g_extensions_support = 0xFFFFFFFFu;

}  // namespace

KAVPPD::KAVPPD(uint32_t options) : parse_options_(options) { Build(); }

KAVPPD::KAVPPD(const std::string& fileReference, uint32_t options,
               const PCFileNameList* allowedNames)
    : KAVPPD(std::make_unique<PPDFile>(fileReference), options, allowedNames) {}

KAVPPD::KAVPPD(const orlix::FileURL& url, uint32_t options, const PCFileNameList* allowedNames)
    : KAVPPD(std::make_unique<PPDFile>(url), options, allowedNames) {}

KAVPPD::KAVPPD(std::unique_ptr<PPDFile> file, uint32_t options,
               const PCFileNameList* allowedNames)
    : PPDX(std::move(file), allowedNames), parse_options_(options) {
  if (IsValidPrinterName()) Build();
}

KAVPPD::KAVPPD(std::unique_ptr<PPDFile> file, uint32_t options,
               const PCFileNameList* allowedNames, DeferBuild)
    : PPDX(std::move(file), allowedNames), parse_options_(options) {}

KAVPPD::~KAVPPD() = default;

uint32_t KAVPPD::Options() { return g_display_options; }
void KAVPPD::Options(uint32_t options) { g_display_options = options; }
void KAVPPD::IncludeOrphans() { g_display_options |= 1; }
void KAVPPD::IncludeHidden() { g_display_options |= 2; }
void KAVPPD::ExcludeOrphans() { g_display_options = 0; }
void KAVPPD::ExcludeHidden() { g_display_options = 0; }
uint32_t KAVPPD::ExtensionsSupport() { return g_extensions_support; }
void KAVPPD::ExtensionsSupport(uint32_t level) { g_extensions_support = level; }

void KAVPPD::Build() {
  // The model lists (constraint store, pages, groups, controls) are created
  // here, before the parse fills them.
  if (GetFileSpec() != nullptr) Parse();
  // After the parse: the administrator customization is decoded from the
  // collected DMT lines once the server-data section reader exists (until
  // then it stays null), the job-note preferences are read, and empty page,
  // group and control lists are reported (non-fatal).
}

void KAVPPD::FinishParse() {
  shortcut_keywords_.clear();
  group_names_.clear();
}

void KAVPPD::CreateInstallableOptionsGroup(const char*) {}

std::unique_ptr<PPDXErrorObj> KAVPPD::ParseDMTInjection(const char* line) {
  if (line != nullptr) {
    dmt_injection_ += line;
    dmt_injection_ += '\n';
  }
  return nullptr;
}

std::unique_ptr<PPDXErrorObj> KAVPPD::ParsePSKeywords(PPDStream& stream, const char* keyword) {
  if (keyword == nullptr) return nullptr;
  char value[kLineSizeLimit];
  auto rest_of_line = [&]() -> const char* {
    return NextToken(stream, value, kEndofLineDelimiters, true) && value[0] != '\0' ? value
                                                                                    : nullptr;
  };

  if (!std::strcmp(keyword, "*%VXFileVersion")) {
    if (const char* text = rest_of_line()) vx_file_version_ = text;
  } else if (!std::strcmp(keyword, "*%VXVersion")) {
    if (const char* text = rest_of_line()) SetVXVersion(text);
  } else if (!std::strcmp(keyword, "*%VXVersionMac")) {
    if (const char* text = rest_of_line()) SetVXVersionMac(text);
  } else if (!std::strcmp(keyword, "*OpenGroup")) {
    if (NextToken(stream, value, kOptionKeywordDelimiters, true) &&
        !std::strcmp(value, "InstallableOptions")) {
      inside_installable_options_ = true;
      char translation[kLineSizeLimit] = "";
      bool has_translation = NextToken(stream, translation, kOptionKeywordDelimiters, true);
      if (!installable_group_created_) {
        installable_group_created_ = true;
        CreateInstallableOptionsGroup(has_translation ? translation : nullptr);
      }
    }
  } else if (!std::strcmp(keyword, "*CloseGroup")) {
    if (NextToken(stream, value, kOptionKeywordDelimiters, true) &&
        !std::strcmp(value, "InstallableOptions")) {
      inside_installable_options_ = false;
    }
  } else {
    return PPDX::ParsePSKeywords(stream, keyword);
  }
  return nullptr;
}

namespace orlix {

std::unique_ptr<KAVPPD> ParsePPDText(std::string_view text, uint32_t options,
                                     const PCFileNameList* allowedNames) {
  return std::make_unique<KAVPPD>(std::make_unique<MemoryPPDFile>(std::string(text)), options,
                                  allowedNames);
}

bool HostStopsAtAnnotationEnd() {
  const std::optional<std::string>& id = HostApplicationIdentifier();
  if (!id || id->empty()) return false;
  CString identifier(*id);
  return identifier.Contains("vectorworks") || identifier.Contains("Preview") ||
         identifier.Contains("InDesign");
}

}  // namespace orlix
