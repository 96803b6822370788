#include "filters/ticket_splicer.h"

#include <map>

#include "jobticket/injection_site.h"

namespace orlix {

namespace {

// Lines longer than this are data, never DSC comments; in the body they are
// passed on in pieces.
constexpr std::size_t kMaxCommentLine = 64 * 1024;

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

std::string AsLines(const std::vector<TicketFragment>& fragments) {
  std::string out;
  for (const TicketFragment& f : fragments) {
    out += f.data;
    if (!f.data.empty() && f.data.back() != '\n') out += '\n';
  }
  return out;
}

}  // namespace

TicketSplicer::TicketSplicer(std::vector<TicketFragment> fragments, Writer write) : write_(std::move(write)) {
  for (TicketFragment& f : fragments) {
    switch (f.site) {
      case kSiteJobNoteComment:
      case kSiteDriverComment:
      case kSiteLayoutComment:
        header_.push_back(std::move(f));
        break;
      case kSitePageSize:
      case kSiteFeature:
        setup_.push_back(std::move(f));
        break;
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
    }
  }
}

void TicketSplicer::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t newline = bytes.find('\n');
    if (newline == std::string_view::npos) {
      partial_.append(bytes);
      bytes = {};
    } else {
      partial_.append(bytes.substr(0, newline + 1));
      bytes.remove_prefix(newline + 1);
      TakeLine(std::move(partial_));
      partial_.clear();
      continue;
    }
    if (partial_.size() > kMaxCommentLine) {
      TakeLine(std::move(partial_));
      partial_.clear();
    }
  }
}

void TicketSplicer::Finish() {
  if (!partial_.empty()) {
    TakeLine(std::move(partial_));
    partial_.clear();
  }
  if (in_front_) ProcessFront();
}

void TicketSplicer::TakeLine(std::string line) {
  if (!in_front_) {
    if (pass_through_) {
      write_(line);
    } else {
      WriteBodyLine(line);
    }
    return;
  }
  const bool ends_front = StartsWith(line, "%%Page:") || StartsWith(line, "%%EndSetup") ||
                          StartsWith(line, "%%Trailer") || StartsWith(line, "%%EOF");
  front_bytes_ += line.size();
  front_.push_back(std::move(line));
  if (ends_front || front_bytes_ > kMaxFrontBytes) ProcessFront();
}

void TicketSplicer::WriteBodyLine(std::string_view line) {
  if (StartsWith(line, "%%BeginDocument")) ++document_depth_;
  if (StartsWith(line, "%%EndDocument") && document_depth_ > 0) --document_depth_;
  if (skipping_feature_) {
    if (StartsWith(line, "%%EndFeature")) skipping_feature_ = false;
    return;
  }
  if (document_depth_ == 0 && !suppressed_.empty() && StartsWith(line, "%%BeginFeature:") &&
      suppressed_.count(std::string(FeatureKeyword(line))) != 0) {
    skipping_feature_ = true;
    ++report_.features_left_out;
    return;
  }
  write_(line);
}

void TicketSplicer::ProcessFront() {
  in_front_ = false;
  std::vector<std::string> lines = std::move(front_);
  front_.clear();

  // A job may start with a printer-language switch before "%!".
  std::size_t start = 0;
  while (start < lines.size() && start < 64 && (StartsWith(lines[start], "\x1b") || StartsWith(lines[start], "@PJL"))) {
    ++start;
  }
  if (start >= lines.size() || !StartsWith(lines[start], "%!")) {
    report_.dsc = false;
    // Nothing of the ticket applies, not even leaving a feature block out.
    pass_through_ = true;
    report_.warnings.push_back("job is not DSC PostScript; printed without the ticket");
    for (const std::string& line : lines) write_(line);
    return;
  }

  // End of the header: %%EndComments, or the first line that is no header
  // comment. Some producers put private "%Name:" comments in the header.
  std::size_t header_end = start + 1;
  bool has_end_comments = false;
  for (; header_end < lines.size(); ++header_end) {
    const std::string& line = lines[header_end];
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
    const std::string& line = lines[i];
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
  report_.fragments_spliced = static_cast<int>(header_.size() + setup_.size() + setup_end_.size());

  for (std::size_t i = 0; i <= lines.size(); ++i) {
    if (auto it = before.find(i); it != before.end() && !it->second.empty()) {
      // A job cut short may end without LF.
      if (i > 0 && i == lines.size() && !lines.back().empty() && lines.back().back() != '\n') write_("\n");
      write_(it->second);
    }
    if (i < lines.size()) {
      if (i >= start) {
        WriteBodyLine(lines[i]);
      } else {
        write_(lines[i]);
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
