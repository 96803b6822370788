// orlix-server-standin: a small IPP printer that stands in for the Orlix print
// server in tests and demos. Built on PAPPL, it needs no DNS-SD. It listens
// on 127.0.0.1 only, accepts PostScript, reports what a production server
// reports (input trays with their media and levels, toner levels, firmware,
// location) and keeps every document it receives in the output folder as
// "job-<n>.ps", numbered on from what the folder holds (written under a temporary name, then renamed).
//
//   orlix-server-standin --port PORT --spool DIR --output DIR [--log FILE]
#include <pappl/pappl.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <dirent.h>
#include <unistd.h>

namespace {

// The --output folder; FindNextDocumentNumber scans it, and PrintFile builds every kept file's
// path from it.
std::string g_output;
// Documents are numbered on from what the folder holds, so a restarted
// stand-in never clashes with what an earlier run kept.
std::atomic<int> g_next_document{1};

// Continues one above the highest number found in a name that starts "job-<digits>". sscanf
// returns 1 as soon as the number is read, so a leftover "job-7.ps.part" counts too and the next
// document is 8. A new name therefore never meets an old .part file, which CopyFile's O_EXCL would
// refuse. An unreadable folder leaves the count at 1.
void FindNextDocumentNumber() {
  DIR* dir = ::opendir(g_output.c_str());
  if (dir == nullptr) return;
  int highest = 0;
  while (const dirent* entry = ::readdir(dir)) {
    int number = 0;
    if (std::sscanf(entry->d_name, "job-%d.ps", &number) == 1 && number > highest) highest = number;
  }
  ::closedir(dir);
  g_next_document = highest + 1;
}

// Creates `to` with mode 0644: O_EXCL refuses an existing name and O_NOFOLLOW a symbolic link in
// its place, so nothing already there is overwritten. Returns false on any open, read, short-write
// or close failure, leaving any partial target for the caller to remove.
bool CopyFile(const char* from, const std::string& to) {
  const int in = ::open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (out < 0) {
    ::close(in);
    return false;
  }
  char buffer[65536];
  ssize_t n;
  bool ok = true;
  while ((n = ::read(in, buffer, sizeof buffer)) > 0) {
    if (::write(out, buffer, static_cast<size_t>(n)) != n) {
      ok = false;
      break;
    }
  }
  // The loop ends on end of file (n == 0) or on a read error (n < 0); only the first counts as a
  // complete copy.
  ok = ok && n == 0;
  ::close(in);
  // Closing the output can report a write error that write() did not, so its result counts; the
  // input's close result does not.
  ok = (::close(out) == 0) && ok;
  return ok;
}

// Copies to "<name>.part" and renames only a complete copy, so the folder never shows a partial
// job-<n>.ps. The number is taken atomically before the copy, so concurrent jobs get different
// names. Returning false reports the job as failed.
bool PrintFile(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*) {
  const std::string final_path = g_output + "/job-" + std::to_string(g_next_document++) + ".ps";
  const std::string temporary = final_path + ".part";
  if (!CopyFile(papplJobGetFilename(job), temporary) || ::rename(temporary.c_str(), final_path.c_str()) != 0) {
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "cannot keep the document: %s", std::strerror(errno));
    ::unlink(temporary.c_str());
    return false;
  }
  papplLogJob(job, PAPPL_LOGLEVEL_INFO, "kept %s", final_path.c_str());
  return true;
}

// Raster jobs are not expected (the queue sends PostScript); accept and drop.
bool RasterJob(pappl_job_t*, pappl_pr_options_t*, pappl_device_t*) { return true; }
bool RasterPage(pappl_job_t*, pappl_pr_options_t*, pappl_device_t*, unsigned) { return true; }
bool RasterLine(pappl_job_t*, pappl_pr_options_t*, pappl_device_t*, unsigned, const unsigned char*) { return true; }

// Zeroing gives every field not set here a zero value, and snprintf truncates and terminates each
// name at its buffer. Sizes and margins are in hundredths of a millimetre, as IPP media-col takes
// them: 21590 × 27940 is 215.9 × 279.4 mm, and 423 is 4.23 mm.
void SetMedia(pappl_media_col_t& media, const char* size, int width, int length, const char* source, const char* type) {
  std::memset(&media, 0, sizeof media);
  std::snprintf(media.size_name, sizeof media.size_name, "%s", size);
  std::snprintf(media.source, sizeof media.source, "%s", source);
  std::snprintf(media.type, sizeof media.type, "%s", type);
  media.size_width = width;
  media.size_length = length;
  media.bottom_margin = media.top_margin = media.left_margin = media.right_margin = 423;
}

// PAPPL's driver callback for "orlix_x7500": describes capabilities and loaded media, and returns
// extra printer attributes through `attrs`.
bool Driver(pappl_system_t*, const char*, const char*, const char*, pappl_pr_driver_data_t* data, ipp_t** attrs, void*) {
  // Documents in this format go to printfile_cb unconverted, which is how PrintFile gets the
  // PostScript as sent.
  data->format = "application/postscript";
  data->printfile_cb = PrintFile;
  data->rstartjob_cb = RasterJob;
  data->rendjob_cb = RasterJob;
  data->rstartpage_cb = RasterPage;
  data->rendpage_cb = RasterPage;
  data->rwriteline_cb = RasterLine;
  std::snprintf(data->make_and_model, sizeof data->make_and_model, "Orlix X7500 Print Server (stand-in)");
  data->ppm = 75;
  data->ppm_color = 75;
  data->kind = PAPPL_KIND_DOCUMENT;
  data->has_supplies = true;
  data->color_supported = PAPPL_COLOR_MODE_AUTO | PAPPL_COLOR_MODE_COLOR | PAPPL_COLOR_MODE_MONOCHROME;
  data->color_default = PAPPL_COLOR_MODE_AUTO;
  data->raster_types = PAPPL_PWG_RASTER_TYPE_BLACK_1 | PAPPL_PWG_RASTER_TYPE_SGRAY_8;
  data->duplex = PAPPL_DUPLEX_NORMAL;
  data->sides_supported = PAPPL_SIDES_ONE_SIDED | PAPPL_SIDES_TWO_SIDED_LONG_EDGE | PAPPL_SIDES_TWO_SIDED_SHORT_EDGE;
  data->sides_default = PAPPL_SIDES_ONE_SIDED;
  data->finishings = PAPPL_FINISHINGS_STAPLE | PAPPL_FINISHINGS_PUNCH;
  data->num_resolution = 1;
  data->x_resolution[0] = data->y_resolution[0] = 600;
  data->x_default = data->y_default = 600;
  data->left_right = data->bottom_top = 423;
  // Four sizes are supported, but media_ready below loads only the first three, one per source; A3
  // is offered with no tray holding it.
  data->num_media = 4;
  data->media[0] = "na_letter_8.5x11in";
  data->media[1] = "iso_a4_210x297mm";
  data->media[2] = "na_ledger_11x17in";
  data->media[3] = "iso_a3_297x420mm";
  data->num_source = 3;
  data->source[0] = "tray-1";
  data->source[1] = "tray-2";
  data->source[2] = "manual";
  SetMedia(data->media_ready[0], "na_letter_8.5x11in", 21590, 27940, "tray-1", "stationery");
  SetMedia(data->media_ready[1], "iso_a4_210x297mm", 21000, 29700, "tray-2", "stationery");
  SetMedia(data->media_ready[2], "na_ledger_11x17in", 27940, 43180, "manual", "cardstock");
  data->media_default = data->media_ready[0];
  data->num_type = 3;
  data->type[0] = "stationery";
  data->type[1] = "cardstock";
  data->type[2] = "transparency";
  data->num_bin = 2;
  data->bin[0] = "face-down";
  data->bin[1] = "mailbox-1";

  // Tray levels as a production server reports them (percent; -2 unknown).
  *attrs = ippNew();
  // Paired by index with `source` above: tray-1 at 85 % of 500, tray-2 at 40 % of 1500, and manual
  // unknown of 100.
  static const int kLevels[] = {85, 40, -2};
  static const int kCapacity[] = {500, 1500, 100};
  ippAddIntegers(*attrs, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "printer-input-tray-level", 3, kLevels);
  ippAddIntegers(*attrs, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "printer-input-tray-capacity", 3, kCapacity);
  return true;
}

int Usage() {
  std::fputs("usage: orlix-server-standin --port PORT --spool DIR --output DIR [--log FILE]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string spool, log = "-";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--port") port = std::atoi(argv[i + 1]);
    else if (name == "--spool") spool = argv[i + 1];
    else if (name == "--output") g_output = argv[i + 1];
    else if (name == "--log") log = argv[i + 1];
    else return Usage();
  }
  // An odd argc means every option had its value. "--port 8631 --spool" gives argc 4 and fails
  // here, because the loop never read the lone name. atoi gives 0 for a non-number, so that port
  // is refused as well.
  if (argc % 2 != 1 || port <= 0 || port > 65535 || spool.empty() || g_output.empty()) return Usage();

  // Runs before the system exists, so no job is kept before the numbering is known.
  FindNextDocumentNumber();
  pappl_system_t* system = papplSystemCreate(PAPPL_SOPTIONS_NO_TLS, "Orlix stand-in", port, nullptr, spool.c_str(),
                                             log.c_str(), PAPPL_LOGLEVEL_INFO, nullptr, false);
  if (system == nullptr) {
    std::fprintf(stderr, "orlix-server-standin: cannot create the system: %s\n", std::strerror(errno));
    return 1;
  }
  if (!papplSystemAddListeners(system, "127.0.0.1")) {
    std::fprintf(stderr, "orlix-server-standin: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  pappl_pr_driver_t drivers[] = {{"orlix_x7500", "Orlix X7500 Print Server", "MFG:Orlix;MDL:X7500;CMD:POSTSCRIPT;", nullptr}};
  papplSystemSetPrinterDrivers(system, 1, drivers, nullptr, nullptr, Driver, nullptr);
  pappl_version_t version{};
  std::snprintf(version.name, sizeof version.name, "Orlix Server");
  std::snprintf(version.sversion, sizeof version.sversion, "7.5.2");
  version.version[0] = 7;
  version.version[1] = 5;
  version.version[2] = 2;
  papplSystemSetVersions(system, 1, &version);

  // Printer id 0 lets PAPPL assign one. The device URI is never written to: PrintFile copies from
  // the job's spooled file, not through the device.
  pappl_printer_t* printer = papplPrinterCreate(system, 0, "print", "orlix_x7500", "MFG:Orlix;MDL:X7500;",
                                                "file:///dev/null");
  if (printer == nullptr) {
    std::fprintf(stderr, "orlix-server-standin: cannot create the printer: %s\n", std::strerror(errno));
    return 1;
  }
  papplPrinterSetLocation(printer, "Building 4, print room 0.12");
  // Levels in percent; toner is marked as consumed, the waste box is not.
  pappl_supply_t supplies[] = {
      {PAPPL_SUPPLY_COLOR_BLACK, "Black Toner", true, 72, PAPPL_SUPPLY_TYPE_TONER},
      {PAPPL_SUPPLY_COLOR_CYAN, "Cyan Toner", true, 55, PAPPL_SUPPLY_TYPE_TONER},
      {PAPPL_SUPPLY_COLOR_MAGENTA, "Magenta Toner", true, 18, PAPPL_SUPPLY_TYPE_TONER},
      {PAPPL_SUPPLY_COLOR_YELLOW, "Yellow Toner", true, 90, PAPPL_SUPPLY_TYPE_TONER},
      {PAPPL_SUPPLY_COLOR_NO_COLOR, "Waste Toner Box", false, 30, PAPPL_SUPPLY_TYPE_WASTE_TONER},
  };
  papplPrinterSetSupplies(printer, 5, supplies);
  // Serves until the system is shut down; only then is it deleted and 0 returned.
  papplSystemRun(system);
  papplSystemDelete(system);
  return 0;
}
