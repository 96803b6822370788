// PrinterListFile: the "PrinterList.plist" shipped with the driver, which
// names the PC file names of the PPDs the driver serves.
#pragma once

#include <optional>
#include <string_view>

#include "connectivity/property_list_file.h"

class PrinterListFile : public PropertyListFile {
 public:
  // Reads `folder` + "PrinterList.plist".
  explicit PrinterListFile(std::string_view folder);

  // The value under "PCFILENAME"; null when the list has none.
  const orlix::PlistValue* PCFileNames() const { return pc_file_names_ ? &*pc_file_names_ : nullptr; }
  bool IsUsable() const { return pc_file_names_.has_value(); }

 private:
  std::optional<orlix::PlistValue> pc_file_names_;
};
