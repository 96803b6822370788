// orlixpde-command-full: the queue's full command processor, a CUPS filter
// program that orlixpde-command (installed beside it) hands every command
// job to except the job ticket's; it answers that one too when run directly.
// argv: job-id user title copies options [file]; the document (the command's
// text) comes from the file or standard input. Answers go to standard error
// ("PPD:" update messages, log lines). It exits 0 for a bad command (its
// "ERROR:" line is in the job's log), except for a job ticket that was not
// written: that job fails, so the client waiting for it does not print
// without its ticket (the queue's error policy, abort-job, ends only that job).
#include "command_job.h"
#include "filters/command_processor.h"
#include "filters/filter_log.h"
#include "filters/queue_data_rights.h"

int main(int argc, char** argv) {
  orlix::FilterLogSink log_sink;
  orlix::SetLogSink(&log_sink);
  orlix::CommandJob job;
  if (!orlix::ReadCommandJob(argc, argv, &job)) return 0;
  job.request.administrator = orlix::IsQueueAdministrator(job.request.user);
  return orlix::FinishCommandJob(orlix::ProcessCommand(job.request));
}
