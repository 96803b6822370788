// PPDX: checking a PPD's "*PCFileName" against the names the plug-in serves.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ppdx/ppdx.h"
#include "util/boyer_moore.h"

namespace {

constexpr long kBlockSize = 4096;
// Room after the keyword for its separator, blanks and the quoted name; the
// blocks overlap by this much so a keyword cut by a block boundary is seen
// whole in the next block.
constexpr long kBlockOverlap = 128;
constexpr std::size_t kNameWindow = 32;
constexpr char kKeyword[] = "*PCFileName";

// Whether the block holds the keyword followed by one of the names.
bool BlockMatches(const char* block, long length, const PCFileNameList& names) {
  static const BoyerMoore keyword(kKeyword);
  long at = keyword.Search(block, static_cast<std::size_t>(length));
  if (at < 0) return false;
  long p = at + static_cast<long>(sizeof kKeyword);  // keyword and the byte after it
  while (p < length && (block[p] == ' ' || block[p] == '\t')) ++p;
  if (p >= length) return false;
  std::size_t window = std::min<std::size_t>(kNameWindow, static_cast<std::size_t>(length - p));
  for (const std::string& name : names) {
    if (!name.empty() && BoyerMoore(name).Search(block + p, window) >= 0) return true;
  }
  return false;
}

}  // namespace

bool PPDX::ValidateAgainstPCFilename(const PCFileNameList* allowedNames, PPDFile* file) {
  if (file == nullptr || allowedNames == nullptr) return false;
  bool was_open = file->dataForkOpen();
  if (!was_open && file->openDataFork(fsRdPerm) != orlix::kFileNoErr) return false;
  std::vector<char> block(kBlockSize);
  bool found = false;
  for (long offset = 0;;) {
    long count = kBlockSize;
    int16_t result = file->dataForkReadWithOffset(block.data(), &count, offset);
    if (result != orlix::kFileNoErr && result != orlix::kFileEOFErr) break;
    // The last, short block is searched too: small PPDs fit in one block.
    if (count > 0 && BlockMatches(block.data(), count, *allowedNames)) {
      found = true;
      break;
    }
    if (result == orlix::kFileEOFErr || count < kBlockSize) break;
    offset += kBlockSize - kBlockOverlap;
  }
  if (!was_open) file->closeDataFork();
  return found;
}

bool PPDX::ValidateFileName(const orlix::FileURL& url, const PCFileNameList* allowedNames,
                            PPDFile* file) {
  if (allowedNames == nullptr) return true;
  if (file != nullptr) return ValidateAgainstPCFilename(allowedNames, file);
  PPDFile opened(url);
  return ValidateAgainstPCFilename(allowedNames, &opened);
}
