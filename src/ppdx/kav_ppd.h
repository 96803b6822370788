// KAVPPD: the option model of one print queue, read from its PPD.
//
// Construction parses the file once (Build -> Parse). The parse dispatches
// each line by its main keyword (keyword_dispatch.cc); the vendor handlers
// that build pages, groups, controls, shortcuts and constraints hang off that
// table and keep their parse-time context in this class.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ppdx/group_name.h"
#include "ppdx/ppdx.h"

class PPDXControl;
class PPDXControls;
class PPDXGroups;
class PPDXProperties;
class PPDXShortcuts;
class PPDXPopupControl;
class TextConverter;
class UIConstraints;
struct _PopupItem;

namespace orlix {
class OptionTree;
class VendorKeywordParser;
class ModelErrorSink;
}  // namespace orlix

class KAVPPD : public PPDX {
 public:
  // Parse options (bits of ParseOptions()).
  enum : uint32_t {
    kParseOrphans = 1,  // controls without a parent group stay, without an error
    kParseHidden = 2,   // elements not flagged True are still created, invisible
  };

  // An empty model (no file).
  explicit KAVPPD(uint32_t options);
  // Opens the file named by path or URL and, when the printer name passes
  // the allowed-name check, parses it.
  KAVPPD(const std::string& fileReference, uint32_t options, const PCFileNameList* allowedNames);
  KAVPPD(const orlix::FileURL& url, uint32_t options, const PCFileNameList* allowedNames);
  // The same over any PPDFile (an in-memory one in tests).
  KAVPPD(std::unique_ptr<PPDFile> file, uint32_t options, const PCFileNameList* allowedNames);
  // Rebuilds a model that Save wrote, without reading the PPD. The model is
  // valid only when the rebuild succeeded. `url` (optional) names the PPD
  // instead of the saved file record.
  KAVPPD(Settings& settings, const orlix::FileURL* url, const PCFileNameList* allowedNames);
  ~KAVPPD() override;

  // Writes the whole model into `settings`: the header, the vendor header,
  // then pages, groups, controls and shortcuts, each list as its count and
  // its elements. False at the first failing write.
  bool Save(Settings& settings) override;
  // Sets the value of each control, matched by position, from the settings
  // a model saved. False at the first control whose value cannot be read.
  bool Restore(Settings& settings);

  void Parse() override;
  std::unique_ptr<PPDXErrorObj> ParsePSKeywords(PPDStream& stream, const char* keyword) override;

  uint32_t ParseOptions() const { return parse_options_; }
  bool ParseOrphans() const { return (parse_options_ & kParseOrphans) != 0; }
  bool ParseHidden() const { return (parse_options_ & kParseHidden) != 0; }

  // Display options, one value per process: 0 visible elements with a
  // parent, 1 also orphans, 2 also hidden ones, 3 everything.
  static uint32_t Options();
  static void Options(uint32_t options);
  static void IncludeOrphans();
  static void IncludeHidden();
  static void ExcludeOrphans();
  static void ExcludeHidden();
  // Job-note extension level, one value per process (default all bits).
  static uint32_t ExtensionsSupport();
  static void ExtensionsSupport(uint32_t level);

  const char* VXFileVersion() const { return vx_file_version_.Get(); }

  // "*DMT_Injection" lines collected by the parse, each followed by LF.
  const std::string& DMTInjectionText() const { return dmt_injection_; }
  // The administrator customization decoded from those lines (UTF-8), or
  // null when they hold none.
  const char* CustomizationText() const { return customization_text_.Get(); }

  // Appends a whole "*DMT_Injection" line and an LF; never an error.
  std::unique_ptr<PPDXErrorObj> ParseDMTInjection(const char* line);

  // The option model: pages, groups, controls, shortcuts (owned by the tree)
  // and the constraint store.
  orlix::OptionTree& Tree() { return *tree_; }
  PPDXControls* GetControls();
  PPDXGroups* GetGroups();
  PPDXProperties* GetProperties();
  PPDXShortcuts* GetShortcuts();
  UIConstraints* GetUIConstraints() { return constraints_.get(); }
  // The converter of the PPD's translations; null until both
  // *LanguageVersion and *LanguageEncoding were read.
  TextConverter* GetTextConverter() { return converter_.get(); }
  uint32_t GetStringTextEncoding() const;
  // The readers of the vendor keyword lines (the dispatch table calls them).
  orlix::VendorKeywordParser& Vendor() { return *vendor_; }

  // Value access by keyword (presets, stored settings); see OptionTree.
  PPDXControl* GetPPDXControlForKey(const char* key);
  bool IsKVConstrained(const char* keyword, const char* option);
  // Popups made from server data.
  PPDXPopupControl* PPDCreatePopupMenu(const char* groupKeyword, const char* keyword,
                                       const char* displayName,
                                       std::vector<std::unique_ptr<_PopupItem>> items,
                                       const char* defaultKeyword);
  bool PPDReconcilePopupMenu(const char* keyword, const char* displayName,
                             std::vector<std::unique_ptr<_PopupItem>> items,
                             const char* defaultKeyword);

  // Parse-time context for the keyword handlers.
  bool InsideInstallableOptions() const { return inside_installable_options_; }
  std::vector<CString>& ShortcutKeywords() { return shortcut_keywords_; }
  std::vector<GroupName>& GroupNames() { return group_names_; }

 protected:
  // For derived models: takes the file like the public constructor but does
  // not build; the derived constructor calls Build() once it is complete,
  // so that its overrides take part in the parse.
  struct DeferBuild {};
  KAVPPD(std::unique_ptr<PPDFile> file, uint32_t options, const PCFileNameList* allowedNames,
         DeferBuild);

  // Creates the model lists and runs the parse; then decodes the DMT text,
  // reads the job-note preferences and reports empty lists.
  void Build();
  // True when the model lists the parse fills exist.
  virtual bool ModelListsReady() const { return tree_ && constraints_ && vendor_; }
  // Rebuilds the text converter from *LanguageEncoding and *LanguageVersion.
  void LanguageChanged() override;
  // The header, then the model lists from settings; see the constructor.
  bool BuildFromSettings(Settings& settings, const orlix::FileURL* url,
                         const PCFileNameList* allowedNames) override;
  // After the loop (also after a fatal stop): resolve what the lines
  // referred to and drop the parse-time lists.
  virtual void FinishParse();
  // "*OpenGroup: InstallableOptions/<translation>" seen for the first time.
  virtual void CreateInstallableOptionsGroup(const char* translation);

 private:
  // Decodes the "*DMT_Injection" section of the collected lines into the
  // customization text.
  void ReadCustXmlData();
  // Runs one line (`size` bytes, a C string) through the skip list and the
  // dispatch table.
  std::unique_ptr<PPDXErrorObj> DispatchLine(const char* raw, std::size_t size);
  // Creates the empty model lists, the constraint store and the readers.
  void CreateModelLists();
  // The lists of a rebuild, read under display options 3.
  bool ReadModelLists(Settings& settings);

  uint32_t parse_options_;
  CString vx_file_version_;
  bool inside_installable_options_ = false;
  bool installable_group_created_ = false;
  std::vector<CString> shortcut_keywords_;
  std::vector<GroupName> group_names_;
  std::string dmt_injection_;
  CString customization_text_;
  // Declared in this order so that the tree (whose controls point at the
  // store) goes before the store.
  std::unique_ptr<UIConstraints> constraints_;
  std::unique_ptr<TextConverter> converter_;
  std::unique_ptr<orlix::ModelErrorSink> error_sink_;
  std::unique_ptr<orlix::OptionTree> tree_;
  std::unique_ptr<orlix::VendorKeywordParser> vendor_;
};

namespace orlix {

// Parses PPD text held in memory, exactly as a file with that content.
std::unique_ptr<KAVPPD> ParsePPDText(std::string_view text, uint32_t options = 3,
                                     const PCFileNameList* allowedNames = nullptr);

// Whether the host application asks the parse to stop after the line
// "APLANNOTATE END" (some hosts append their own data after it).
bool HostStopsAtAnnotationEnd();

}  // namespace orlix
