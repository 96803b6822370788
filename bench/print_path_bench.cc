// Cost of pressing Print: the whole feature-code walk of the sample PPD into
// a ticket, and the ticket's XML serialisation.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "jobticket/kav_job_ticket.h"
#include "host/memory_host.h"
#include "panel/pde_data.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_stream.h"

namespace {

std::string Sample() {
  std::string here = __FILE__;
  std::ifstream in(here.substr(0, here.rfind("/bench/")) + "/samples/orlix-x7500.ppd");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The memory host is installed as the current host for the whole function. Parsing, PDEData and
// the tickets below all use its session and settings.
void BM_OutPostscriptDataSample(benchmark::State& state) {
  orlix::MemoryHost host;
  orlix::ScopedCurrentHost installed(host);
  PPDStream::ClearEndOfDocument();
  auto ppd = orlix::ParsePPDText(Sample());
  PDEData data(ppd.get(), "bench", host.GetPrintSession());
  // One watermark is added and selected before timing, so each walk runs with a selected
  // watermark.
  data.watermarks().Add("0,10,20,255,0,0,x,1,x,450,x,x,72,Helvetica,Confidential");
  data.watermarks().Select(0);
  PrintSettingsTicket settings_ticket(host.GetPrintSession(), host.GetPrintSettings());
  // Each pass writes into a new ticket, so no fragments carry over from earlier passes.
  for (auto _ : state) {
    KAVJobTicket ticket(&settings_ticket, host.GetPrintSettings(), "bench");
    data.OutPostscriptData(ticket, host.GetPrintSession());
    benchmark::DoNotOptimize(ticket.Fragments().size());
  }
}
BENCHMARK(BM_OutPostscriptDataSample);

void BM_TicketXmlSample(benchmark::State& state) {
  orlix::MemoryHost host;
  orlix::ScopedCurrentHost installed(host);
  PPDStream::ClearEndOfDocument();
  auto ppd = orlix::ParsePPDText(Sample());
  PDEData data(ppd.get(), "bench", host.GetPrintSession());
  // The ticket is filled once, with no settings ticket, so only TicketXml is timed.
  KAVJobTicket ticket(nullptr, host.GetPrintSettings(), "bench");
  data.OutPostscriptData(ticket, host.GetPrintSession());
  for (auto _ : state) benchmark::DoNotOptimize(orlix::TicketXml(ticket.Fragments()).size());
}
BENCHMARK(BM_TicketXmlSample);

}  // namespace
