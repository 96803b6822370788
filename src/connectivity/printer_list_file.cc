// The driver's printer list.
#include "connectivity/printer_list_file.h"

// Without a dictionary holding "PCFILENAME", pc_file_names_ stays empty and IsUsable reports
// false.
PrinterListFile::PrinterListFile(std::string_view folder) : PropertyListFile(folder, "PrinterList.plist", false, 0) {
  if (!list_) return;
  if (const orlix::PlistDictionary* dictionary = list_->AsDictionary()) {
    if (const orlix::PlistValue* value = dictionary->Find("PCFILENAME")) pc_file_names_ = *value;
  }
}
