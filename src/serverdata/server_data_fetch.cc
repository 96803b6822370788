// The server-data fetch: Get-Printer-Attributes, the sections made from the
// answer, and the files the panel waits for.
#include "serverdata/server_data_fetch.h"

#include "util/safe_files.h"

#include <cups/cups.h>
#include <cups/ppd.h>
#include <cups/pwg.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "serverdata/section_chunks.h"
#include "serverdata/server_data_texts.h"
#include "serverdata/wide_text.h"

// libcups 2.4 marks its PPD API deprecated; it is still the reader of the
// queue's PPD.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace orlix {
namespace {

std::wstring W(std::string_view text) { return Utf8ToWideLossy(text); }

std::string Folder(const std::string& folder) {
  // Appends a trailing '/' so file names can be concatenated; an empty folder stays empty, which
  // FolderUsable then rejects.
  if (folder.empty() || folder.back() == '/') return folder;
  return folder + "/";
}

// IPP_TAG_ZERO matches the name under any value tag.
ipp_attribute_t* Find(ipp_t* ipp, const char* name) { return ippFindAttribute(ipp, name, IPP_TAG_ZERO); }

std::string StringOf(ipp_attribute_t* attr, int i = 0) {
  // Renders value `i` as text: integers and enums in decimal, booleans as "true"/"false", octet
  // strings byte for byte, and other tags through ippGetString; a null attribute, an index past
  // the end or a value with no string form gives an empty string.
  if (attr == nullptr || i >= ippGetCount(attr)) return {};
  switch (ippGetValueTag(attr)) {
    case IPP_TAG_INTEGER:
    case IPP_TAG_ENUM:
      return std::to_string(ippGetInteger(attr, i));
    case IPP_TAG_BOOLEAN:
      return ippGetBoolean(attr, i) ? "true" : "false";
    case IPP_TAG_STRING: {
      int length = 0;
      const void* data = ippGetOctetString(attr, i, &length);
      return data != nullptr ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(length)) : "";
    }
    default: {
      const char* text = ippGetString(attr, i, nullptr);
      return text != nullptr ? text : "";
    }
  }
}

std::string AllOf(ipp_attribute_t* attr) {
  if (attr == nullptr) return {};
  // All values in ippAttributeString's form, several values joined by commas, cut to what fits the
  // 4096-byte buffer.
  char buffer[4096];
  ippAttributeString(attr, buffer, sizeof buffer);
  return buffer;
}

bool HasValue(ipp_attribute_t* attr, std::string_view value) {
  // Compares each value's StringOf text, so it works for keywords and for numbers given as text.
  for (int i = 0; attr != nullptr && i < ippGetCount(attr); ++i) {
    if (StringOf(attr, i) == value) return true;
  }
  return false;
}

bool HasEnum(ipp_attribute_t* attr, std::initializer_list<int> values) {
  for (int i = 0; attr != nullptr && i < ippGetCount(attr); ++i) {
    if (std::find(values.begin(), values.end(), ippGetInteger(attr, i)) != values.end()) return true;
  }
  return false;
}

// "key=value;key=value;" of printer-input-tray and printer-supply.
std::map<std::string, std::string> SemicolonPairs(std::string_view text) {
  // Items without '=' are skipped, a repeated key keeps its last value, and a value runs to the
  // next ';'. Example: "type=sheetFeedAuto;name=Tray 1;level=250;" gives type, name and level.
  std::map<std::string, std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view item = text.substr(start, end - start);
    std::size_t eq = item.find('=');
    if (eq != std::string_view::npos) out[std::string(item.substr(0, eq))] = std::string(item.substr(eq + 1));
    start = end + 1;
  }
  return out;
}

int ToInt(const std::string& text, int fallback) {
  int value = fallback;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Only a full decimal match counts: "-2" parses, while "", "50%" or a number beyond int give the
  // fallback.
  return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

std::string XmlEscaped(std::string_view text) {
  // Values land inside double-quoted XML attributes, so '&', '<', '>' and '"' are escaped, and
  // control bytes other than tab, newlines included, become spaces.
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') out += ' ';
        else out += c;
    }
  }
  return out;
}

// The PPD's name of a PWG media name ("iso_a4_210x297mm" -> "A4").
std::string PpdMediaName(const std::string& pwg) {
  // Empty when libcups knows no such PWG name or the size has no PPD name.
  const pwg_media_t* media = pwgMediaForPWG(pwg.c_str());
  return media != nullptr && media->ppd != nullptr ? media->ppd : std::string();
}

struct MediaCol {
  std::string source, size, type, color;
};

MediaCol ReadMediaCol(ipp_t* col) {
  MediaCol m;
  m.source = StringOf(Find(col, "media-source"));
  m.type = StringOf(Find(col, "media-type"));
  m.color = StringOf(Find(col, "media-color"));
  m.size = StringOf(Find(col, "media-size-name"));
  // Without media-size-name, the x/y dimensions (hundredths of a millimetre) are looked up with
  // pwgMediaForSize and its PWG name kept; unknown dimensions leave the size empty.
  if (m.size.empty()) {
    if (ipp_t* size = ippGetCollection(Find(col, "media-size"), 0)) {
      int x = ippGetInteger(Find(size, "x-dimension"), 0);
      int y = ippGetInteger(Find(size, "y-dimension"), 0);
      if (const pwg_media_t* media = pwgMediaForSize(x, y)) m.size = media->pwg;
    }
  }
  return m;
}

std::wstring TrayText(ipp_t* answer) {
  // Describes each tray from printer-input-tray, filling its paper from the media-col-ready entry
  // of the same source; only when that yields no tray does it fall back to one tray per
  // media-col-ready entry. An empty result makes the caller drop the section.
  std::vector<MediaCol> ready;
  ipp_attribute_t* cols = Find(answer, "media-col-ready");
  for (int i = 0; cols != nullptr && i < ippGetCount(cols); ++i) ready.push_back(ReadMediaCol(ippGetCollection(cols, i)));

  std::vector<TrayRecord> trays;
  auto add = [&](const std::string& name, const std::string& source, const std::string& type, int level,
                 int capacity, const std::string& status) {
    TrayRecord t;
    MediaCol media;
    // The last ready entry with a matching source wins; with none, the paper fields stay empty.
    for (const MediaCol& m : ready) {
      if (m.source == source) media = m;
    }
    // The PPD name is shown when one exists, otherwise the PWG size name.
    std::string paper = PpdMediaName(media.size);
    t.text = {W(name), W(paper.empty() ? media.size : paper), W(media.type), W(source),
              W(status), W(type), W(media.size), W(media.color)};
    t.integer1 = level;
    t.integer2 = capacity;
    trays.push_back(std::move(t));
  };
  // Servers that keep tray levels out of printer-input-tray report them as
  // printer-input-tray-level and -capacity, one value per tray in order.
  ipp_attribute_t* levels = Find(answer, "printer-input-tray-level");
  ipp_attribute_t* capacities = Find(answer, "printer-input-tray-capacity");
  // -2 marks an unknown value, both for a missing attribute and for an index it lacks, including
  // the -1 of an unmatched source.
  auto extra = [](ipp_attribute_t* attr, int i) {
    return attr != nullptr && i >= 0 && i < ippGetCount(attr) ? ippGetInteger(attr, i) : -2;
  };
  ipp_attribute_t* inputs = Find(answer, "printer-input-tray");
  for (int i = 0; inputs != nullptr && i < ippGetCount(inputs) && trays.size() < kMaxTrays; ++i) {
    auto tray = SemicolonPairs(StringOf(inputs, i));
    // Unnamed entries are numbered by position, so the third becomes "tray-3".
    std::string name = tray.count("name") ? tray["name"] : "tray-" + std::to_string(i + 1);
    if (name == "auto" && tray["type"] == "other") continue;  // automatic selection, not a tray
    // A missing or "0" status reads "ready"; any other code is shown as, for example, "status 4".
    std::string status = tray.count("status") && tray["status"] != "0" ? "status " + tray["status"] : "ready";
    int level = ToInt(tray["level"], -2);
    int capacity = ToInt(tray["maxcapacity"], -2);
    // Only values missing from the tray string are taken from the per-tray attributes at the same
    // position.
    if (level == -2) level = extra(levels, i);
    if (capacity == -2) capacity = extra(capacities, i);
    // The tray name also serves as its media source when matching media-col-ready.
    add(name, name, tray["type"], level, capacity, status);
  }
  if (trays.empty()) {
    // Without printer-input-tray: one tray per loaded source; levels from
    // printer-input-tray-level and -capacity (in media-source-supported
    // order) when the server reports them.
    ipp_attribute_t* sources = Find(answer, "media-source-supported");
    for (const MediaCol& m : ready) {
      if (trays.size() >= kMaxTrays) break;
      int index = -1;
      // Finds the source's position in media-source-supported, the order the level and capacity
      // attributes follow; the last match wins and no match leaves -1.
      for (int i = 0; sources != nullptr && i < ippGetCount(sources); ++i) {
        if (StringOf(sources, i) == m.source) index = i;
      }
      add(m.source.empty() ? "auto" : m.source, m.source, "", extra(levels, index), extra(capacities, index), "ready");
    }
  }
  return trays.empty() ? std::wstring() : FormatTrayText(trays);
}

std::wstring TonerText(ipp_t* answer) {
  // Lists supplies from printer-supply, with printer-supply-description at the same index as the
  // preferred name, and falls back to the marker-names, marker-levels and marker-colors attributes
  // when there are none.
  std::vector<TonerRecord> toners;
  ipp_attribute_t* supplies = Find(answer, "printer-supply");
  ipp_attribute_t* descriptions = Find(answer, "printer-supply-description");
  for (int i = 0; supplies != nullptr && i < ippGetCount(supplies); ++i) {
    auto s = SemicolonPairs(StringOf(supplies, i));
    TonerRecord t;
    std::string name = StringOf(descriptions, i);
    // Without a description: colorant plus type, so "colorantname=cyan;type=toner" gives "cyan
    // toner", else the type alone.
    if (name.empty()) name = s.count("colorantname") ? s["colorantname"] + " " + s["type"] : s["type"];
    t.name = W(name);
    // A missing level stays -1 and a missing capacity is taken as 100, so a bare level reads as a
    // percentage.
    int level = ToInt(s["level"], -1);
    int capacity = ToInt(s["maxcapacity"], 100);
    // A level above the capacity (or near INT_MAX) must not overflow.
    t.integer1 = level >= 0 && capacity > 0
                     ? static_cast<int>(std::clamp<long long>(static_cast<long long>(level) * 100 / capacity, 0, 100))
                     : level;
    // integer1 above is the percentage out of this 100: level 3 of capacity 4 gives 75, level 150
    // of 100 is clamped to 100, and a negative level or a capacity of 0 or less passes the raw
    // level through.
    t.integer2 = 100;
    if (s.count("colorantname")) t.text = W(s["colorantname"]);
    // The raw level and capacity are kept next to the percentage.
    t.integer3 = level;
    t.integer4 = capacity;
    // The supply's own index when it parses, otherwise its 1-based position.
    t.integer5 = ToInt(s["index"], i + 1);
    toners.push_back(std::move(t));
  }
  if (toners.empty()) {
    ipp_attribute_t* names = Find(answer, "marker-names");
    ipp_attribute_t* levels = Find(answer, "marker-levels");
    ipp_attribute_t* colors = Find(answer, "marker-colors");
    for (int i = 0; names != nullptr && i < ippGetCount(names); ++i) {
      TonerRecord t;
      t.name = W(StringOf(names, i));
      // Marker levels are used as given, on the same 100 scale; a name with no level gets -1.
      t.integer1 = levels != nullptr && i < ippGetCount(levels) ? ippGetInteger(levels, i) : -1;
      t.integer2 = 100;
      if (colors != nullptr && i < ippGetCount(colors)) t.text = W(StringOf(colors, i));
      t.integer3 = t.integer1;
      t.integer4 = 100;
      t.integer5 = i + 1;
      toners.push_back(std::move(t));
    }
  }
  return toners.empty() ? std::wstring() : FormatTonerText(toners);
}

std::wstring ServerInfoText(ipp_t* answer) {
  // Facts with empty values are left out; the name falls back to printer-info, and the PostScript
  // and PCL answers appear only when the server lists its document formats.
  WidePairs facts;
  auto fact = [&](const char* key, const std::string& value) {
    if (!value.empty()) facts.emplace_back(W(key), W(value));
  };
  std::string name = StringOf(Find(answer, "printer-name"));
  fact("ServerName", name.empty() ? StringOf(Find(answer, "printer-info")) : name);
  fact("ServerVersion", StringOf(Find(answer, "printer-firmware-string-version")));
  fact("ProductFamily", StringOf(Find(answer, "printer-make-and-model")));
  ipp_attribute_t* formats = Find(answer, "document-format-supported");
  if (formats != nullptr) {
    fact("PSSupport", HasValue(formats, "application/postscript") ? "Yes" : "No");
    fact("PCLSupport", HasValue(formats, "application/vnd.hp-pcl") ? "Yes" : "No");
  }
  return FormatServerFacts(facts);
}

std::wstring FeatureText(ipp_t* answer) {
  // Each Yes/No feature is always present, answering No when its attribute is missing; only
  // MaxCopies depends on the answer holding copies-supported.
  WidePairs features;
  auto yesNo = [&](const char* key, bool value) { features.emplace_back(W(key), value ? L"Yes" : L"No"); };
  ipp_attribute_t* sides = Find(answer, "sides-supported");
  yesNo("Duplex", HasValue(sides, "two-sided-long-edge") || HasValue(sides, "two-sided-short-edge"));
  ipp_attribute_t* color = Find(answer, "color-supported");
  yesNo("Color", color != nullptr && ippGetBoolean(color, 0));
  ipp_attribute_t* finishings = Find(answer, "finishings-supported");
  yesNo("Staple", HasEnum(finishings, {IPP_FINISHINGS_STAPLE, IPP_FINISHINGS_STAPLE_TOP_LEFT,
                                       IPP_FINISHINGS_STAPLE_BOTTOM_LEFT, IPP_FINISHINGS_STAPLE_TOP_RIGHT,
                                       IPP_FINISHINGS_STAPLE_BOTTOM_RIGHT, IPP_FINISHINGS_STAPLE_DUAL_LEFT,
                                       IPP_FINISHINGS_STAPLE_DUAL_TOP}));
  yesNo("Punch", HasEnum(finishings, {IPP_FINISHINGS_PUNCH, IPP_FINISHINGS_PUNCH_DUAL_LEFT,
                                      IPP_FINISHINGS_PUNCH_DUAL_TOP, IPP_FINISHINGS_PUNCH_TRIPLE_LEFT}));
  yesNo("PDF", HasValue(Find(answer, "document-format-supported"), "application/pdf"));
  yesNo("JobPresets", Find(answer, "job-presets-supported") != nullptr);
  if (ipp_attribute_t* copies = Find(answer, "copies-supported")) {
    int upper = 0;
    // copies-supported is a range; only its upper bound, written through the pointer, is used, and
    // a bound of 0 or less is left out.
    ippGetRange(copies, 0, &upper);
    if (upper > 0) features.emplace_back(L"MaxCopies", std::to_wstring(upper));
  }
  return FormatServerFeatures(features);
}

struct PpdCloser {
  // Lets a PpdPtr close the PPD on every return path; unique_ptr does not call it for null.
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};
using PpdPtr = std::unique_ptr<ppd_file_t, PpdCloser>;

std::string Normalized(std::string_view text) {
  // Lowercases and drops '-', '_' and blanks, so "Two-Sided_Long" and "twosidedlong" compare
  // equal.
  std::string out;
  for (char c : text) {
    if (c != '-' && c != '_' && c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// The choice of `keyword` that stands for one of `candidates` (compared
// without case, '-', '_' or blanks); empty when the PPD has none.
std::string PpdChoice(ppd_file_t* ppd, const char* keyword, std::initializer_list<std::string> candidates) {
  ppd_option_t* option = ppd != nullptr ? ppdFindOption(ppd, keyword) : nullptr;
  if (option == nullptr) return {};
  // Candidates are tried in order, so earlier ones take preference, and the PPD's own spelling of
  // the matching choice is returned; empty candidates, as made for unmapped values, match nothing.
  for (const std::string& candidate : candidates) {
    if (candidate.empty()) continue;
    for (int i = 0; i < option->num_choices; ++i) {
      if (Normalized(option->choices[i].choice) == Normalized(candidate)) return option->choices[i].choice;
    }
  }
  return {};
}

// A job attribute of the server as PPD keyword and choice, when the PPD has
// a matching one.
std::vector<std::pair<std::string, std::string>> MapToPpd(ppd_file_t* ppd, const std::string& attribute,
                                                           const std::string& value) {
  std::vector<std::pair<std::string, std::string>> out;
  auto put = [&](const char* keyword, std::initializer_list<std::string> candidates) {
    std::string choice = PpdChoice(ppd, keyword, candidates);
    if (!choice.empty()) out.emplace_back(keyword, choice);
  };
  // Only these five attributes map; any other returns an empty list.
  if (attribute == "sides") {
    // An unknown sides value becomes an empty candidate, which matches no choice.
    std::string duplex = value == "one-sided"              ? "None"
                         : value == "two-sided-long-edge"  ? "DuplexNoTumble"
                         : value == "two-sided-short-edge" ? "DuplexTumble"
                                                           : "";
    put("Duplex", {duplex});
    // Both keywords are tried, so a PPD with both options gets both pairs.
    put("VXDuplex", {duplex});
  } else if (attribute == "media") {
    // The PPD name first, then the PWG name as given: "iso_a4_210x297mm" finds a PageSize choice
    // "A4" when the PPD has one.
    put("PageSize", {PpdMediaName(value), value});
  } else if (attribute == "print-color-mode") {
    if (value == "monochrome") put("ColorModel", {"Gray", "Grayscale", "Mono", "Black"});
    else if (value == "color") put("ColorModel", {"CMYK", "RGB", "Color"});
  } else if (attribute == "output-bin") {
    // Bin and source values are matched as given, apart from case, '-', '_' and blanks.
    put("OutputBin", {value});
  } else if (attribute == "media-source") {
    put("InputSlot", {value});
  }
  return out;
}

std::wstring DefaultsText(ipp_t* answer, ppd_file_t* ppd) {
  // Reads each attribute's "-default" value and keeps the PPD pairs it maps to; with no PPD
  // nothing maps and the section is empty, which the caller drops.
  WidePairs pairs;
  for (const char* attribute : {"sides", "media", "print-color-mode", "output-bin", "media-source"}) {
    std::string value = StringOf(Find(answer, (std::string(attribute) + "-default").c_str()));
    if (value.empty()) continue;
    for (const auto& [k, v] : MapToPpd(ppd, attribute, value)) pairs.emplace_back(W(k), W(v));
  }
  return pairs.empty() ? std::wstring() : FormatCountedPairs(pairs);
}

void PresetSections(ipp_t* answer, ppd_file_t* ppd, ServerSections& sections) {
  // Adds PresetsList and PresetsData only when at least one preset has a name; a named preset
  // whose members yield no lines is still listed, with empty groups.
  ipp_attribute_t* presets = Find(answer, "job-presets-supported");
  std::vector<std::wstring> names;
  std::wstring data;
  for (int i = 0; presets != nullptr && i < ippGetCount(presets); ++i) {
    ipp_t* preset = ippGetCollection(presets, i);
    std::string name = StringOf(Find(preset, "preset-name"));
    if (name.empty()) continue;
    std::vector<std::wstring> lines;
    // ippNextAttribute continues from the collection's current position, which ippFindAttribute
    // also moves, so the loop body must not search `preset`.
    for (ipp_attribute_t* a = ippFirstAttribute(preset); a != nullptr; a = ippNextAttribute(preset)) {
      std::string attribute = ippGetName(a) != nullptr ? ippGetName(a) : "";
      if (attribute.empty() || attribute == "preset-name") continue;
      auto mapped = MapToPpd(ppd, attribute, StringOf(a));
      // A member with no PPD mapping is written as its own name with all its values.
      if (mapped.empty()) mapped.emplace_back(attribute, AllOf(a));
      for (const auto& [k, v] : mapped) lines.push_back(W(k + "=" + v));
    }
    names.push_back(W(name));
    PresetGroups groups;
    if (!lines.empty()) groups.jp = lines;
    data += FormatPresetData(W(name), groups);
  }
  if (names.empty()) return;
  sections.emplace_back("PresetsList", FormatCountedStrings(names));
  sections.emplace_back("PresetsData", data);
}

std::wstring DescriptionText(ipp_t* answer, const ServerFetchRequest& request) {
  // Builds one Device element carrying name, model, state and reasons, plus an Attribute element
  // for each listed attribute the answer holds, and appends it after FormatBidiDataHeader's text
  // for the request's language, PPD location and address.
  std::string doc = " <Device deviceName=\"" + XmlEscaped(StringOf(Find(answer, "printer-name"))) + "\" deviceID=\"0\"" +
         " makeAndModel=\"" + XmlEscaped(StringOf(Find(answer, "printer-make-and-model"))) + "\"" +
         " state=\"" + XmlEscaped(AllOf(Find(answer, "printer-state"))) + "\"" +
         " stateReasons=\"" + XmlEscaped(AllOf(Find(answer, "printer-state-reasons"))) + "\">\n";
  for (const char* name : {"printer-info", "printer-location", "printer-uri-supported", "printer-firmware-string-version",
                           "document-format-supported", "media-supported", "media-default", "sides-supported",
                           "color-supported", "finishings-supported", "output-bin-supported",
                           "printer-resolution-supported"}) {
    ipp_attribute_t* a = Find(answer, name);
    if (a == nullptr) continue;
    doc += "  <Attribute name=\"" + std::string(name) + "\" value=\"" + XmlEscaped(AllOf(a)) + "\"/>\n";
  }
  doc += " </Device>\n</SMDData>\n";
  return FormatBidiDataHeader(W(request.languageCode), W(request.ppdLocation), W(request.address)) + W(doc);
}

// Writes `text` to a new temporary file in `folder` and renames it to
// `name` (mode 0644); false, with nothing left behind, on any failure.
bool ReplaceFile(const std::string& folder, const std::string& name, const std::string& text) {
  return orlix::ReplaceFileAtomically(folder, name, text, 0644, nullptr);
}

bool FolderUsable(const std::string& folder) {
  struct stat info;
  // Only an absolute path to a real directory passes; lstat does not follow links, so a symlink to
  // a directory is rejected.
  return !folder.empty() && folder.front() == '/' && lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool ParseServerAddress(std::string_view address, ParsedAddress* out) {
  // Accepts "host", "host:port", "[v6]" and "[v6]:port" of at most 255 characters and writes `out`
  // only on success; without a port, the port keeps ParsedAddress's default.
  if (out == nullptr || address.empty() || address.size() > 255) return false;
  ParsedAddress parsed;
  std::string_view rest;
  if (address.front() == '[') {
    std::size_t close = address.find(']');
    // At least two characters between the brackets: "[::1]" passes, "[]" does not.
    if (close == std::string_view::npos || close < 3) return false;
    std::string_view host = address.substr(1, close - 1);
    for (char c : host) {
      // The bracketed host may hold only hex digits, ':' and '.'.
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    }
    parsed.host = std::string(host);
    rest = address.substr(close + 1);
  } else {
    std::size_t colon = address.find(':');
    std::string_view host = address.substr(0, colon);
    // Host names take letters, digits, '-' and '.', not starting with '-' or '.'; an unbracketed
    // IPv6 literal fails at the port check below.
    if (host.empty() || host.front() == '-' || host.front() == '.') return false;
    for (char c : host) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') return false;
    }
    parsed.host = std::string(host);
    rest = colon == std::string_view::npos ? std::string_view() : address.substr(colon);
  }
  if (!rest.empty()) {
    // The rest must be ':' and one to five digits forming 1 to 65535, so ":631" passes while ":0",
    // ":65536" or text after ']' fail.
    if (rest.front() != ':' || rest.size() < 2 || rest.size() > 6) return false;
    int port = 0;
    auto [end, error] = std::from_chars(rest.data() + 1, rest.data() + rest.size(), port);
    if (error != std::errc() || end != rest.data() + rest.size() || port < 1 || port > 65535) return false;
    parsed.port = port;
  }
  *out = parsed;
  return true;
}

bool IsUsableQueueName(std::string_view name) {
  // Queue names become file names, so only letters, digits, '.', '_' and '-' are allowed, at most
  // 127 of them and not starting with '.'.
  if (name.empty() || name.size() > 127 || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
  });
}

std::string PrinterUriFor(const ParsedAddress& address) {
  char uri[1024];
  // Every server is addressed over the ipp scheme at the path /ipp/print.
  httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, address.host.c_str(), address.port,
                  "/ipp/print");
  return uri;
}

ServerSections SectionsFromPrinterAttributes(ipp_t* answer, const ServerFetchRequest& request) {
  // A null answer gives no sections. The others come in a fixed order with empty ones dropped; the
  // queue's PPD, when a path is given and opens, drives the default and preset mapping, and
  // without it PpdDefaults is empty and preset members keep their IPP values.
  ServerSections sections;
  if (answer == nullptr) return sections;
  PpdPtr ppd(request.ppdPath.empty() ? nullptr : ppdOpenFile(request.ppdPath.c_str()));
  auto add = [&](const char* key, std::wstring text) {
    if (!text.empty()) sections.emplace_back(key, std::move(text));
  };
  add("TrayInfo", TrayText(answer));
  add("TonerInfo", TonerText(answer));
  add("ServerInfo", ServerInfoText(answer));
  add("ServerFeatureSupport", FeatureText(answer));
  add("PpdDefaults", DefaultsText(answer, ppd.get()));
  PresetSections(answer, ppd.get(), sections);
  add("BidiData", DescriptionText(answer, request));
  return sections;
}

std::string BidiDataText(const ServerSections& sections) {
  // Each section becomes its bidi lines; a section whose bytes exceed kMaxSectionBytes is skipped
  // without a message.
  std::string text;
  for (const auto& [key, wide] : sections) {
    std::string bytes = WideToSectionBytes(wide);
    if (bytes.size() > kMaxSectionBytes) continue;
    text += FormatBidiDataLines(key, EncodeSectionChunks(bytes));
  }
  return text;
}

std::string BidiDataFilePath(const std::string& folder, const std::string& queue) {
  // These names match those WriteBidiDataFile and WriteConnectionErrorFile write.
  return Folder(folder) + queue + ".bididata";
}
std::string BidiMarkerFilePath(const std::string& folder, const std::string& queue) {
  return Folder(folder) + queue + ".open";
}
std::string ConnectionErrorFilePath(const std::string& folder, const std::string& queue) {
  return Folder(folder) + "ConnectionErrorInfoFile" + queue + ".txt";
}

bool WriteBidiDataFile(const std::string& folder, const std::string& queue, const std::string& text) {
  std::string dir = Folder(folder);
  if (!IsUsableQueueName(queue) || !FolderUsable(dir)) return false;
  // The .open marker exists while the data file is being replaced; O_EXCL makes its creation fail
  // if it is already there and O_NOFOLLOW refuses a link in its place. The marker goes away
  // afterwards whether or not the write worked.
  std::string marker = BidiMarkerFilePath(dir, queue);
  int fd = open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) {
    // Left by a writer that died: the queue runs one command job at a time.
    unlink(marker.c_str());
    // A leftover marker is removed and creation retried once; a second failure returns false.
    fd = open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  }
  if (fd < 0) return false;
  close(fd);
  bool ok = ReplaceFile(dir, queue + ".bididata", text);
  unlink(marker.c_str());
  return ok;
}

bool WriteConnectionErrorFile(const std::string& folder, const std::string& queue, const std::string& reason) {
  std::string dir = Folder(folder);
  if (!IsUsableQueueName(queue) || !FolderUsable(dir)) return false;
  return ReplaceFile(dir, "ConnectionErrorInfoFile" + queue + ".txt", reason + "\n");
}

FetchResult FetchServerData(const ServerFetchRequest& request, std::string* reason, std::string* bidi_text) {
  // Validates the address, queue and both folders before any network traffic; connection and
  // request failures write only the error file, so the previous data file stays.
  auto say = [&](std::string text) {
    if (reason != nullptr) *reason = std::move(text);
  };
  ParsedAddress address;
  if (!ParseServerAddress(request.address, &address)) {
    say("unusable server address");
    return FetchResult::kBadRequest;
  }
  if (!IsUsableQueueName(request.queue) || !FolderUsable(Folder(request.bidiFolder)) ||
      !FolderUsable(Folder(request.cacheFolder))) {
    say("unusable queue name or folder");
    return FetchResult::kBadRequest;
  }
  std::string uri = PrinterUriFor(address);
  // At least 1 ms; shown in seconds with one decimal, so 2500 ms reads "2.5".
  int timeout = static_cast<int>(std::max<long long>(request.timeout.count(), 1));
  char waited[32];
  std::snprintf(waited, sizeof waited, "%.1f", timeout / 1000.0);

  // The last good data stays: a failed fetch only writes why it failed.
  auto fail = [&](const std::string& why) {
    // When even the error file cannot be written the caller gets kWriteFailed with errno's text;
    // otherwise kConnectionError.
    if (!WriteConnectionErrorFile(request.cacheFolder, request.queue, why)) {
      say(why + "; and cannot write " + ConnectionErrorFilePath(request.cacheFolder, request.queue) + ": " +
          std::strerror(errno));
      return FetchResult::kWriteFailed;
    }
    say(why);
    return FetchResult::kConnectionError;
  };
  // Names the cause of a failed connection or request at once. libcups
  // keeps the system's text of a failed connect as its last error.
  auto cause = [&](int error, std::string text) -> std::string {
    // Matches both the errno value and libcups' text for it. Example: a timeout of 2500 ms reads
    // "no answer within 2.5 s".
    if (error == ETIMEDOUT || error == EAGAIN || error == EWOULDBLOCK || text == std::strerror(ETIMEDOUT))
      return std::string("no answer within ") + waited + " s";
    if (error == ECONNREFUSED || text == std::strerror(ECONNREFUSED)) return "connection refused";
    // libcups reports a connect that every address refused as "host down".
    if (text == std::strerror(EHOSTDOWN)) return "connection refused (or the host is down)";
    // Other errors fall back to errno's text, and without an errno to libcups' text.
    if (error != 0) return std::strerror(error);
    return text;
  };

  // Any address family, blocking mode, and the timeout in milliseconds for the connect.
  http_t* http = httpConnect2(address.host.c_str(), address.port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED,
                              1, timeout, nullptr);
  if (http == nullptr) return fail("cannot connect to " + uri + ": " + cause(0, cupsLastErrorString()));
  // Closes the connection on every later return.
  std::unique_ptr<http_t, void (*)(http_t*)> connection(http, httpClose);
  // No callback: a request that waits longer than this for the answer fails.
  httpSetTimeout(http, timeout / 1000.0, nullptr, nullptr);

  // cupsDoRequest frees the request itself, so `query` needs no owner here.
  ipp_t* query = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(query, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(query, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  // "all" leaves out attributes outside the standard groups; the tray
  // levels some servers report that way are named.
  static const char* const kWanted[] = {"all", "media-col-database", "printer-input-tray-level",
                                        "printer-input-tray-capacity"};
  // The count of 4 must match kWanted.
  ippAddStrings(query, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, kWanted);
  // Start of the request, so a bare failure after the full timeout can be counted as one.
  const auto asked = std::chrono::steady_clock::now();
  std::unique_ptr<ipp_t, void (*)(ipp_t*)> answer(cupsDoRequest(http, query, "/ipp/print"), ippDelete);
  if (answer == nullptr) {
    int error = httpError(http);
    // libcups reports a request that ran out of time as a bare failure.
    if (error == 0 && std::chrono::steady_clock::now() - asked >= request.timeout) error = ETIMEDOUT;
    return fail(uri + " did not answer: " + cause(error, cupsLastErrorString()));
  }
  // cupsLastError holds the answer's status; anything past the successful range counts as a
  // refusal.
  if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
    return fail(uri + " refused the request: " + cupsLastErrorString());
  }

  ServerSections sections = SectionsFromPrinterAttributes(answer.get(), request);
  std::string text = BidiDataText(sections);
  if (!WriteBidiDataFile(request.bidiFolder, request.queue, text)) {
    // Whoever waits for the data learns why at once, not after its wait.
    const std::string why = "cannot write " + BidiDataFilePath(request.bidiFolder, request.queue) + ": " +
                            std::strerror(errno);
    WriteConnectionErrorFile(request.cacheFolder, request.queue, why);
    say(why);
    return FetchResult::kWriteFailed;
  }
  // A successful write removes the error file an earlier failure left.
  unlink(ConnectionErrorFilePath(request.cacheFolder, request.queue).c_str());
  say("server data of " + uri + " written (" + std::to_string(sections.size()) + " sections)");
  // The bidi text is handed back only on success.
  if (bidi_text != nullptr) *bidi_text = std::move(text);
  return FetchResult::kWritten;
}

}  // namespace orlix
