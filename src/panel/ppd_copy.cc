#include "panel/ppd_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include "panel/host/host.h"
#include "ppdx/kav_ppd.h"
#include "util/log.h"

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

bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const std::string& to, const std::string& data) {
  if (to.empty()) return false;
  std::random_device random;
  for (int attempt = 0; attempt < 8; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", random());
    std::string temp = to + suffix;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    bool ok = WriteAll(fd, data);
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), to.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return false;
  }
  return false;
}

bool CopyFileAtomically(const std::string& from, const std::string& to) {
  std::string data;
  if (from.empty() || !ReadAll(from, &data)) return false;
  return WriteFileAtomically(to, data);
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
