// orlixpde-command: the queue's command processor, a CUPS filter. The queue's
// PPD routes command jobs to it:
//   *cupsFilter2: "application/vnd.cups-command application/vnd.orlix-null 0 orlixpde-command"
// argv: job-id user title copies options [file]; the document (the command's
// text) comes from the file or standard input. Answers go to standard error
// ("PPD:" update messages, log lines). It exits 0 for a bad command (its
// "ERROR:" line is in the job's log), except for a job ticket that was not
// written: that job fails, so the client waiting for it does not print
// without its ticket (the queue's error policy, abort-job, ends only that job).
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "filters/filter_log.h"
#include "filters/command_processor.h"
#include "filters/queue_data_rights.h"

namespace {

// Reads at most `limit` + 1 bytes, so that an oversized text is recognised.
std::string ReadBounded(std::FILE* in, std::size_t limit) {
  std::string text;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    text.append(buffer, n);
    if (text.size() > limit) break;
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  orlix::FilterLogSink log_sink;
  orlix::SetLogSink(&log_sink);
  if (argc < 6 || argc > 7) {
    std::fputs("ERROR: orlixpde-command: usage: orlixpde-command job-id user title copies options [file]\n", stderr);
    return 0;
  }
  std::FILE* in = stdin;
  if (argc == 7) {
    in = std::fopen(argv[6], "rb");
    if (in == nullptr) {
      std::fputs("ERROR: orlixpde-command: cannot open the command's document\n", stderr);
      return 0;
    }
  }
  const std::string text = ReadBounded(in, orlix::kMaxCommandTextBytes);
  if (in != stdin) std::fclose(in);

  orlix::CommandRequest request;
  request.title = argv[3];
  request.text = text;
  const char* printer = std::getenv("PRINTER");
  request.queue = printer != nullptr ? printer : "";
  request.user = argv[2];
  const char* ppd = std::getenv("PPD");
  request.ppd = ppd != nullptr ? ppd : "";
  request.folders = orlix::DriverQueueFolders();
  request.administrator = orlix::IsQueueAdministrator(request.user);
  const char* device = std::getenv("DEVICE_URI");
  request.device_uri = device != nullptr ? device : "";
  const orlix::CommandOutcome outcome = orlix::ProcessCommand(request);
  std::fwrite(outcome.messages.data(), 1, outcome.messages.size(), stderr);
  std::fflush(stderr);
  if (!outcome.fail_job) return 0;
  // The scheduler reads our "ERROR:" line asynchronously; exiting at once
  // can leave the job with a bare "Filter failed" instead of the reason.
  ::usleep(200 * 1000);
  return 1;
}
