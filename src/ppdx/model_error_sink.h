// Where the option tree reports the errors it finds while it is built.
#pragma once

#include <cstdint>

namespace orlix {
class ModelErrorSink {
 public:
  virtual ~ModelErrorSink() = default;
  virtual void AddModelError(int16_t code, const char* keyword, bool fatal) = 0;
};
}  // namespace orlix
