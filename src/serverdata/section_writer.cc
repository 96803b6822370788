// Writing side of the section chunk encoding: deflate into 158-byte windows,
// Base64 each window, format as bidi data lines or "PPD:" update messages.
#include <cups/cups.h>

#include <cstdio>

#include "serverdata/diagnostics.h"
#include "serverdata/section_chunks.h"
#include "serverdata/zlib_streams.h"

namespace orlix {
namespace {

std::string Base64(const unsigned char* bytes, std::size_t count) {
  // 158 bytes give 212 characters; the buffer also holds the terminator.
  char out[256];
  httpEncode64_2(out, sizeof out, reinterpret_cast<const char*>(bytes), static_cast<int>(count));
  return out;
}

void WriteDeflateError(int code, const z_stream* stream) {
  const char* message = stream != nullptr && stream->msg != nullptr ? stream->msg : zError(code);
  char line[256];
  std::snprintf(line, sizeof line, "ERROR: deflate returned %d (%s)\n", code, message);
  WriteDiagnostic(line);
}

}  // namespace

bool IsValidSectionKey(std::string_view key) {
  if (key.empty() || key.size() + 4 > kMaxChunkNameLength) return false;
  for (char c : key) {
    if (c <= ' ' || c > '~' || c == ':' || c == '=' || c == '"' || c == '/') return false;
  }
  return true;
}

std::string ChunkName(std::string_view key, std::uint32_t index) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04x", static_cast<unsigned>(index));
  std::string name(key);
  name += digits;
  return name;
}

std::vector<std::string> EncodeSectionChunks(std::string_view bytes) {
  std::vector<std::string> chunks;
  if (bytes.empty()) return chunks;  // written as the terminator alone

  DeflateStream deflater(Z_BEST_COMPRESSION);
  if (!deflater.ok()) {
    WriteDeflateError(Z_MEM_ERROR, nullptr);
    return chunks;
  }
  z_stream* z = deflater.get();
  z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z->avail_in = static_cast<uInt>(bytes.size());

  unsigned char window[kChunkWindowBytes];
  for (;;) {
    z->next_out = window;
    z->avail_out = sizeof window;
    int rc = deflate(z, Z_FINISH);
    std::size_t filled = sizeof window - z->avail_out;
    if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && filled > 0)) {
      WriteDeflateError(rc, z);
      break;
    }
    if (filled > 0) chunks.push_back(Base64(window, filled));
    if (rc == Z_STREAM_END) break;
  }
  return chunks;
}

std::string FormatBidiDataLines(std::string_view key, const std::vector<std::string>& chunks) {
  std::string out;
  out.reserve(chunks.size() * (key.size() + 220) + key.size() + 8);
  std::uint32_t index = 0;
  for (const std::string& chunk : chunks) {
    out += ChunkName(key, index++);
    out += ": ";
    out += chunk;
    out += '\n';
  }
  out += ChunkName(key, index);
  out += ": \n";
  return out;
}

std::string FormatPpdUpdateMessages(std::string_view key, const std::vector<std::string>& chunks) {
  std::string out;
  std::string line = "PPD:";
  std::string item;
  auto add_item = [&](std::uint32_t index, std::string_view value) {
    item.assign(1, ' ');
    item += ChunkName(key, index);
    item += '=';
    item += value;
    if (line.size() + item.size() > kPpdMessageLineLimit) {
      out += line;
      out += '\n';
      line.assign("PPD:");
    }
    line += item;
  };
  std::uint32_t index = 0;
  for (const std::string& chunk : chunks) add_item(index++, chunk);
  add_item(index, "\"\"");
  out += line;
  out += '\n';
  return out;
}

}  // namespace orlix
