// Chunk encoding of server-data sections, shared by both carriers (the bidi
// data file and the queue's PPD attributes).
//
// A section's bytes are one zlib stream (finished in one pass) cut into
// pieces of at most 158 bytes; each piece is Base64-encoded and stored
// under the chunk name KEY%04x, counting from 0000, followed by one empty
// terminator chunk. An empty section is the terminator 0000 alone.
#pragma once

#include <cups/ppd.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "serverdata/section_bytes.h"

namespace orlix {

inline constexpr std::size_t kMaxSectionBytes = 16u * 1024u * 1024u;
inline constexpr std::size_t kChunkWindowBytes = 158;
// A decoded chunk may hold one byte more than a window (the reader's limit).
inline constexpr std::size_t kMaxDecodedChunkBytes = 159;
// Longest chunk value a reader looks at.
inline constexpr std::size_t kMaxChunkValueChars = 255;
inline constexpr std::size_t kMaxChunkNameLength = 40;
// Content bytes of one "PPD:" line before its LF (1024 with LF and NUL).
inline constexpr std::size_t kPpdMessageLineLimit = 1022;

// True when `key` can name chunks we write: 1 to 36 printable ASCII
// characters (a chunk name stays within 40) and none of blank, ':', '=',
// '"' or '/', which would break a bidi data line or a "PPD:" message.
bool IsValidSectionKey(std::string_view key);

// "%s%04x": the name of chunk `index` of section `key`.
std::string ChunkName(std::string_view key, std::uint32_t index);
void AppendChunkName(std::string& out, std::string_view key, std::uint32_t index);

// The zlib stream of `bytes`, made in one pass (libdeflate from 4 KiB on,
// zlib at level 9 below that or when libdeflate has no memory); empty for
// no bytes. A zlib deflate
// failure writes "ERROR: deflate returned %d (%s)" and returns the bytes
// made so far.
std::string DeflateSection(std::string_view bytes);

// Compresses `bytes` and returns the Base64 text of each data chunk in order
// (no terminator). A deflate failure writes "ERROR: deflate returned %d (%s)"
// and returns the chunks made so far. The caller enforces the size limit.
std::vector<std::string> EncodeSectionChunks(std::string_view bytes);

// Bidi data file lines: "KEY%04x: BASE64\n" per chunk, then "KEY%04x: \n".
std::string FormatBidiDataLines(std::string_view key, const std::vector<std::string>& chunks);
// The same lines for `bytes`, encoded and formatted in one pass into one
// buffer: FormatBidiDataLines(key, EncodeSectionChunks(bytes)).
std::string EncodeBidiDataLines(std::string_view key, std::string_view bytes);

// "PPD:" update message lines carrying " KEY%04x=BASE64" items and the
// terminator item " KEY%04x=\"\""; a line is ended before an item that would
// take it past 1022 bytes, so each line with its LF stays within 1024.
std::string FormatPpdUpdateMessages(std::string_view key, const std::vector<std::string>& chunks);

// Decodes one chunk value (standard Base64, trailing blanks ignored, one
// pair of enclosing double quotes allowed) into `out`. False when the value is not Base64 or holds more than 159 bytes.
bool DecodeChunkValue(std::string_view value, std::string& out);

struct SectionReadResult {
  enum class Outcome {
    kMissing,      // no chunk 0000
    kComplete,     // the zlib stream ended, or the empty section
    kIncomplete,   // the chunks ran out before the stream ended
    kCorrupt,      // bad Base64 or bad deflate data; the error line was written
    kTruncated,    // output reached the 16 MiB limit
    kOutOfMemory,  // growing the output failed; `bytes` is empty
  };
  Outcome outcome = Outcome::kMissing;
  SectionBytes bytes;
};

// Value of chunk `index`, or nullopt when the carrier has no such chunk.
using ChunkLookup = std::function<std::optional<std::string_view>(std::uint32_t index)>;

// Reads chunks 0000, 0001, ... through `lookup` and inflates them until the
// terminator, a missing chunk, the end of the stream or an error.
SectionReadResult ReadSection(std::string_view key, const ChunkLookup& lookup);

// Section `key` from bidi data file text: chunk i is taken from the first
// line (LF, CR LF or CR ends a line) containing its name; its value is the
// rest of that line after the name and two more characters (": ").
SectionReadResult ReadSectionFromText(std::string_view text, std::string_view key);

// Section `key` from the attributes of an open PPD (chunk i is the
// attribute named KEY%04x). A null PPD reads as missing.
SectionReadResult ReadSectionFromPpd(ppd_file_t* ppd, std::string_view key);

}  // namespace orlix
