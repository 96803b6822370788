// The job's feature code, written into the job ticket in a fixed order: the
// queue's filter splices the fragments into the job in the order added.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "jobticket/feature_blocks.h"
#include "util/iconv_text.h"
#include "jobticket/kav_job_note_list.h"
#include "jobticket/kav_job_ticket.h"
#include "jobticket/model_lookup.h"
#include "jobticket/watermark_resource.h"
#include "host/host.h"
#include "panel/pde_data.h"
#include "ppdx/model_options.h"
#include "ppdx/ppd_objects/controls/ppdx_custom_page_size_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/controls/ppdx_range_control.h"
#include "ppdx/kav_ppd.h"
#include "serverdata/wide_text.h"
#include "util/log.h"

namespace {

// Colour options the server may set at run time; they travel as dynamic
// options rather than as their controls' code.
constexpr const char* kDynamicColourKeywords[] = {"*VXOutProfile", "*VXSimulation", "*VXRGBOverride",
                                                  "*VXSpotPriority", "*VXGrayOverride"};

constexpr std::size_t kControlBarValueMax = 127;
constexpr std::size_t kPrintSizeValueMax = 63;
constexpr std::size_t kMailboxNameMax = 1023;
constexpr std::size_t kUtf8VersionValueMax = 127;

// Compares byte for byte, ignoring case, only when both lengths match, so "customprintsize" equals
// "CustomPrintSize" but "CustomPrintSize2" does not.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Matches case-sensitively on the whole keyword, including its leading '*'; a control with no
// keyword never matches.
bool IsKeyword(const PPDXControl* control, const char* keyword) {
  return control->Keyword() != nullptr && std::strcmp(control->Keyword(), keyword) == 0;
}

// Uses substring search, not equality, so any keyword that contains one of the colour keywords
// also counts as a colour option and is skipped in step 7.
bool ContainsColourKeyword(const char* keyword) {
  return std::any_of(std::begin(kDynamicColourKeywords), std::end(kDynamicColourKeywords),
                     [&](const char* colour) { return std::strstr(keyword, colour) != nullptr; });
}

// Truncates to at most max bytes; passing npos leaves the text whole.
std::string Cut(std::string text, std::size_t max) {
  if (text.size() > max) text.resize(max);
  return text;
}

// A control with no current value gives an empty string, which then differs from every named value
// compared against it.
std::string ValueOf(PPDXControl* control, std::size_t max) {
  return Cut(orlix::CurrentValueUTF8(control).value_or(""), max);
}

// Strips the UTF-8 marker only when it is present; unmarked text passes through unchanged.
std::string UnmarkedIfNeeded(const std::string& text) {
  return orlix::HasUtf8Marker(text) ? orlix::UnmarkUtf8(text) : text;
}

// The major version of the host application when it is the layout program
// whose old releases leave their N-up state behind; -1 otherwise.
int LayoutHostMajorVersion(const orlix::HostApplicationIdentity& identity) {
  // Any bundle identifier without that substring gives -1, which turns off step 5.
  if (identity.bundle_identifier.find("InDesign") == std::string::npos) return -1;
  // Takes the text before the first dot: "5.0.4" gives 5, and "12" with no dot gives 12. A
  // non-numeric version gives 0 from atoi, which step 5 treats as an old release.
  return std::atoi(identity.short_version.substr(0, identity.short_version.find('.')).c_str());
}

// A mailbox name may name sub-folders of the queue's mailbox folder but must
// not lead out of it, and must keep the command job to one line.
bool IsSafeMailboxName(std::string_view name) {
  // Refuses an empty name and an absolute path.
  if (name.empty() || name.front() == '/') return false;
  for (char c : name) {
    // Refuses control characters, including newline and carriage return, and DEL, so the command
    // path stays on one line.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  // Checks each '/'-separated part for "..". The loop runs while start <= size, so the last part
  // is checked too. For "a/..", the parts are "a" (0 to 1) and then ".." (2 to 4), so the name is
  // refused. In "a/", the empty last part is allowed.
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

// Adds a suppress entry for every keyworded control except *PageSize, so the print system drops
// its own code for them and this ticket's fragments take their place.
void PDEData::SuppressApplePostscript(KAVJobTicket& ticket) {
  for (PPDXControl* control : orlix::ModelControls(model_)) {
    if (control->Keyword() == nullptr || IsKeyword(control, "*PageSize")) continue;
    ticket.Add(kSiteSuppressFeature, control->Keyword(), std::strlen(control->Keyword()));
  }
}

// Each Add lands in the job in call order, so moving a step reorders the job's code. A null
// session keeps the one stored by an earlier call. The result is always 0.
int PDEData::OutPostscriptData(KAVJobTicket& ticket, PMPrintSession session) {
  if (session != nullptr) session_ = session;
  KAVPPD* model = model_;
  const bool bidi = isBIDIEnabled();

  // 1. Options whose code this ticket carries instead of the print system.
  SuppressApplePostscript(ticket);

  // 2. The control bar as the user chose it.
  PPDXPopupControl* control_bar = orlix::FindModelPopup(model, "*VXControlBar");
  const std::string control_bar_value = ValueOf(control_bar, kControlBarValueMax);
  // Only the exact, case-sensitive "True" counts. Any other value, including empty, lets step 7
  // skip the control bar and hand it to step 11.
  const bool control_bar_true = control_bar_value == "True";

  // 3. Workflow-server job.
  if (orlix::SpecialOptionValue(model, "*Stalwart") != nullptr && bidi) UploadRelayXMLFiles(2);

  // 4. The first control goes in unfiltered.
  const char* utf8_version_text = orlix::SpecialOptionValue(model, "*VXUTF8_Version");
  // A missing option gives version 0. The version is stored before any control is written, and
  // steps 7, 11, 15 and 21 depend on it.
  orlix::SetUTF8Version(utf8_version_text != nullptr ? std::atoi(utf8_version_text) : 0);
  const int utf8_version = orlix::UTF8Version();
  const std::vector<PPDXControl*>& controls = orlix::ModelControls(model);
  // Control 0 goes in ahead of the N-up reset and the source-application block; that is why the
  // step 7 loop starts at index 1.
  if (!controls.empty()) ticket.Add(kSiteFeature, controls.front());

  // 5. Old layout-program releases leave N-up state behind in landscape jobs.
  const orlix::HostApplicationIdentity identity = orlix::CurrentHost().ApplicationIdentity();
  const int layout_major = LayoutHostMajorVersion(identity);
  // The reset is added only for non-portrait orientations and major versions 0 to 5; a host at
  // "6.0" gets no reset.
  if (layout_major >= 0 && orientation_ != orlix::kOrientationPortrait &&
      orientation_ != orlix::kOrientationReversePortrait && layout_major <= 5) {
    ticket.Add(kSiteFeature, orlix::kNUpResetBlock);
  }

  // 6. Source application.
  ticket.Add(kSiteFeature, orlix::SourceAppTypeBlock(identity.process_name));

  // 7. Every other control, except those written by the steps below.
  for (std::size_t i = 1; i < controls.size(); ++i) {
    PPDXControl* control = controls[i];
    const char* keyword = control->Keyword();
    if (keyword == nullptr) continue;
    if (custom_page_size_ && IsKeyword(control, "*PageSize")) continue;
    // At version 6 or later with a non-"True" bar, step 11 may write it instead, and only when
    // two-way is on and the value differs from the PPD default.
    if (utf8_version >= 6 && !control_bar_true && IsKeyword(control, "*VXControlBar")) continue;
    // Job notes, colour, scale and print size are written by steps 12, 9, 14 and 17. Orientation
    // and collate get no later step; orientation only adds the false block when its control is not
    // hidden from this driver's UI.
    if (control->Type() == kCntlJobNote || ContainsColourKeyword(keyword) || IsKeyword(control, "*VXScale") ||
        IsKeyword(control, "*VXPrintSize") || IsKeyword(control, "*VXOrientation") ||
        IsKeyword(control, "*Collate")) {
      if (IsKeyword(control, "*VXOrientation") && !control->IsNoOrlixDriverUI()) {
        ticket.Add(kSiteFeature, orlix::kOrientationFalseBlock);
      }
      continue;
    }
    ticket.Add(kSiteFeature, control);
  }

  // 8. Server-supplied settings lists.
  for (const orlix::WideKeyValue& pair : mixed_media_.entries()) {
    // Skips empty keys. Mixed-media keys are used as they stand, while the three lists below get a
    // '*' prefix.
    if (pair.key.empty()) continue;
    ticket.Add(kSiteFeature, orlix::FeatureLine(orlix::WideToUtf8(pair.key), orlix::WideToUtf8(pair.value)));
  }
  for (const orlix::WideKeyValueList* list : {&pad_cover_, &slip_sheet_, &cover_page_}) {
    for (const orlix::WideKeyValue& pair : list->entries()) {
      if (pair.key.empty()) continue;
      std::string keyword = "*";
      keyword += orlix::WideToUtf8(pair.key);
      ticket.Add(kSiteFeature, orlix::FeatureLine(keyword, orlix::WideToUtf8(pair.value)));
    }
  }

  // 9. Colour options: the server's answer when two-way is on, else the controls.
  for (const char* keyword : kDynamicColourKeywords) {
    PPDXControl* control = orlix::FindModelControl(model, keyword);
    PPDXJobNote* note = orlix::FindModelJobNote(model, keyword);
    // With two-way on and a note, the server's text becomes a dynamic option. Marked text is
    // unmarked, and in the second field its "(" and then ")" are backslash-escaped.
    if (bidi && note != nullptr) {
      const std::string notes = note->GetNotes() != nullptr ? note->GetNotes() : "";
      if (!orlix::HasUtf8Marker(notes)) {
        ticket.Add(kSiteFeature, orlix::DynamicOptionBlock(keyword, notes, keyword, notes));
      } else {
        const std::string text = orlix::UnmarkUtf8(notes);
        const std::string escaped = replaceWithBackslashIfNeeded(")", replaceWithBackslashIfNeeded("(", text));
        ticket.Add(kSiteFeature, orlix::DynamicOptionBlock(keyword, text, keyword, escaped));
      }
    } else if (!bidi && control != nullptr && note != nullptr) {
      // With two-way off, the note is cleared so no server value stays on the model, and the
      // control's own code is written. With two-way on but no note, the last branch writes the
      // control.
      note->SetNotes("");
      ticket.Add(kSiteFeature, control);
    } else if (control != nullptr) {
      ticket.Add(kSiteFeature, control);
    }
  }

  // 10. Curve adjustment.
  if (PPDXControl* curve = orlix::FindModelControl(model, "*VXCurveAdjust")) {
    // No length cap is applied, and the same unescaped value fills both fields.
    const std::string value = UnmarkedIfNeeded(ValueOf(curve, std::string::npos));
    ticket.Add(kSiteFeature, orlix::DynamicOptionBlock("*VXCurveAdjust", value, "*VXCurveAdjust", value));
  }

  // 11. A control bar the server set differently from the PPD's default.
  if (utf8_version >= 6 && !control_bar_true && bidi && control_bar != nullptr &&
      control_bar->GetDefaultKeyword() != nullptr) {
    const std::string current = ValueOf(control_bar, std::string::npos);
    // Compares against the PPD's default keyword. When the values differ, the note's text is
    // preferred over the current value.
    if (current != control_bar->GetDefaultKeyword()) {
      PPDXJobNote* note = orlix::FindModelJobNote(model, "*VXControlBar");
      const std::string value =
          (note != nullptr && note->GetNotes() != nullptr) ? UnmarkedIfNeeded(note->GetNotes()) : UnmarkedIfNeeded(current);
      ticket.Add(kSiteFeature, orlix::DynamicOptionBlock("*VXControlBar", value, "*VXControlBar", value));
    }
  }

  // 12. Job notes with their layout comments and the authentication tag.
  {
    KAVJobNoteList notes(model, true);
    // The OS orientation is set on the list before its injection data is written.
    notes.setOrientation(GetPageOrientationFromOS());
    notes.outInjectionData(&ticket, print_settings_);
  }

  // 13. Watermark.
  if (KAVWatermark* watermark = watermarks_.Selected()) {
    const char* language = model != nullptr ? model->LanguageVersion() : nullptr;
    orlix::AddWatermarkResource(ticket, *watermark, GetPageOrientationFromOS(), language != nullptr ? language : "");
  }

  // 14. Scale.
  if (PPDXRangeControl* scale = orlix::FindModelRange(model, "*VXScale")) {
    // The cast truncates the range value, so 99.7 is written as 99.
    ticket.Add(kSiteFeature, orlix::ScaleBlock(static_cast<int>(scale->GetValue())));
  }

  PPDXControl* print_size = orlix::FindModelControl(model, "*VXPrintSize");
  const std::string print_size_value = ValueOf(print_size, std::string::npos);

  // 15. Paper catalog entries the server chose.
  if (bidi) {
    const char* language = model != nullptr ? model->LanguageVersion() : nullptr;
    // For Japanese at a UTF-8 version below 3, each catalog line is sent as CP932 bytes.
    const bool mac_japanese = language != nullptr && std::strcmp(language, "Japanese") == 0 && utf8_version < 3;
    int added = 0;
    for (const orlix::PaperCatalogSlot& slot : paper_catalog_) {
      if (slot.key.empty()) continue;
      const std::string value = orlix::WideToUtf8(slot.value);
      // A value that parses to -1 is skipped and not counted. Non-numeric text parses to 0 and is
      // kept.
      if (std::atoi(value.c_str()) == -1) continue;
      std::string keyword = "*";
      keyword += orlix::WideToUtf8(slot.key);
      std::string line = orlix::FeatureLine(keyword, value);
      if (mac_japanese) line = orlix::ConvertEncoding(line, "UTF-8", "CP932").bytes;
      ticket.Add(kSiteFeature, line);
      ++added;
    }
    const char* vendor_version = model != nullptr ? model->VXVersion() : nullptr;
    // Requires a vendor version starting with '3', at least one catalog line added and a
    // print-size control; "CustomPrintSize" in any case maps to "CustomPageSize0".
    if (vendor_version != nullptr && vendor_version[0] == '3' && added > 0 && print_size != nullptr) {
      const std::string size = Cut(print_size_value, kPrintSizeValueMax);
      ticket.Add(kSiteFeature,
                 orlix::FeatureLine("*VXPCPPDSize", EqualsIgnoringCase(size, "CustomPrintSize") ? "CustomPageSize0" : size));
    }
  }

  // 16. Custom print size.
  PPDXCustomPageSizeControl* custom = orlix::FindModelCustomPageSize(model, "*CustomPrintSize");
  if (custom != nullptr && EqualsIgnoringCase(print_size_value, "CustomPrintSize")) {
    double width = custom->GetWidth();
    double height = custom->GetHeight();
    // With the rounding option present, sizes round half up: 595.5 becomes 596 and 595.4 becomes
    // 595.
    if (orlix::SpecialOptionValue(model, "*VXCustomPgSzRoundingOff") != nullptr) {
      width = std::floor(width + 0.5);
      height = std::floor(height + 0.5);
    }
    ticket.Add(kSiteFeature, orlix::CustomPrintSizeBlock(width, height));
  }

  // 17. Print size.
  PPDXControl* page_size = orlix::FindModelControl(model, "*PageSize");
  if (print_size != nullptr && page_size != nullptr) {
    auto* print_size_popup = print_size->Type() == kCntlPopup ? static_cast<PPDXPopupControl*>(print_size) : nullptr;
    const char* default_keyword = print_size_popup != nullptr ? print_size_popup->GetDefaultKeyword() : nullptr;
    // A VXPrintSizeDEF default always sends the control's code. Otherwise, with no custom page
    // size and print size equal to page size ignoring case (both "A4"), the same-as-page-size
    // block is sent. Any other case sends the control's code.
    if (default_keyword != nullptr && std::strcmp(default_keyword, "VXPrintSizeDEF") == 0) {
      ticket.Add(kSiteFeature, print_size);
    } else if (!custom_page_size_ && EqualsIgnoringCase(print_size_value, ValueOf(page_size, std::string::npos))) {
      ticket.Add(kSiteFeature, orlix::kSameAsPageSizeBlock);
    } else {
      ticket.Add(kSiteFeature, print_size);
    }
  }

  // 18. A file destination: the mailbox path, and the queue is told to
  // create it.
  PPDXControl* destination = orlix::FindModelControl(model, "*VXDestination");
  PPDXControl* mailbox = orlix::FindModelControl(model, "*VXMailboxName");
  if (destination != nullptr && mailbox != nullptr &&
      EqualsIgnoringCase(ValueOf(destination, std::string::npos), "File")) {
    const std::string name = ValueOf(mailbox, kMailboxNameMax);
    // The destination path is added before the command is tried. If the current printer cannot be
    // had, only the command is dropped, and the queue receives the path with a leading '/'.
    if (IsSafeMailboxName(name)) {
      const std::string path = "Library/Caches/KAV/" + name;
      ticket.Add(kSiteDestinationPath, path);
      PMPrinter printer = nullptr;
      if (PMSessionGetCurrentPrinter(session_, &printer) == orlix::kHostOk) {
        PMPrinterSendCommand(printer, "/" + path, "Command_PSVXDestination");
      }
    } else {
      orlix::LogLine(orlix::LogLevel::kWarning,
                     "feature code: mailbox name refused (it would leave the mailbox folder); no file destination");
    }
  }

  // 19 to 21. Trailing markers for the queue's filter.
  ticket.Add(kSiteDriverComment, orlix::kDriverCommentBlock);
  ticket.Add(kSitePreparseEnd, orlix::kPreparseEndBlock);
  // Written only when the PPD has the option, from its raw text capped at 127 bytes rather than
  // from the parsed number.
  if (utf8_version_text != nullptr) {
    ticket.Add(kSiteDriverComment, orlix::Utf8VersionComment(Cut(utf8_version_text, kUtf8VersionValueMax)));
  }
  return 0;
}
