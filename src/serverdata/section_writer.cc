// Writing side of the section chunk encoding: deflate the section once
// (libdeflate, or zlib level 9 for short sections), cut the stream into
// 158-byte windows, Base64 each window, format as bidi data
// lines or "PPD:" update messages.
#include <cups/cups.h>

#include <algorithm>
#include <cstdio>

#include "serverdata/diagnostics.h"
#include "serverdata/section_codec.h"
#include "serverdata/section_chunks.h"
#include "serverdata/zlib_streams.h"

namespace orlix {
namespace {

std::string Base64(const unsigned char* bytes, std::size_t count) {
  // 158 bytes give 212 characters; the buffer also holds the terminator.
  char out[256];
  // Encodes one window with libcups' httpEncode64_2 into a fixed stack buffer; EncodeSectionChunks
  // passes at most kChunkWindowBytes bytes per call.
  httpEncode64_2(out, sizeof out, reinterpret_cast<const char*>(bytes), static_cast<int>(count));
  return out;
}

// Standard Base64 with '=' padding, appended to `out`.
void AppendBase64(std::string& out, std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Grows `out` once to its final length and writes the characters in place: each 3 input bytes
  // become 4 characters, and a 1- or 2-byte tail still takes 4. Example: a 158-byte window is 52
  // full groups plus 2 bytes, so (158 + 2) / 3 * 4 = 212 characters.
  std::size_t at = out.size();
  out.resize(at + (bytes.size() + 2) / 3 * 4);
  char* p = out.data() + at;
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  for (; left >= 3; left -= 3, in += 3) {
    std::uint32_t group = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
    *p++ = kAlphabet[group >> 18];
    *p++ = kAlphabet[(group >> 12) & 0x3F];
    *p++ = kAlphabet[(group >> 6) & 0x3F];
    *p++ = kAlphabet[group & 0x3F];
  }
  // One leftover byte yields two characters and "==", two leftover bytes yield three characters
  // and "="; the missing bytes count as zero bits.
  if (left > 0) {
    std::uint32_t group = std::uint32_t{in[0]} << 16;
    if (left == 2) group |= std::uint32_t{in[1]} << 8;
    *p++ = kAlphabet[group >> 18];
    *p++ = kAlphabet[(group >> 12) & 0x3F];
    *p++ = left == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
    *p++ = '=';
  }
}

void WriteDeflateError(int code, const z_stream* stream) {
  // Uses zlib's own message from the stream when there is one and otherwise zError's text for the
  // code, so it also serves the path where no stream could be set up and `stream` is null.
  const char* message = stream != nullptr && stream->msg != nullptr ? stream->msg : zError(code);
  char line[256];
  std::snprintf(line, sizeof line, "ERROR: deflate returned %d (%s)\n", code, message);
  WriteDiagnostic(line);
}

}  // namespace

bool IsValidSectionKey(std::string_view key) {
  // The + 4 keeps room for the four hex digits AppendChunkName always appends at least.
  if (key.empty() || key.size() + 4 > kMaxChunkNameLength) return false;
  for (char c : key) {
    // Rejects blanks, control characters, non-ASCII bytes, the ':' and '=' that separate name from
    // value in the bidi lines and PPD messages, and '"' and '/'.
    if (c <= ' ' || c > '~' || c == ':' || c == '=' || c == '"' || c == '/') return false;
  }
  return true;
}

std::string ChunkName(std::string_view key, std::uint32_t index) {
  std::string name;
  AppendChunkName(name, key, index);
  return name;
}

void AppendChunkName(std::string& out, std::string_view key, std::uint32_t index) {
  // "%04x": four digits at least, more without a leading zero.
  char digits[8];
  // Collects hex digits least significant first, pads them to four with zeros and appends them
  // reversed after the key. Example: key "TonerInfo" with index 26 gives "TonerInfo001a"; index
  // 0x12345 gives five digits, "TonerInfo12345". Eight slots cover any 32-bit index.
  std::size_t count = 0;
  do {
    digits[count++] = "0123456789abcdef"[index & 0xF];
    index >>= 4;
  } while (index != 0);
  while (count < 4) digits[count++] = '0';
  out += key;
  while (count > 0) out += digits[--count];
}

std::string DeflateSection(std::string_view bytes) {
  // An empty section yields an empty stream and so no chunks. Sections of at least
  // kLibdeflateMinimumBytes go to libdeflate first; when that is skipped or fails, zlib at level 9
  // makes the stream, and a zlib setup failure returns empty after a diagnostic.
  if (bytes.empty()) return {};
  std::string fast;
  if (bytes.size() >= kLibdeflateMinimumBytes && CompressWithLibdeflate(bytes, &fast)) return fast;
  DeflateStream deflater(Z_BEST_COMPRESSION);
  if (!deflater.ok()) {
    WriteDeflateError(Z_MEM_ERROR, nullptr);
    return {};
  }
  z_stream* z = deflater.get();
  // One call into a buffer of deflateBound's size finishes the stream.
  std::string stream(deflateBound(z, static_cast<uLong>(bytes.size())), '\0');
  z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z->avail_in = static_cast<uInt>(bytes.size());
  z->next_out = reinterpret_cast<Bytef*>(stream.data());
  z->avail_out = static_cast<uInt>(stream.size());
  int rc = deflate(z, Z_FINISH);
  if (rc != Z_STREAM_END) WriteDeflateError(rc, z);
  stream.resize(z->total_out);
  return stream;
}

std::vector<std::string> EncodeSectionChunks(std::string_view bytes) {
  // The stream does not depend on how its output is windowed, so it is made
  // once and then cut.
  const std::string stream = DeflateSection(bytes);
  std::vector<std::string> chunks;
  // Ceiling division: a 400-byte stream gives windows of 158, 158 and 84 bytes.
  chunks.reserve((stream.size() + kChunkWindowBytes - 1) / kChunkWindowBytes);
  for (std::size_t at = 0; at < stream.size(); at += kChunkWindowBytes) {
    std::size_t count = std::min(kChunkWindowBytes, stream.size() - at);
    chunks.push_back(Base64(reinterpret_cast<const unsigned char*>(stream.data()) + at, count));
  }
  return chunks;
}

std::string FormatBidiDataLines(std::string_view key, const std::vector<std::string>& chunks) {
  // Writes one "name: base64" line per chunk, then a line with the next index and an empty value
  // that ends the section. Example: two chunks under key K give K0000, K0001 and the closing
  // "K0002: ".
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

std::string EncodeBidiDataLines(std::string_view key, std::string_view bytes) {
  // Produces the same line layout as FormatBidiDataLines over EncodeSectionChunks, but appends
  // names and Base64 straight into one reserved string without building a chunk vector.
  const std::string stream = DeflateSection(bytes);
  const std::size_t windows = (stream.size() + kChunkWindowBytes - 1) / kChunkWindowBytes;
  // Name, at most 8 digits, ": ", the Base64 of a full window and the LF.
  constexpr std::size_t kLineExtra = 8 + 2 + (kChunkWindowBytes + 2) / 3 * 4 + 1;
  std::string out;
  // One more line than there are windows, for the closing empty line.
  out.reserve((windows + 1) * (key.size() + kLineExtra));
  std::uint32_t index = 0;
  for (std::size_t at = 0; at < stream.size(); at += kChunkWindowBytes) {
    AppendChunkName(out, key, index++);
    out += ": ";
    AppendBase64(out, std::string_view(stream).substr(at, kChunkWindowBytes));
    out += '\n';
  }
  AppendChunkName(out, key, index);
  out += ": \n";
  return out;
}

std::string FormatPpdUpdateMessages(std::string_view key, const std::vector<std::string>& chunks) {
  // Packs " name=value" items onto lines that start with "PPD:", beginning a new line when the
  // next item would push the current one past kPpdMessageLineLimit; items are never split.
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
  // The list ends with an item whose value is two double quotes.
  add_item(index, "\"\"");
  out += line;
  out += '\n';
  return out;
}

}  // namespace orlix
