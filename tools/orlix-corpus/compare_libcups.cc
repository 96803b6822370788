// The corpus comparison: our option model of a PPD against libcups' reading
// of the same file.
//
// Debian's PPDs carry no vendor blocks, so our parser builds no controls
// from them. Each file is turned mechanically into its vendor form first:
// line ends made LF, the vendor version keyword and one property page with
// a scroll pane and a roll-down after the header, and a *%KAVFlags and a
// *%KAVGroup line before every *OpenUI line. Then:
//   - every PickOne, PickMany and Boolean option libcups lists is a control
//     of ours with the same choices in order, the same default and the same
//     invocation code, and every popup and boolean control of ours is an
//     option for libcups;
//   - the same copy with CR LF and with lone CR line ends gives exactly the
//     model of the LF copy.
// Where our reader differs from libcups on purpose, the difference is
// named by one of the rules below and counted; any other difference fails
// the file with what differs.
#include <cups/ppd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "parse_engine.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/model_options.h"
#include "ppdx/model_snapshot.h"
#include "ppdx/ppd_file.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "ppdx/ppd_stream.h"
#include "ppdx/ppdx_errors.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // the PPD API is deprecated, not gone

namespace orlix::corpus {
namespace {

// The rules: where our model differs from libcups' on purpose.
constexpr char kRuleCustomChoice[] = "custom-choice";                  // libcups adds "Custom" to custom options
constexpr char kRuleJclOpenUI[] = "jcl-openui";                        // *JCLOpenUI blocks are no controls of ours
constexpr char kRuleNoTranslation[] = "openui-without-translation";    // the OpenUI line's translation is required
constexpr char kRuleBooleanChoices[] = "boolean-not-true-false";       // a Boolean's choices must be True and False
constexpr char kRuleDuplicate[] = "duplicate-block";                   // a second block of a keyword is refused
constexpr char kRuleUnclosed[] = "block-without-closeui";              // a block runs on to the next close line
constexpr char kRuleOtherDefault[] = "default-of-other-keyword";       // any *Default line in a block is its default
constexpr char kRuleDefaultNoChoice[] = "default-names-no-choice";     // such a default becomes the first choice
constexpr char kRuleLongLine[] = "line-over-255-bytes-ends-parse";     // GetLine's false result ends the document
constexpr char kRuleEndOfFile[] = "end-of-file-marker-ends-parse";     // "*% End of PPD file" ends the document
constexpr char kRuleCodeLimit[] = "code-cut-at-4096-bytes";            // invocation code is cut at the limit
constexpr char kRuleCodeStar[] = "code-line-starting-with-star";       // such a line ends a multi-line value
constexpr char kRuleLibcupsRefuses[] = "libcups-refuses-file";         // nothing to compare with
constexpr char kRuleChoicePrefix[] = "line-starting-with-keyword-is-choice";  // "*Duplexer" in *Duplex's block
constexpr char kRuleNotVersion43[] = "header-version-not-4.3";        // the header test wants exactly "4.3"
constexpr char kRuleJclHex[] = "jcl-code-hex-kept";                    // libcups decodes <hex> in JCL code; we keep it
constexpr char kRuleValueNotQuoted[] = "choice-value-not-quoted-after-first-colon";  // libcups reads a bare value

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// CR LF and lone CR become LF.
std::string ToLF(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string WithLineEnds(const std::string& lf, const char* end) {
  std::string out;
  out.reserve(lf.size() + lf.size() / 16);
  for (char c : lf) {
    if (c == '\n') {
      out += end;
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The option keyword of an OpenUI line ("*OpenUI *PageSize/Page Size: PickOne").
std::string OpenUIKeyword(const std::string& line, std::size_t after) {
  std::size_t begin = line.find_first_not_of(" \t", after);
  if (begin == std::string::npos) return {};
  std::size_t end = line.find_first_of("/: \t", begin);
  return line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// What the source text says about its blocks, for telling the rules apart.
struct SourceFacts {
  std::set<std::string> jcl;             // keywords of *JCLOpenUI blocks
  std::set<std::string> unclosed;        // blocks without their close line before the next block
  std::set<std::string> other_default;   // blocks holding a *Default line of another keyword
  std::set<std::string> prefixed_lines;  // blocks holding a line that starts with the keyword plus more
  std::set<std::string> bare_values;     // blocks with a choice whose value after the first colon is not quoted
  std::map<std::string, std::size_t> open_line;  // keyword -> line index of its (first) OpenUI
  std::size_t first_long_line = SIZE_MAX;        // index of the first line over 255 bytes
  std::size_t end_marker_line = SIZE_MAX;        // index of "*% End of PPD file"
};

SourceFacts Scan(const std::vector<std::string>& lines) {
  SourceFacts facts;
  std::string open;  // keyword of the block being read, empty outside
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.size() > 255 && facts.first_long_line == SIZE_MAX) facts.first_long_line = i;
    if (StartsWith(line, "*% End of PPD file") && facts.end_marker_line == SIZE_MAX) facts.end_marker_line = i;
    if (StartsWith(line, "*JCLOpenUI")) facts.jcl.insert(OpenUIKeyword(line, 10));
    bool opens = StartsWith(line, "*OpenUI") || StartsWith(line, "*JCLOpenUI");
    if (opens) {
      std::string keyword = OpenUIKeyword(line, StartsWith(line, "*OpenUI") ? 7 : 10);
      if (!open.empty()) facts.unclosed.insert(open);
      open = keyword;
      facts.open_line.emplace(keyword, i);
      continue;
    }
    if (StartsWith(line, "*CloseUI") || StartsWith(line, "*JCLCloseUI")) {
      open.clear();
      continue;
    }
    if (open.empty()) continue;
    if (StartsWith(line, "*Default")) {
      std::string named = "*" + line.substr(8, line.find_first_of(": \t") - 8);
      if (named != open) facts.other_default.insert(open);
    } else if (line.compare(0, open.size() + 1, open + " ") == 0) {
      // A choice line. libcups takes the value after the first colon; a
      // translation with a colon in it, or a value without quotes, gives
      // libcups other code than the quoted value our reader takes.
      std::size_t colon = line.find(':');
      std::size_t value = colon == std::string::npos ? colon : line.find_first_not_of(" \t", colon + 1);
      if (value != std::string::npos && line[value] != '"') facts.bare_values.insert(open);
    } else if (line.compare(0, open.size(), open) == 0 && line.size() > open.size() &&
               line[open.size()] != ' ' && line[open.size()] != '\t' && line[open.size()] != ':' &&
               line[open.size()] != '/') {
      facts.prefixed_lines.insert(open);
    }
  }
  if (!open.empty()) facts.unclosed.insert(open);
  return facts;
}

// The vendor form of an LF text: the vendor version and the panel structure
// after the header line, control block lines before every *OpenUI line.
std::string VendorForm(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (StartsWith(line, "*OpenUI")) {
      std::string keyword = OpenUIKeyword(line, 7);
      out += "*%KAVFlags " + keyword + "\n*%KAVGroup " + keyword + ": CorpusRoll\n";
    }
    out += line;
    out += '\n';
    if (i == 0) {
      out +=
          "*%VXVersion: 1.0\n"
          "*%KAVPropPage CorpusPage/Corpus: True\n"
          "*%KAVGroupName CorpusPane/Pane: True\n*%KAVGroupName CorpusRoll/Roll: True\n"
          "*%KAVParent CorpusPane/CorpusPage: True|Scrollpane\n"
          "*%KAVParent CorpusRoll/CorpusPane: True|Rolldown\n";
    }
  }
  return out;
}

std::unique_ptr<KAVPPD> ParseOurs(const std::string& text) {
  PPDStream::ClearEndOfDocument();
  ScopedDisplayOptions everything(3);
  return std::make_unique<KAVPPD>(std::make_unique<MemoryPPDFile>(text, "corpus.ppd"),
                                  KAVPPD::kParseOrphans | KAVPPD::kParseHidden, nullptr);
}

// Invocation code as both readers keep it, made comparable: our reader
// joins the lines of a value with LF, skips empty lines, drops the "*%" of
// comment lines and ends the value with an LF; libcups keeps the bytes.
std::string Comparable(const std::string& code) {
  std::string out;
  for (const std::string& line : SplitLines(ToLF(code))) {
    std::string kept = StartsWith(line, "*%") ? line.substr(2) : line;
    if (kept.empty()) continue;
    out += kept;
    out += '\n';
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ' || out.back() == '\t')) out.pop_back();
  std::size_t start = out.find_first_not_of(" \t\n");
  return start == std::string::npos ? std::string() : out.substr(start);
}

// PPD hexadecimal substrings ("<0A>") resolved, as libcups does for the
// code of JCL options.
std::string Dehexed(const std::string& code) {
  std::string out;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code[i] != '<') {
      out += code[i];
      continue;
    }
    std::size_t close = code.find('>', i);
    if (close == std::string::npos) {
      out += code.substr(i);
      break;
    }
    std::string digits;
    for (std::size_t k = i + 1; k < close; ++k)
      if (!std::isspace(static_cast<unsigned char>(code[k]))) digits += code[k];
    if (digits.size() % 2 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      out += code[i];
      continue;
    }
    for (std::size_t k = 0; k < digits.size(); k += 2)
      out += static_cast<char>(std::stoi(digits.substr(k, 2), nullptr, 16));
    i = close;
  }
  return out;
}

// Whether libcups' code holds a line that starts with "*" (not "*%"), which
// ends a multi-line value for our reader.
bool HasStarLine(const char* code) {
  if (code == nullptr) return false;
  for (const std::string& line : SplitLines(ToLF(code)))
    if (line.size() >= 1 && line[0] == '*' && !StartsWith(line, "*%")) return true;
  return false;
}

struct Comparison {
  std::set<std::string> rules;
  std::vector<std::string> differences;
  int compared = 0;

  void Differ(const std::string& text) {
    if (differences.size() < 8) differences.push_back(text);
  }
};

// The error our parse recorded for `keyword`, or 0.
std::set<int> ErrorsFor(KAVPPD& ppd, const std::string& keyword) {
  std::set<int> codes;
  const PPDXErrors* errors = ppd.GetErrors();
  for (std::size_t i = 0; errors && i < errors->Count(); ++i) {
    const PPDXErrorObj* e = errors->At(i);
    if (keyword == e->Keyword().c_str()) codes.insert(e->Code());
  }
  return codes;
}

// Where our parse stopped, as a line index of the source, and the rule
// that explains it; SIZE_MAX when it read to the end.
std::size_t StopLine(KAVPPD& ppd, const SourceFacts& facts, const char** rule) {
  std::size_t stop = SIZE_MAX;
  if (facts.first_long_line < stop) {
    stop = facts.first_long_line;
    *rule = kRuleLongLine;
  }
  if (facts.end_marker_line < stop) {
    stop = facts.end_marker_line;
    *rule = kRuleEndOfFile;
  }
  const PPDXErrors* errors = ppd.GetErrors();
  for (std::size_t i = 0; errors && i < errors->Count(); ++i) {
    const PPDXErrorObj* e = errors->At(i);
    if (!e->IsFatal()) continue;
    std::string keyword = e->Keyword().c_str();
    auto at = facts.open_line.find(keyword);
    if (at == facts.open_line.end() || at->second >= stop) continue;
    stop = at->second;
    *rule = facts.other_default.count(keyword) ? kRuleOtherDefault
            : facts.unclosed.count(keyword)    ? kRuleUnclosed
                                               : nullptr;
  }
  return stop;
}

void ComparePopup(const ppd_file_t* ppd, const ppd_option_t* option, PPDXPopupControl* popup,
                  const std::string& keyword, const SourceFacts& facts, bool duplicate, Comparison& c) {
  std::vector<const ppd_choice_t*> choices;
  for (int i = 0; i < option->num_choices; ++i) choices.push_back(&option->choices[i]);
  const auto& items = popup->Items();
  const bool ours_has_custom =
      std::any_of(items.begin(), items.end(), [](const auto& item) { return item->keyword() == "Custom"; });
  // libcups gives a custom option, and PageRegion beside a custom PageSize,
  // a "Custom" choice that no line of the file declares.
  ppd_file_t* file = const_cast<ppd_file_t*>(ppd);
  const bool custom = ppdFindCustomOption(file, option->keyword) != nullptr ||
                      (!std::strcmp(option->keyword, "PageRegion") && ppdFindCustomOption(file, "PageSize") != nullptr);
  if (!ours_has_custom && custom) {
    auto custom = std::find_if(choices.begin(), choices.end(),
                               [](const ppd_choice_t* choice) { return !std::strcmp(choice->choice, "Custom"); });
    if (custom != choices.end()) {
      choices.erase(custom);
      c.rules.insert(kRuleCustomChoice);
    }
  }
  // libcups adds the choices of a second block of the keyword to the first;
  // we keep the first block: its choices come first for libcups.
  if (duplicate && choices.size() > items.size()) choices.resize(items.size());
  bool same_choices = choices.size() == items.size();
  for (std::size_t i = 0; same_choices && i < items.size(); ++i)
    same_choices = items[i]->keyword() == choices[i]->choice;
  if (!same_choices) {
    if (facts.unclosed.count(keyword)) {
      c.rules.insert(kRuleUnclosed);
    } else if (facts.prefixed_lines.count(keyword)) {
      c.rules.insert(kRuleChoicePrefix);
    } else {
      std::size_t at = 0;
      while (at < items.size() && at < choices.size() && items[at]->keyword() == choices[at]->choice) ++at;
      c.Differ(keyword + ": choices differ from choice " + std::to_string(at + 1) + ": ours " +
               (at < items.size() ? "'" + std::string(items[at]->keyword()) + "'" : std::string("none")) + ", libcups " +
               (at < choices.size() ? "'" + std::string(choices[at]->choice) + "'" : std::string("none")) + " (" +
               std::to_string(items.size()) + " and " + std::to_string(choices.size()) + " choices)");
    }
    return;
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string code(items[i]->code());
    const char* theirs = choices[i]->code ? choices[i]->code : "";
    if (Comparable(code) == Comparable(theirs)) continue;
    if (Comparable(Dehexed(code)) == Comparable(theirs)) {
      c.rules.insert(kRuleJclHex);
    } else if (facts.bare_values.count(keyword)) {
      c.rules.insert(kRuleValueNotQuoted);
    } else if (code.size() >= 4095 && std::strlen(theirs) >= 4095) {
      c.rules.insert(kRuleCodeLimit);
    } else if (HasStarLine(theirs)) {
      c.rules.insert(kRuleCodeStar);
    } else {
      c.Differ(keyword + " " + std::string(items[i]->keyword()) + ": code differs: ours \"" + Comparable(code).substr(0, 80) +
               "\"; libcups \"" + Comparable(theirs).substr(0, 80) + "\"");
    }
  }
  const char* ours = popup->GetDefaultKeyword();
  const std::string our_default = ours ? ours : "";
  if (our_default == option->defchoice) return;
  bool names_choice = false;
  for (const ppd_choice_t* choice : choices)
    names_choice = names_choice || !std::strcmp(choice->choice, option->defchoice);
  if (!names_choice && (items.empty() || our_default == items.front()->keyword())) {
    c.rules.insert(kRuleDefaultNoChoice);
  } else if (facts.other_default.count(keyword)) {
    c.rules.insert(kRuleOtherDefault);
  } else if (duplicate) {
    c.rules.insert(kRuleDuplicate);
  } else {
    c.Differ(keyword + ": default differs: ours " + our_default + "; libcups " + option->defchoice);
  }
}

void CompareBoolean(const ppd_option_t* option, PPDXBooleanControl* boolean, const std::string& keyword,
                    const SourceFacts& facts, Comparison& c) {
  const ppd_choice_t* on = nullptr;
  const ppd_choice_t* off = nullptr;
  for (int i = 0; i < option->num_choices; ++i) {
    if (!std::strcmp(option->choices[i].choice, "True")) on = &option->choices[i];
    if (!std::strcmp(option->choices[i].choice, "False")) off = &option->choices[i];
  }
  for (auto [choice, code] : {std::pair{on, &boolean->TrueCode()}, std::pair{off, &boolean->FalseCode()}}) {
    const std::string theirs = choice && choice->code ? choice->code : "";
    if (Comparable(*code) == Comparable(theirs)) continue;
    if (Comparable(Dehexed(*code)) == Comparable(theirs)) {
      c.rules.insert(kRuleJclHex);
    } else if (facts.bare_values.count(keyword)) {
      c.rules.insert(kRuleValueNotQuoted);
    } else if (HasStarLine(theirs.c_str())) {
      c.rules.insert(kRuleCodeStar);
    } else if (facts.unclosed.count(keyword)) {
      c.rules.insert(kRuleUnclosed);
    } else {
      c.Differ(keyword + ": boolean code differs: ours \"" + Comparable(*code).substr(0, 80) + "\"; libcups \"" +
               Comparable(theirs).substr(0, 80) + "\"");
    }
  }
  const bool theirs_true = !std::strcmp(option->defchoice, "True");
  if (boolean->DefaultState() == theirs_true) return;
  if (std::strcmp(option->defchoice, "False") != 0 && !theirs_true) {
    c.rules.insert(kRuleDefaultNoChoice);  // neither: ours is false
  } else if (facts.other_default.count(keyword)) {
    c.rules.insert(kRuleOtherDefault);
  } else {
    c.Differ(keyword + ": boolean default differs: libcups " + option->defchoice);
  }
}

void CompareWithLibcupsModel(ppd_file_t* ppd, KAVPPD& ours, const SourceFacts& facts, Comparison& c) {
  if (ErrorsFor(ours, "").count(PPDErr_NotPPDFile) != 0) {
    c.rules.insert(kRuleNotVersion43);  // nothing is parsed
    return;
  }
  const char* stop_rule = nullptr;
  const std::size_t stop = StopLine(ours, facts, &stop_rule);
  PPDXControls* controls = ours.GetControls();
  std::set<std::string> listed;

  auto visit = [&](ppd_option_t* option) {
    if (option->ui != PPD_UI_PICKONE && option->ui != PPD_UI_PICKMANY && option->ui != PPD_UI_BOOLEAN) return;
    const std::string keyword = std::string("*") + option->keyword;
    listed.insert(keyword);
    if (facts.jcl.count(keyword)) {
      c.rules.insert(kRuleJclOpenUI);
      return;
    }
    const std::set<int> errors = ErrorsFor(ours, keyword);
    if (errors.count(PPDErr_Duplicate)) c.rules.insert(kRuleDuplicate);
    PPDXControl* control = controls->Find(keyword.c_str(), nullptr, true);
    if (control == nullptr) {
      auto line = facts.open_line.find(keyword);
      if (errors.count(PPDErr_InvalidOpenUIType)) {
        c.rules.insert(kRuleNoTranslation);
      } else if (errors.count(PPDErr_BooleanParsing)) {
        c.rules.insert(kRuleBooleanChoices);
      } else if (line != facts.open_line.end() && line->second >= stop && stop_rule != nullptr) {
        c.rules.insert(stop_rule);
      } else if (facts.unclosed.count(keyword) || errors.count(PPDErr_PopupParsing)) {
        c.rules.insert(facts.other_default.count(keyword) ? kRuleOtherDefault : kRuleUnclosed);
      } else {
        // The block of an unclosed option before it took this one's lines.
        bool swallowed = false;
        for (const std::string& unclosed : facts.unclosed) {
          auto at = facts.open_line.find(unclosed);
          swallowed = swallowed || (at != facts.open_line.end() && line != facts.open_line.end() &&
                                    at->second < line->second);
        }
        if (swallowed) {
          c.rules.insert(kRuleUnclosed);
        } else {
          c.Differ(keyword + ": an option for libcups, no control of ours");
        }
      }
      return;
    }
    ++c.compared;
    if (control->Type() == kCntlPopup && option->ui != PPD_UI_BOOLEAN) {
      ComparePopup(ppd, option, static_cast<PPDXPopupControl*>(control), keyword, facts,
                   errors.count(PPDErr_Duplicate) != 0, c);
    } else if (control->Type() == kCntlBoolean && option->ui == PPD_UI_BOOLEAN) {
      CompareBoolean(option, static_cast<PPDXBooleanControl*>(control), keyword, facts, c);
    } else if (!errors.count(PPDErr_Duplicate)) {
      c.Differ(keyword + ": another kind of control than libcups' option");
    }
  };
  for (int g = 0; g < ppd->num_groups; ++g) {
    ppd_group_t* group = &ppd->groups[g];
    for (int o = 0; o < group->num_options; ++o) visit(&group->options[o]);
    for (int s = 0; s < group->num_subgroups; ++s)
      for (int o = 0; o < group->subgroups[s].num_options; ++o) visit(&group->subgroups[s].options[o]);
  }

  for (PPDXControl* control : controls->All()) {
    if (control->Type() != kCntlPopup && control->Type() != kCntlBoolean) continue;
    const std::string keyword = control->Keyword() ? control->Keyword() : "";
    if (listed.count(keyword)) continue;
    if (ppdFindOption(ppd, keyword.c_str() + 1) != nullptr) continue;  // another UI type for libcups
    c.Differ(keyword + ": a control of ours, no option for libcups");
  }
}

}  // namespace

ParseOutcome CompareWithLibcups(const std::string& path) {
  ParseOutcome outcome;
  const std::string lf = ToLF(ReadAll(path));
  const std::vector<std::string> lines = SplitLines(lf);
  const SourceFacts facts = Scan(lines);
  const std::string copy = VendorForm(lines);

  std::unique_ptr<KAVPPD> ours = ParseOurs(copy);
  const std::string model = ModelSnapshot(*ours);
  Comparison c;
  for (const char* end : {"\r\n", "\r"}) {
    std::unique_ptr<KAVPPD> other = ParseOurs(WithLineEnds(copy, end));
    const std::string other_model = ModelSnapshot(*other);
    if (other_model == model) continue;
    std::size_t at = 0;
    while (at < model.size() && at < other_model.size() && model[at] == other_model[at]) ++at;
    std::size_t line_start = model.rfind('\n', at);
    line_start = line_start == std::string::npos ? 0 : line_start + 1;
    c.Differ(std::string(end[1] ? "CR LF" : "lone CR") + " copy differs from the LF parse at: " +
             model.substr(line_start, model.find('\n', line_start) - line_start) + " / " +
             other_model.substr(line_start, other_model.find('\n', line_start) - line_start));
  }

  // libcups reads files, not memory: the copy goes to a private temporary
  // file for the moment of the read.
  ppd_file_t* ppd = nullptr;
  char name[] = "/tmp/orlix-corpus-XXXXXX";
  int fd = mkstemp(name);
  if (fd >= 0) {
    bool written = WriteAll(fd, copy);
    ::close(fd);
    if (written) ppd = ppdOpenFile(name);
    ::unlink(name);
  }
  if (ppd == nullptr) {
    c.rules.insert(kRuleLibcupsRefuses);
  } else {
    CompareWithLibcupsModel(ppd, *ours, facts, c);
    ppdClose(ppd);
  }

  for (const std::string& rule : c.rules) outcome.report += "rule " + rule + "\n";
  outcome.report += "compared " + std::to_string(c.compared) + " options\n";
  outcome.valid = ours->IsValidPPD();
  outcome.report += outcome.valid ? "valid\n" : "invalid\n";
  for (const std::string& difference : c.differences) {
    if (!outcome.misreport.empty()) outcome.misreport += "\n  ";
    outcome.misreport += difference;
  }
  return outcome;
}

}  // namespace orlix::corpus
