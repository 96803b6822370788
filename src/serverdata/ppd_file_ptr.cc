// libcups PPD access. libcups 2.4 marks its PPD API deprecated; it is still
// the way to read a queue's PPD attributes, so the warning is silenced here,
// in the one file that calls it.
#include "serverdata/ppd_file_ptr.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace orlix {

void PpdFileCloser::operator()(ppd_file_t* ppd) const { ppdClose(ppd); }

PpdFilePtr OpenPpdFile(const char* path) {
  if (path == nullptr || *path == '\0') return nullptr;
  return PpdFilePtr(ppdOpenFile(path));
}

const char* FindPpdAttributeValue(ppd_file_t* ppd, const char* name) {
  if (ppd == nullptr || name == nullptr) return nullptr;
  ppd_attr_t* attr = ppdFindAttr(ppd, name, nullptr);
  if (attr == nullptr) return nullptr;
  return attr->value != nullptr ? attr->value : "";
}

}  // namespace orlix

#pragma GCC diagnostic pop
