// KAVPPD: construction, class-wide options and the vendor header keywords.
#include "ppdx/kav_ppd.h"

#include <cstring>

#include "constraints/ui_constraints.h"
#include "ppdx/option_tree.h"
#include "ppdx/popup_job_note_prefs.h"
#include "ppdx/text_converter.h"
#include "ppdx/vendor_keywords.h"
#include "util/host_application.h"

namespace {

// Bit 1 means include orphans and bit 2 means include hidden elements. The value is shared by
// every KAVPPD in the process.
uint32_t g_display_options = 0;
// All bits set by default, so every job-note extension level is enabled until a caller lowers it.
uint32_t g_extensions_support = 0xFFFFFFFFu;

// Errors the option tree finds go to the model's error list.
class ErrorListSink : public orlix::ModelErrorSink {
 public:
  explicit ErrorListSink(PPDX& model) : model_(model) {}
  // A null keyword is recorded as an empty string. Nothing is recorded when the model has no error
  // list.
  void AddModelError(int16_t code, const char* keyword, bool fatal) override {
    if (PPDXErrors* errors = model_.GetErrors()) errors->Add(code, fatal, CString(keyword ? keyword : ""));
  }

 private:
  PPDX& model_;
};

}  // namespace

// No file is given, so Build creates the lists and skips Parse because GetFileSpec() is null.
KAVPPD::KAVPPD(uint32_t options) : parse_options_(options) { Build(); }

KAVPPD::KAVPPD(const std::string& fileReference, uint32_t options,
               const PCFileNameList* allowedNames)
    : KAVPPD(std::make_unique<PPDFile>(fileReference), options, allowedNames) {}

KAVPPD::KAVPPD(const orlix::FileURL& url, uint32_t options, const PCFileNameList* allowedNames)
    : KAVPPD(std::make_unique<PPDFile>(url), options, allowedNames) {}

KAVPPD::KAVPPD(std::unique_ptr<PPDFile> file, uint32_t options,
               const PCFileNameList* allowedNames)
    : PPDX(std::move(file), allowedNames), parse_options_(options) {
  // When the printer name fails the allowed-name check, Build never runs. tree_ then stays null
  // and the Get* accessors return null.
  if (IsValidPrinterName()) Build();
}

// Build is left to the derived constructor, so that its overrides of FinishParse and the other
// virtuals take part in the parse.
KAVPPD::KAVPPD(std::unique_ptr<PPDFile> file, uint32_t options,
               const PCFileNameList* allowedNames, DeferBuild)
    : PPDX(std::move(file), allowedNames), parse_options_(options) {}

KAVPPD::~KAVPPD() = default;

uint32_t KAVPPD::Options() { return g_display_options; }
void KAVPPD::Options(uint32_t options) { g_display_options = options; }
// The Include calls OR their bit in, so both together give 3.
void KAVPPD::IncludeOrphans() { g_display_options |= 1; }
void KAVPPD::IncludeHidden() { g_display_options |= 2; }
void KAVPPD::ExcludeOrphans() { g_display_options = 0; }
void KAVPPD::ExcludeHidden() { g_display_options = 0; }
uint32_t KAVPPD::ExtensionsSupport() { return g_extensions_support; }
void KAVPPD::ExtensionsSupport(uint32_t level) { g_extensions_support = level; }

// The store is replaced only after the readers and the tree that point at it are gone. The error
// sink is created before the tree, which keeps its pointer.
void KAVPPD::CreateModelLists() {
  // The readers and the tree point at the store: they go first.
  vendor_.reset();
  tree_.reset();
  constraints_ = std::make_unique<UIConstraints>();
  error_sink_ = std::make_unique<ErrorListSink>(*this);
  tree_ = std::make_unique<orlix::OptionTree>(parse_options_, error_sink_.get());
  tree_->SetUIConstraints(constraints_.get());
  vendor_ = std::make_unique<orlix::VendorKeywordParser>(*this, *tree_);
  // converter_ may still be null here. LanguageChanged hands over a converter once one exists.
  vendor_->SetTextConverter(converter_.get());
}

// The order matters: lists, then the parse (which fills dmt_injection_), then the decode, then the
// job-note preferences, then the empty-list checks.
void KAVPPD::Build() {
  CreateModelLists();
  if (GetFileSpec() != nullptr) Parse();
  if (!dmt_injection_.empty()) ReadCustXmlData();
  orlix::ReadPUJNPrefs(tree_->Controls(), orlix::CurrentPDEDataStore());
  PPDXErrors* errors = GetErrors();
  if (!errors) return;
  // The three empty-list errors are added as non-fatal, so the model is still usable.
  if (tree_->Properties().Count() == 0) errors->Add(PPDErr_NoPropertyPages, false);
  if (tree_->Groups().TotalCount() == 0) errors->Add(PPDErr_NoGroups, false);
  if (tree_->Controls().Empty()) errors->Add(PPDErr_NoControls, false);
}

// Shortcuts are resolved before their keywords are emptied, and orphan groups are collected before
// the group names go. The constraint store is resolved once every line has been added.
void KAVPPD::FinishParse() {
  tree_->ResolveShortcuts();
  tree_->EmptyShortcutKeywords();
  tree_->CollectOrphanGroups();
  tree_->EmptyGroupNames();
  constraints_->Resolve();
  shortcut_keywords_.clear();
  group_names_.clear();
}

void KAVPPD::CreateInstallableOptionsGroup(const char* translation) {
  std::string name;
  // Without a translation or a converter the roll-down gets an empty name.
  if (translation && converter_) name = converter_->ConvertToCFString(translation, kLineSizeLimit);
  tree_->CreateInstallableRollDown(std::move(name));
}

void KAVPPD::LanguageChanged() {
  // The old converter is freed here, so the vendor readers are given the new pointer straight
  // away.
  converter_ = std::make_unique<TextConverter>(static_cast<const PPDX&>(*this));
  if (vendor_) vendor_->SetTextConverter(converter_.get());
}

uint32_t KAVPPD::GetStringTextEncoding() const {
  // 0 means that no converter exists yet.
  return converter_ ? converter_->GetOutputEncoding() : 0;
}

PPDXControls* KAVPPD::GetControls() { return tree_ ? &tree_->Controls() : nullptr; }
PPDXGroups* KAVPPD::GetGroups() { return tree_ ? &tree_->Groups() : nullptr; }
PPDXProperties* KAVPPD::GetProperties() { return tree_ ? &tree_->Properties() : nullptr; }
PPDXShortcuts* KAVPPD::GetShortcuts() { return tree_ ? &tree_->Shortcuts() : nullptr; }

PPDXControl* KAVPPD::GetPPDXControlForKey(const char* key) {
  return tree_ ? tree_->GetPPDXControlForKey(key) : nullptr;
}

bool KAVPPD::IsKVConstrained(const char* keyword, const char* option) {
  // False when there is no tree.
  return tree_ && tree_->IsKVConstrained(keyword, option);
}

PPDXPopupControl* KAVPPD::PPDCreatePopupMenu(const char* groupKeyword, const char* keyword,
                                             const char* displayName,
                                             std::vector<std::unique_ptr<_PopupItem>> items,
                                             const char* defaultKeyword) {
  if (!tree_) return nullptr;
  return tree_->PPDCreatePopupMenu(groupKeyword, keyword, displayName, std::move(items),
                                   defaultKeyword, converter_.get());
}

bool KAVPPD::PPDReconcilePopupMenu(const char* keyword, const char* displayName,
                                   std::vector<std::unique_ptr<_PopupItem>> items,
                                   const char* defaultKeyword) {
  return tree_ && tree_->PPDReconcilePopupMenu(keyword, displayName, std::move(items), defaultKeyword);
}

// The line is always accepted. For example, lines "a" and "b" leave "a\nb\n", which Build decodes
// after the parse.
std::unique_ptr<PPDXErrorObj> KAVPPD::ParseDMTInjection(const char* line) {
  if (line != nullptr) {
    dmt_injection_ += line;
    dmt_injection_ += '\n';
  }
  return nullptr;
}

// Reads the vendor header keywords and the InstallableOptions group bounds. Any other keyword goes
// to PPDX::ParsePSKeywords.
std::unique_ptr<PPDXErrorObj> KAVPPD::ParsePSKeywords(PPDStream& stream, const char* keyword) {
  if (keyword == nullptr) return nullptr;
  const std::string_view name(keyword);
  char value[kLineSizeLimit];
  // Yields the rest of the line, or null when no token is read or it is empty. An absent value
  // then leaves the stored text unchanged.
  auto rest_of_line = [&]() -> const char* {
    return NextToken(stream, value, kEndofLineDelimiters, true) && value[0] != '\0' ? value
                                                                                    : nullptr;
  };

  if (name == "*%VXFileVersion") {
    if (const char* text = rest_of_line()) vx_file_version_ = text;
  } else if (name == "*%VXVersion") {
    if (const char* text = rest_of_line()) SetVXVersion(text);
  } else if (name == "*%VXVersionMac") {
    if (const char* text = rest_of_line()) SetVXVersionMac(text);
  } else if (name == "*OpenGroup") {
    // Only a group named InstallableOptions changes the flag. Other groups leave it as it was, and
    // the flag is still passed on to the tree.
    if (NextToken(stream, value, kOptionKeywordDelimiters, true) &&
        !std::strcmp(value, "InstallableOptions")) {
      inside_installable_options_ = true;
      char translation[kLineSizeLimit] = "";
      bool has_translation = NextToken(stream, translation, kOptionKeywordDelimiters, true);
      // Only the first InstallableOptions group creates the roll-down. Later ones just set the
      // flag again.
      if (!installable_group_created_) {
        installable_group_created_ = true;
        CreateInstallableOptionsGroup(has_translation ? translation : nullptr);
      }
    }
    if (tree_) tree_->SetInsideInstallableOptions(inside_installable_options_);
  } else if (name == "*CloseGroup") {
    // Closing any other group leaves the flag set.
    if (NextToken(stream, value, kOptionKeywordDelimiters, true) &&
        !std::strcmp(value, "InstallableOptions")) {
      inside_installable_options_ = false;
    }
    if (tree_) tree_->SetInsideInstallableOptions(inside_installable_options_);
  } else {
    return PPDX::ParsePSKeywords(stream, keyword);
  }
  return nullptr;
}

namespace orlix {

// The text is copied into a MemoryPPDFile, so the caller's buffer need not outlive the call.
std::unique_ptr<KAVPPD> ParsePPDText(std::string_view text, uint32_t options,
                                     const PCFileNameList* allowedNames) {
  return std::make_unique<KAVPPD>(std::make_unique<MemoryPPDFile>(std::string(text)), options,
                                  allowedNames);
}

// Returns false when the host identifier is absent or empty. Otherwise it returns true when the
// identifier contains any of the three names.
bool HostStopsAtAnnotationEnd() {
  const std::optional<std::string>& id = HostApplicationIdentifier();
  if (!id || id->empty()) return false;
  CString identifier(*id);
  return identifier.Contains("vectorworks") || identifier.Contains("Preview") ||
         identifier.Contains("InDesign");
}

}  // namespace orlix
