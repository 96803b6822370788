// The flat host calls the panel code is written against. Every call is
// null-safe: a null object or out-argument answers kHostBadArgument and
// touches nothing; any other non-zero status means the value is not
// available and leaves the out-argument unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/host_status.h"
#include "host/page_format.h"
#include "host/plist_value.h"
#include "host/print_session.h"
#include "host/print_settings.h"
#include "host/printer.h"

// Host object handles as the panel passes them around (not owned).
using PMPrintSession = orlix::PrintSession*;
using PMPrintSettings = orlix::PrintSettings*;
using PMPageFormat = orlix::PageFormat*;
using PMPrinter = orlix::Printer*;

int PMPrintSettingsGetValue(PMPrintSettings settings, std::string_view key, orlix::PlistValue* value);
// A null value removes the key.
int PMPrintSettingsSetValue(PMPrintSettings settings, std::string_view key,
                            const orlix::PlistValue* value);
int PMPrintSettingsCopyAsDictionary(PMPrintSettings settings, orlix::PlistDictionary* dictionary);
int PMGetCopies(PMPrintSettings settings, int* copies);

int PMGetOrientation(PMPageFormat format, int* orientation);

int PMSessionGetCurrentPrinter(PMPrintSession session, PMPrinter* printer);

int PMPrinterGetName(PMPrinter printer, std::string* name);
int PMPrinterCopyDeviceURI(PMPrinter printer, std::string* uri);
int PMPrinterGetMakeAndModelName(PMPrinter printer, std::string* make_and_model);
// The path of the queue's PPD file.
int PMPrinterCopyPPDPath(PMPrinter printer, std::string* path);
int PMPrinterGetState(PMPrinter printer, int* state);
// The queue's "printer-state-message".
int PMPrinterCopyState(PMPrinter printer, std::string* message);
int PMPrinterGetPaperList(PMPrinter printer, std::vector<orlix::Paper>* papers);
int PMPrinterSendCommand(PMPrinter printer, std::string_view text, std::string_view job_title);
