#include "panel/ppd_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "host/host.h"
#include "ppdx/kav_ppd.h"
#include "util/log.h"
#include "util/safe_files.h"

namespace orlix {
namespace {

bool ReadAll(const std::string& path, std::string* out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) out->append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return n == 0;
}

}  // namespace

bool CopyFileAtomically(const std::string& from, const std::string& to) {
  std::string data;
  if (from.empty() || !ReadAll(from, &data)) return false;
  return WriteFileAtomically(to, data, 0644);
}

bool MakeFolders(const std::string& folder) {
  if (folder.empty()) return false;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    pos = folder.find('/', pos + 1);
    std::string part = folder.substr(0, pos);
    if (part.empty()) continue;
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string MakePrivatePPDCopy(KAVPPD* model, int minorRelease, const std::string& temporaryFolder) {
  if (!model || !model->GetFileSpec()) return {};
  std::string ppdPath;
  model->GetFileSpec()->getFileInfo(ppdPath);
  std::string name = model->GetPPDFileName();
  if (ppdPath.empty() || name.empty()) return {};

  std::string copy;
  if (minorRelease >= 7) {
    copy = JoinFolder(temporaryFolder, "kavcopy.ppd");
    if (!CopyFileAtomically(ppdPath, copy)) myNSLog("PDEData: the private PPD copy could not be made");
  }
  std::string copyPath;
  if (name.find(".ppd") == std::string::npos) {
    copyPath = JoinFolder(temporaryFolder, name + ".ppd");
  } else if (minorRelease >= 7) {
    copyPath = copy.size() < 2 ? ppdPath : copy;
  } else {
    copyPath = JoinFolder(temporaryFolder, name);
  }
  if (minorRelease < 7 && !CopyFileAtomically(ppdPath, copyPath))
    myNSLog("PDEData: the private PPD copy could not be made");
  return copyPath;
}

}  // namespace orlix
