// Splices a job ticket's fragments into a DSC-structured PostScript job:
//
//   site  where it goes
//   30, 501, 504  header comments: before %%EndComments (which is added when
//                 the header ends without one)
//   70, 81        inside the document setup, after the job's own setup code,
//                 so they take precedence; a %%BeginSetup/%%EndSetup pair is
//                 made after %%EndProlog (or before the first page) when the
//                 job has none
//   71            the end-of-preparse marker: last in the setup
//   -9            the job's own %%BeginFeature block of that keyword is
//                 left out, wherever it is (outside embedded documents),
//                 when its %%EndFeature comes before the section ends; a
//                 block without one is kept as it is
//   900           a mailbox path, not PostScript: not spliced
//
// Fragments of one place keep the ticket's order. Apart from the left-out
// blocks every byte of the job reaches the output, in order. Lines may end
// in LF, CR LF or CR alone; a line longer than kMaxCommentLine is data,
// never a comment. A job that is not DSC PostScript passes unchanged (with a
// warning). The job is streamed: only the part up to the first page (at
// most kMaxFrontBytes) is held.
//
// A ticket's watermark resource draws through a showpage of its own. Jobs
// whose prolog binds the showpage operator into its procedures (Ghostscript's
// ps2write, which makes the PostScript of PDF documents, and others) bypass
// it, so an EndPage procedure is added after the resource that draws the
// watermark for any page the showpage hook did not see.
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "jobticket/kav_job_ticket.h"

namespace orlix {

inline constexpr std::size_t kMaxFrontBytes = 16u * 1024u * 1024u;
// Lines longer than this are data, never DSC comments.
inline constexpr std::size_t kMaxCommentLine = 64u * 1024u;
// A left-out feature block longer than this is kept after all.
inline constexpr std::size_t kMaxLeftOutBlock = 1024u * 1024u;

// The PostScript added after a ticket's watermark resource (see above).
extern const char kWatermarkPageHook[];

struct SpliceReport {
  std::vector<std::string> warnings;  // for "WARNING:" lines of the job log
  int fragments_spliced = 0;
  int features_left_out = 0;
  bool dsc = true;  // false when the job passed unchanged as non-DSC
};

class TicketSplicer {
 public:
  using Writer = std::function<void(std::string_view)>;

  TicketSplicer(std::vector<TicketFragment> fragments, Writer write);

  // Feeds the next bytes of the job, in any pieces.
  void Feed(std::string_view bytes);
  // Ends the job; flushes what is held.
  void Finish();

  const SpliceReport& report() const { return report_; }

 private:
  struct JobLine {
    std::string text;
    bool data = false;  // a piece of a line longer than kMaxCommentLine
  };

  void EndLine();
  void TakeLine(JobLine line);
  void ProcessFront();
  void WriteBodyLine(std::string_view text, bool data);
  void WriteInserted(std::string_view text);
  void KeepHeldBlock();

  std::vector<TicketFragment> header_;
  std::vector<TicketFragment> setup_;
  std::vector<TicketFragment> setup_end_;
  std::set<std::string> suppressed_;
  Writer write_;
  SpliceReport report_;

  int ticket_fragments_ = 0;

  std::string partial_;
  bool pending_cr_ = false;  // partial_ ends in CR; an LF may follow
  bool in_long_line_ = false;  // pieces of the current line went on as data
  std::vector<JobLine> front_;
  std::size_t front_bytes_ = 0;
  bool in_front_ = true;
  bool pass_through_ = false;  // not DSC: every later line as it is
  // A %%BeginFeature block of a left-out keyword, held until its
  // %%EndFeature (dropped) or the end of its section (kept).
  bool holding_feature_ = false;
  std::string held_;
  std::string held_keyword_;
  int document_depth_ = 0;
};

// The whole job in memory: the spliced job.
std::string SpliceTicket(std::string_view job, const std::vector<TicketFragment>& fragments,
                         SpliceReport* report = nullptr);

}  // namespace orlix
