/*
 * Makes and finds the panel's private copy of a queue's PPD. A copy is a whole read of the source
 * followed by an atomic write at mode 0600. MakePrivatePPDCopy picks the copy's name, and whether
 * to copy, by system minor release. PPDCopyThatExists later answers a copy that is there, remaking
 * it from a list of sources when needed. Both write only into a folder that IsPrivateFolder
 * accepts.
 */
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
#include "util/private_folder.h"
#include "util/safe_files.h"
#include "util/user_notice.h"

namespace orlix {
namespace {

bool ReadAll(const std::string& path, std::string* out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) out->append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  // True only when the loop stopped at end of file; a read error (-1) answers false, though part
  // of the data may already be appended.
  return n == 0;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a regular file also counts.
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool CopyFileAtomically(const std::string& from, const std::string& to) {
  std::string data;
  if (from.empty() || !ReadAll(from, &data)) return false;
  // The copies live in the dialog's private folder and go with it: no wait
  // for the disk (a print waited a millisecond for it).
  return WriteFileAtomically(to, data, 0600, nullptr, Durability::kScratch);
}

std::string MakePrivatePPDCopy(KAVPPD* model, int minorRelease, const std::string& temporaryFolder) {
  if (!model || !model->GetFileSpec()) return {};
  std::string ppdPath;
  model->GetFileSpec()->getFileInfo(ppdPath);
  std::string name = model->GetPPDFileName();
  if (ppdPath.empty() || name.empty()) return {};

  // The copy goes only into a folder of this user's own: a shared folder
  // would let another account plant the file we hand on as our PPD.
  std::string why;
  if (!IsPrivateFolder(temporaryFolder, &why)) {
    NoticeUser("the private copy of the printer's PPD was not made: " + why);
    // Without a private folder, release 7 and later fall back to the PPD in place; earlier
    // releases get no path at all.
    return minorRelease >= 7 ? ppdPath : std::string();
  }
  std::string copy;
  if (minorRelease >= 7) {
    copy = JoinFolder(temporaryFolder, "kavcopy.ppd");
    if (!CopyFileAtomically(ppdPath, copy)) {
      NoticeUser("the private copy of the printer's PPD could not be written to '" + copy + "'");
      copy.clear();
    }
  }
  std::string copyPath;
  if (name.find(".ppd") == std::string::npos) {
    copyPath = JoinFolder(temporaryFolder, name + ".ppd");
  } else if (minorRelease >= 7) {
    // A failed copy was cleared above, so the answer becomes the PPD's own path.
    copyPath = copy.size() < 2 ? ppdPath : copy;
  } else {
    copyPath = JoinFolder(temporaryFolder, name);
  }
  // Before release 7 the copy goes to the name-derived path, for example release 6 and name "Foo"
  // give <folder>/Foo.ppd. A failed write is reported, but the path is still answered.
  if (minorRelease < 7 && !CopyFileAtomically(ppdPath, copyPath))
    NoticeUser("the private copy of the printer's PPD could not be written to '" + copyPath + "'");
  return copyPath;
}

std::string PPDCopyThatExists(const std::string& copyPath, const std::vector<std::string>& sources,
                              const std::string& temporaryFolder) {
  if (IsRegularFile(copyPath)) return copyPath;
  std::string why;
  if (IsPrivateFolder(temporaryFolder, &why)) {
    const std::string copy = JoinFolder(temporaryFolder, "kavcopy.ppd");
    // Sources are tried in order; the first one that both reads and writes wins.
    for (const std::string& source : sources)
      if (CopyFileAtomically(source, copy)) return copy;
    NoticeUser("the private copy of the printer's PPD could not be written to '" + copy + "'");
    return {};
  }
  for (const std::string& source : sources)
    if (IsRegularFile(source)) return source;
  return {};
}

}  // namespace orlix
