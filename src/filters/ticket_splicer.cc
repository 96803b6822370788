#include "filters/ticket_splicer.h"

#include <map>

#include "jobticket/injection_site.h"

namespace orlix {

namespace {

constexpr std::string_view kWatermarkResourceHead = "%%KAV Begin Watermark resource";

bool StartsWith(std::string_view line, std::string_view head) { return line.substr(0, head.size()) == head; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                           text.back() == '\t' || text.back() == '\0')) {
    text.remove_suffix(1);
  }
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// The keyword of a "%%BeginFeature: *Keyword Option" line.
std::string_view FeatureKeyword(std::string_view line) {
  line.remove_prefix(sizeof "%%BeginFeature:" - 1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  std::size_t end = 0;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' && line[end] != '\n') ++end;
  return line.substr(0, end);
}

// Lines that end the section a feature block sits in.
bool EndsSection(std::string_view line) {
  static constexpr std::string_view kEnds[] = {
      "%%BeginFeature",  "%%EndComments", "%%BeginProlog",  "%%EndProlog",     "%%BeginSetup",
      "%%EndSetup",      "%%Page:",       "%%BeginPageSetup", "%%EndPageSetup", "%%PageTrailer",
      "%%Trailer",       "%%EOF",         "%%BeginDocument", "%%EndDocument"};
  for (std::string_view end : kEnds) {
    if (StartsWith(line, end)) return true;
  }
  return false;
}

bool EndsInLineEnd(std::string_view text) { return !text.empty() && (text.back() == '\n' || text.back() == '\r'); }

std::string AsLines(const std::vector<TicketFragment>& fragments) {
  std::string out;
  for (const TicketFragment& f : fragments) {
    out += f.data;
    if (!f.data.empty() && f.data.back() != '\n') out += '\n';
  }
  return out;
}

}  // namespace

// Called by showpage with (count reason); for a page the watermark's own
// showpage hook did not count (its pageCount is behind this count), it
// counts the page and draws the watermark as that hook would. Both counts
// live in global VM so that a job's save and restore around its pages
// leave them alone.
const char kWatermarkPageHook[] =
    "%%KAV Begin Watermark page hook\n"
    "globaldict /KAVWaterMarkEndPageCount 0 put\n"
    "userdict /KAVWaterMarkOriginalEndPage currentpagedevice /EndPage get put\n"
    "<< /EndPage {\n"
    " dup 0 eq {\n"
    "  globaldict /KAVWaterMarkEndPageCount globaldict /KAVWaterMarkEndPageCount get 1 add put\n"
    "  globaldict /pageCount get globaldict /KAVWaterMarkEndPageCount get lt {\n"
    "   globaldict /pageCount globaldict /pageCount get 1 add put\n"
    "   globaldict /pageCount get 1 eq globaldict /waterMarkAllPages get or\n"
    "   { userdict /KAVWaterMark get exec } if\n"
    "  } if\n"
    " } if\n"
    " userdict /KAVWaterMarkOriginalEndPage get exec\n"
    "} bind >> setpagedevice\n"
    "%%KAV End Watermark page hook\n";

TicketSplicer::TicketSplicer(std::vector<TicketFragment> fragments, Writer write) : write_(std::move(write)) {
  for (TicketFragment& f : fragments) {
    switch (f.site) {
      case kSiteJobNoteComment:
      case kSiteDriverComment:
      case kSiteLayoutComment:
        header_.push_back(std::move(f));
        break;
      case kSitePageSize:
      case kSiteFeature: {
        const bool watermark = StartsWith(f.data, kWatermarkResourceHead);
        setup_.push_back(std::move(f));
        if (watermark) setup_.push_back({kSiteFeature, kWatermarkPageHook});
        break;
      }
      case kSitePreparseEnd:
        setup_end_.push_back(std::move(f));
        break;
      case kSiteSuppressFeature:
        if (!Trimmed(f.data).empty()) suppressed_.insert(std::string(Trimmed(f.data)));
        break;
      case kSiteDestinationPath:
        break;  // a mailbox path for the server, not job content
      default:
        report_.warnings.push_back("fragment at unknown site " + std::to_string(f.site) + " left out");
        continue;
    }
    if (f.site != kSiteSuppressFeature && f.site != kSiteDestinationPath) ++ticket_fragments_;
  }
}

void TicketSplicer::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    if (pending_cr_) {
      pending_cr_ = false;
      if (bytes.front() == '\n') {
        partial_ += '\n';
        bytes.remove_prefix(1);
      }
      EndLine();
      continue;
    }
    const std::size_t end = bytes.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      partial_.append(bytes);
      if (partial_.size() > kMaxCommentLine) {
        TakeLine({std::move(partial_), true});
        partial_.clear();
        in_long_line_ = true;
      }
      return;
    }
    partial_.append(bytes.substr(0, end + 1));
    const bool cr = bytes[end] == '\r';
    bytes.remove_prefix(end + 1);
    if (cr) {
      if (bytes.empty()) {
        pending_cr_ = true;  // the next piece may start with the LF of a CR LF
        return;
      }
      if (bytes.front() == '\n') {
        partial_ += '\n';
        bytes.remove_prefix(1);
      }
    }
    EndLine();
  }
}

void TicketSplicer::EndLine() {
  const bool data = in_long_line_ || partial_.size() > kMaxCommentLine;
  TakeLine({std::move(partial_), data});
  partial_.clear();
  pending_cr_ = false;
  in_long_line_ = false;
}

void TicketSplicer::Finish() {
  if (!partial_.empty()) EndLine();
  if (in_front_) ProcessFront();
  // A left-out block still open when the job ends had no %%EndFeature.
  KeepHeldBlock();
}

void TicketSplicer::TakeLine(JobLine line) {
  if (!in_front_) {
    if (pass_through_) {
      write_(line.text);
    } else {
      WriteBodyLine(line.text, line.data);
    }
    return;
  }
  const std::string_view text = line.text;
  const bool ends_front = !line.data && (StartsWith(text, "%%Page:") || StartsWith(text, "%%EndSetup") ||
                                         StartsWith(text, "%%Trailer") || StartsWith(text, "%%EOF"));
  front_bytes_ += line.text.size();
  front_.push_back(std::move(line));
  if (ends_front || front_bytes_ > kMaxFrontBytes) ProcessFront();
}

void TicketSplicer::WriteBodyLine(std::string_view text, bool data) {
  if (!data) {
    if (holding_feature_ && StartsWith(text, "%%EndFeature")) {
      held_.clear();
      holding_feature_ = false;
      ++report_.features_left_out;
      return;
    }
    if (holding_feature_ && EndsSection(text)) KeepHeldBlock();
    if (StartsWith(text, "%%BeginDocument")) ++document_depth_;
    if (StartsWith(text, "%%EndDocument") && document_depth_ > 0) --document_depth_;
  }
  if (holding_feature_) {
    held_.append(text);
    if (held_.size() > kMaxLeftOutBlock) KeepHeldBlock();
    return;
  }
  if (!data && document_depth_ == 0 && !suppressed_.empty() && StartsWith(text, "%%BeginFeature:")) {
    const std::string keyword(FeatureKeyword(text));
    if (suppressed_.count(keyword) != 0) {
      holding_feature_ = true;
      held_keyword_ = keyword;
      held_.assign(text);
      return;
    }
  }
  write_(text);
}

void TicketSplicer::KeepHeldBlock() {
  if (!holding_feature_) return;
  holding_feature_ = false;
  report_.warnings.push_back("a %%BeginFeature block of " + held_keyword_ +
                             " has no %%EndFeature in its section; kept as it is");
  write_(held_);
  held_.clear();
}

void TicketSplicer::WriteInserted(std::string_view text) {
  // Inserted text goes at a section's end or the job's: a block held there
  // is no feature block and goes first.
  KeepHeldBlock();
  write_(text);
}

void TicketSplicer::ProcessFront() {
  in_front_ = false;
  std::vector<JobLine> lines = std::move(front_);
  front_.clear();
  // What a line says as a comment: nothing for pieces of long lines.
  auto comment = [&lines](std::size_t i) -> std::string_view {
    return lines[i].data ? std::string_view() : std::string_view(lines[i].text);
  };

  // A job may start with a printer-language switch before "%!".
  std::size_t start = 0;
  while (start < lines.size() && start < 64 && (StartsWith(comment(start), "\x1b") || StartsWith(comment(start), "@PJL"))) {
    ++start;
  }
  if (start >= lines.size() || !StartsWith(comment(start), "%!")) {
    report_.dsc = false;
    // Nothing of the ticket applies, not even leaving a feature block out.
    pass_through_ = true;
    report_.warnings.push_back("job is not DSC PostScript; printed without the ticket");
    for (const JobLine& line : lines) write_(line.text);
    return;
  }

  // End of the header: %%EndComments, or the first line that is no header
  // comment. Some producers put private "%Name:" comments in the header.
  std::size_t header_end = start + 1;
  bool has_end_comments = false;
  for (; header_end < lines.size(); ++header_end) {
    const std::string_view line = comment(header_end);
    if (StartsWith(line, "%%EndComments")) {
      has_end_comments = true;
      break;
    }
    if (!StartsWith(line, "%") || StartsWith(line, "%%Begin") || StartsWith(line, "%%Page:") ||
        StartsWith(line, "%%Trailer") || StartsWith(line, "%%EOF")) {
      break;
    }
  }

  // Where the setup fragments go.
  std::size_t begin_setup = lines.size(), end_setup = lines.size(), end_prolog = lines.size(), first_page = lines.size();
  for (std::size_t i = header_end; i < lines.size(); ++i) {
    const std::string_view line = comment(i);
    if (begin_setup == lines.size() && StartsWith(line, "%%BeginSetup")) begin_setup = i;
    if (begin_setup != lines.size() && end_setup == lines.size() && StartsWith(line, "%%EndSetup")) end_setup = i;
    if (end_prolog == lines.size() && StartsWith(line, "%%EndProlog")) end_prolog = i;
    if (first_page == lines.size() && (StartsWith(line, "%%Page:") || StartsWith(line, "%%Trailer"))) first_page = i;
  }

  std::map<std::size_t, std::string> before;  // text inserted before line i (i == size: at the end)
  std::string header_text = AsLines(header_);
  if (!has_end_comments && !header_.empty()) header_text += "%%EndComments\n";
  before[header_end] += header_text;

  const std::string setup_text = AsLines(setup_) + AsLines(setup_end_);
  if (end_setup < lines.size()) {
    before[end_setup] += setup_text;
  } else if (!setup_text.empty()) {
    if (begin_setup < lines.size()) report_.warnings.push_back("setup section without %%EndSetup; a new one is made");
    const std::string block = "%%BeginSetup\n" + setup_text + "%%EndSetup\n";
    if (end_prolog < lines.size() && end_prolog < first_page) {
      before[end_prolog + 1] += block;
    } else if (first_page < lines.size()) {
      before[first_page] += block;
    } else {
      // Neither prolog nor pages: right after the header.
      before[has_end_comments ? header_end + 1 : header_end] += block;
    }
  }
  report_.fragments_spliced = ticket_fragments_;

  for (std::size_t i = 0; i <= lines.size(); ++i) {
    if (auto it = before.find(i); it != before.end() && !it->second.empty()) {
      // A job cut short may end without LF.
      if (i > 0 && i == lines.size() && !EndsInLineEnd(lines.back().text)) WriteInserted("\n");
      WriteInserted(it->second);
    }
    if (i < lines.size()) {
      if (i >= start) {
        WriteBodyLine(lines[i].text, lines[i].data);
      } else {
        write_(lines[i].text);
      }
    }
  }
}

std::string SpliceTicket(std::string_view job, const std::vector<TicketFragment>& fragments, SpliceReport* report) {
  std::string out;
  TicketSplicer splicer(fragments, [&out](std::string_view bytes) { out.append(bytes); });
  splicer.Feed(job);
  splicer.Finish();
  if (report != nullptr) *report = splicer.report();
  return out;
}

}  // namespace orlix
