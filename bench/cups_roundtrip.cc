// Round trips through a running CUPS sandbox (scripts/bench-cups starts it),
// median of 20 each:
//   command  a "Command_KAVPrefs" job submitted until its text is readable
//            in the queue's PPD
//   print    a one-page PostScript job submitted until the print server
//            stand-in holds the document
// usage: cups_roundtrip QUEUE SERVER-FOLDER DOCUMENT
#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "jobticket/kav_job_ticket.h"
#include "host/cups/cups_host.h"
#include "serverdata/ppd_msg_hdlr.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 20;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Report(const char* name, std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  std::printf("%-8s median %7.1f ms  min %7.1f  max %7.1f  (n=%zu)\n", name, samples[samples.size() / 2],
              samples.front(), samples.back(), samples.size());
}

std::size_t CountDocuments(const std::string& folder) {
  std::size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) n += entry.path().extension() == ".ps";
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: cups_roundtrip QUEUE SERVER-FOLDER DOCUMENT\n");
    return 2;
  }
  const std::string queue = argv[1], server = argv[2], document = argv[3];
  orlix::CupsPrinter printer(queue);
  const std::optional<std::string> ppd = printer.PPDPath();
  if (!ppd) {
    std::fprintf(stderr, "cups_roundtrip: no PPD for %s: %s\n", queue.c_str(), cupsLastErrorString());
    return 1;
  }

  std::vector<double> command;
  for (int i = 0; i < kRuns; ++i) {
    const std::string text = "round trip " + std::to_string(i) + " " + KAVJobTicket::CreateRandomFileName(nullptr, nullptr);
    const std::string title = KAVJobTicket::CreateRandomFileName("Command_KAVPrefs", nullptr);
    const auto start = Clock::now();
    if (printer.SendCommand(text, title) != 0) return 1;
    // The scheduler rewrites the PPD in place; the link follows it.
    while (CPPDMsgHdlr(*ppd, "DriverPreference").GetCStringData() != text) {
      if (Clock::now() - start > std::chrono::seconds(30)) return 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    command.push_back(Milliseconds(Clock::now() - start));
  }

  std::vector<double> print;
  for (int i = 0; i < kRuns; ++i) {
    const std::size_t before = CountDocuments(server);
    const auto start = Clock::now();
    if (cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.c_str(), document.c_str(), "round trip", 0, nullptr) <= 0) return 1;
    while (CountDocuments(server) == before) {
      if (Clock::now() - start > std::chrono::seconds(30)) return 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    print.push_back(Milliseconds(Clock::now() - start));
  }
  Report("command", command);
  Report("print", print);
  return 0;
}
