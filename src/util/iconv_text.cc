#include "util/iconv_text.h"

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace orlix {

namespace {

struct IconvCloser {
  void operator()(iconv_t cd) const { iconv_close(cd); }
};
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

}  // namespace

ConvertedText ConvertEncoding(std::string_view input, const char* from, const char* to) {
  ConvertedText result;
  iconv_t raw = iconv_open(to, from);
  if (raw == reinterpret_cast<iconv_t>(-1)) return result;
  IconvHandle cd(raw);

  // iconv takes a non-const input pointer but does not write through it.
  char* in = const_cast<char*>(input.data());
  std::size_t in_left = input.size();
  char buffer[256];
  while (true) {
    char* out = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t rc = iconv(cd.get(), in_left > 0 ? &in : nullptr, &in_left, &out, &out_left);
    result.bytes.append(buffer, sizeof buffer - out_left);
    if (rc != static_cast<std::size_t>(-1)) {
      if (in_left == 0) {
        // Flush any pending shift state; done once the input is exhausted.
        out = buffer;
        out_left = sizeof buffer;
        iconv(cd.get(), nullptr, nullptr, &out, &out_left);
        result.bytes.append(buffer, sizeof buffer - out_left);
        result.complete = true;
        return result;
      }
      continue;
    }
    if (errno == E2BIG) continue;
    return result;  // EILSEQ or EINVAL: keep what was converted
  }
}

}  // namespace orlix
