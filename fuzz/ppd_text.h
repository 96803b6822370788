// PPD text in memory for the harnesses that read it with libcups.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cups/ppd.h>

#include <string>
#include <string_view>

#include "serverdata/ppd_file_ptr.h"
#include "support/ppd_messages.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace orlix_fuzz {

// libcups reads PPDs from files only; a memory file stands in.
inline orlix::PpdFilePtr OpenPpdText(std::string_view text) {
  int fd = memfd_create("fuzz.ppd", 0);
  if (fd < 0) return nullptr;
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return nullptr;
  }
  cups_file_t* file = cupsFileOpenFd(fd, "r");
  if (file == nullptr) {
    close(fd);
    return nullptr;
  }
  orlix::PpdFilePtr ppd(ppdOpen2(file));
  cupsFileClose(file);
  return ppd;
}

// A PPD's first lines, then the attributes the scheduler makes of a filter's
// "PPD:" messages.
inline std::string PpdWithMessages(const std::string& messages) {
  return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*ModelName: \"Fuzz\"\n" +
         orlix::testsupport::PpdLinesFromMessages(messages);
}

}  // namespace orlix_fuzz

#pragma GCC diagnostic pop
