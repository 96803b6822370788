#include "command_job.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace orlix {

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

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

bool IsFilterArgumentCount(int argc) { return argc == 6 || argc == 7; }

bool ReadCommandJob(int argc, char** argv, CommandJob* job) {
  if (!IsFilterArgumentCount(argc)) {
    std::fputs("ERROR: orlixpde-command: usage: orlixpde-command job-id user title copies options [file]\n", stderr);
    return false;
  }
  std::FILE* in = stdin;
  if (argc == 7) {
    in = std::fopen(argv[6], "rb");
    if (in == nullptr) {
      std::fputs("ERROR: orlixpde-command: cannot open the command's document\n", stderr);
      return false;
    }
  }
  job->text = ReadBounded(in, kMaxCommandTextBytes);
  if (in != stdin) std::fclose(in);

  CommandRequest& request = job->request;
  request.title = argv[3];
  request.text = job->text;
  request.queue = Environment("PRINTER");
  request.user = argv[2];
  request.ppd = Environment("PPD");
  request.folders = DriverQueueFolders();
  request.device_uri = Environment("DEVICE_URI");
  return true;
}

int FinishCommandJob(const CommandOutcome& outcome) {
  std::fwrite(outcome.messages.data(), 1, outcome.messages.size(), stderr);
  std::fflush(stderr);
  return outcome.fail_job ? FailCommandJob() : 0;
}

int FailCommandJob() {
  std::fflush(stderr);
  // The scheduler reads our "ERROR:" line asynchronously; exiting at once
  // can leave the job with a bare "Filter failed" instead of the reason.
  ::usleep(200 * 1000);
  return 1;
}

}  // namespace orlix
