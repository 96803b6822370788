// orlixpde-command: the queue's command processor, a CUPS filter. The queue's
// PPD routes command jobs to it:
//   *cupsFilter2: "application/vnd.cups-command application/vnd.orlix-null 0 orlixpde-command"
// Every print sends one command job, its job ticket ("Command_WritePSTemp" +
// the ticket's id), and waits for it: this program answers that one itself
// and links only what writing the ticket needs, so that it starts in a
// fraction of the time the print system's library and everything behind it
// take to load. Every other command goes to the full processor,
// orlixpde-command-full, run in this process's place from this program's own
// folder with the same arguments, environment and standard input; when that
// cannot be run the job fails with an "ERROR:" line naming it.
// Answers, messages and exit statuses are those of the full processor (see
// tools/orlixpde-command/full_main.cc).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "command_job.h"
#include "filters/filter_log.h"
#include "filters/ticket_command.h"
#include "util/program_location.h"

namespace {

constexpr char kFullProcessor[] = "orlixpde-command-full";

// Runs the full processor in this process's place; returns only when it
// cannot, with the exit status of a failed job.
int HandOverToFullProcessor(char** argv) {
  // Only the program installed beside this one in the root-owned filter
  // folder, never one found through PATH or a variable.
  const std::string folder = orlix::ProgramFolder();
  std::string path = kFullProcessor;
  int error = ENOENT;  // no folder of our own to look in
  if (!folder.empty()) {
    path = folder + "/" + kFullProcessor;
    ::execv(path.c_str(), argv);
    error = errno;
  }
  std::fprintf(stderr, "ERROR: orlixpde-command: cannot run the command processor %s: %s\n", path.c_str(),
               std::strerror(error));
  return orlix::FailCommandJob();
}

}  // namespace

int main(int argc, char** argv) {
  if (!orlix::IsFilterArgumentCount(argc) || orlix::CommandBaseName(argv[3]) != orlix::kWriteTicketCommand) {
    return HandOverToFullProcessor(argv);
  }
  orlix::FilterLogSink log_sink;
  orlix::SetLogSink(&log_sink);
  orlix::CommandJob job;
  if (!orlix::ReadCommandJob(argc, argv, &job)) return 0;
  return orlix::FinishCommandJob(orlix::ProcessTicketCommand(job.request));
}
