// RAII holders for zlib's deflate and inflate streams.
//
// The z_stream lives inside the holder; a unique_ptr with a custom deleter
// guards it so that deflateEnd/inflateEnd runs exactly once, and only when
// the matching init succeeded. Holders are neither copyable nor movable
// because zlib keeps a pointer back to the stream.
#pragma once

#include <zlib.h>

#include <memory>

namespace orlix {

class DeflateStream {
 public:
  explicit DeflateStream(int level) {
    if (deflateInit(&stream_, level) == Z_OK) guard_.reset(&stream_);
  }
  DeflateStream(const DeflateStream&) = delete;
  DeflateStream& operator=(const DeflateStream&) = delete;

  bool ok() const { return guard_ != nullptr; }
  z_stream* get() { return &stream_; }

 private:
  struct Ender {
    void operator()(z_stream* s) const { deflateEnd(s); }
  };
  z_stream stream_{};
  std::unique_ptr<z_stream, Ender> guard_;
};

class InflateStream {
 public:
  InflateStream() {
    if (inflateInit(&stream_) == Z_OK) guard_.reset(&stream_);
  }
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;

  bool ok() const { return guard_ != nullptr; }
  z_stream* get() { return &stream_; }

 private:
  struct Ender {
    void operator()(z_stream* s) const { inflateEnd(s); }
  };
  z_stream stream_{};
  std::unique_ptr<z_stream, Ender> guard_;
};

}  // namespace orlix
