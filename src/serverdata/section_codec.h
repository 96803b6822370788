// The zlib stream of a section, made and read with libdeflate where it can,
// with zlib behind it.
//
// libdeflate writes and reads the same zlib format several times faster
// than zlib does, but only whole buffers at once: it cannot hand back the
// part of a broken or cut stream that inflated before the fault, and it
// refuses streams that need a preset dictionary. Those streams (and any
// that inflate past the section limit) are left to zlib, which reads them
// as before.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "serverdata/section_bytes.h"

namespace orlix {

// Sections shorter than this are compressed with zlib: on a few kilobytes
// zlib is as fast, and its stream is a few bytes shorter (libdeflate stores
// the shortest texts uncompressed).
inline constexpr std::size_t kLibdeflateMinimumBytes = 4096;

// Makes the zlib stream of `bytes` in `stream`. False when libdeflate
// cannot (no memory for its compressor); the caller then uses zlib.
bool CompressWithLibdeflate(std::string_view bytes, std::string* stream);

// Inflates `stream` when it holds one complete, valid zlib stream (bytes
// after its end are ignored, as zlib's inflate ignores them) whose output
// is at most `limit` bytes. False for anything else: the caller reads it
// with zlib, which gives the same bytes for every stream this accepts.
bool InflateWithLibdeflate(std::string_view stream, std::size_t limit, SectionBytes* out);

}  // namespace orlix
