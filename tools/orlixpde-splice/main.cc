// orlixpde-splice: the queue's PostScript filter, a CUPS filter. It splices
// the job ticket named in the job's options into the job:
//   *cupsFilter2: "application/vnd.cups-postscript application/postscript 0 orlixpde-splice"
// argv: job-id user title copies options [file]. A job that names no ticket
// (plain lp, other applications) prints unchanged. A job that names one gets
// it only when the ticket is this job's user's, is there and parses; else the
// filter fails with an "ERROR:" line and writes nothing, so the job does not
// print without the user's choices (the queue's error policy aborts it).
#include <cups/cups.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "filters/filter_log.h"
#include "filters/ticket_lookup.h"
#include "filters/ticket_splicer.h"
#include "util/plugin_identity.h"

int main(int argc, char** argv) {
  orlix::FilterLogSink log_sink;
  orlix::SetLogSink(&log_sink);
  if (argc < 6 || argc > 7) {
    std::fputs("ERROR: orlixpde-splice: usage: orlixpde-splice job-id user title copies options [file]\n", stderr);
    return 1;
  }
  std::FILE* in = stdin;
  if (argc == 7) {
    in = std::fopen(argv[6], "rb");
    if (in == nullptr) {
      std::fprintf(stderr, "ERROR: orlixpde-splice: cannot open the job: %s\n", std::strerror(errno));
      return 1;
    }
  }

  cups_option_t* options = nullptr;
  const int count = cupsParseOptions(argv[5], 0, &options);
  const std::string key = CreatePostscriptDataFileKey();
  const char* named = cupsGetOption(key.c_str(), count, options);
  orlix::JobTicketLookup ticket =
      orlix::LoadJobTicket(named != nullptr ? named : "", argv[2], argv[1], orlix::DriverQueueFolders());
  cupsFreeOptions(count, options);
  if (!ticket.error.empty()) {
    std::fprintf(stderr, "ERROR: orlixpde-splice: %s\n", ticket.error.c_str());
    std::fflush(stderr);
    if (in != stdin) std::fclose(in);
    // The scheduler reads the "ERROR:" line asynchronously; exiting at once
    // can leave the job with a bare "Filter failed" instead of the reason.
    ::usleep(200 * 1000);
    return 1;
  }
  if (!ticket.fragments) std::fputs("INFO: orlixpde-splice: the job names no ticket; printing unchanged\n", stderr);

  bool write_failed = false;
  auto write = [&write_failed](std::string_view bytes) {
    if (!write_failed && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) write_failed = true;
  };
  char buffer[65536];
  std::size_t n;
  if (!ticket.fragments) {
    // Unchanged, byte for byte.
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) write(std::string_view(buffer, n));
  } else {
    orlix::TicketSplicer splicer(std::move(*ticket.fragments), write);
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) splicer.Feed(std::string_view(buffer, n));
    splicer.Finish();
    for (const std::string& warning : splicer.report().warnings) {
      std::fprintf(stderr, "WARNING: orlixpde-splice: %s\n", warning.c_str());
    }
    std::fprintf(stderr, "INFO: orlixpde-splice: %d fragment(s) spliced, %d feature block(s) left out\n",
                 splicer.report().fragments_spliced, splicer.report().features_left_out);
  }
  if (in != stdin) std::fclose(in);
  if (std::fflush(stdout) != 0) write_failed = true;

  if (write_failed) {
    std::fprintf(stderr, "ERROR: orlixpde-splice: cannot write the job: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
