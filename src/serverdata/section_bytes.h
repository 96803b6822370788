// The bytes a section read produced, in the block the inflater wrote them
// into.
//
// A std::string would have to be zero-filled before inflate could write into
// it (a section of 1 MiB paid as much for the fill as for a tenth of the
// inflating); this block is allocated without initialising and only its
// first size() bytes, all written by inflate, are ever read.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace orlix {

class SectionBytes {
 public:
  SectionBytes() = default;
  // `block` holds at least `size` bytes, all of them written.
  SectionBytes(std::unique_ptr<char[]> block, std::size_t size) : block_(std::move(block)), size_(size) {}

  const char* data() const { return block_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {block_.get(), size_}; }
  operator std::string_view() const { return view(); }

  friend bool operator==(const SectionBytes& a, std::string_view b) { return a.view() == b; }

 private:
  std::unique_ptr<char[]> block_;
  std::size_t size_ = 0;
};

}  // namespace orlix
