// CError: a coded error with a description and a fatal flag.
//
// Base of the parser's error objects; the parser leaves the description
// empty and puts the detail in the derived object's keyword.
#pragma once

#include <cstdint>
#include <utility>

#include "util/cstring.h"

class CError {
 public:
  CError(int16_t code, bool fatal, CString description = CString(""))
      : code_(code), fatal_(fatal), description_(std::move(description)) {}
  virtual ~CError() = default;

  int16_t Code() const { return code_; }
  bool IsFatal() const { return fatal_; }
  void SetFatal(bool fatal) { fatal_ = fatal; }
  const CString& Description() const { return description_; }
  void SetDescription(CString description) { description_ = std::move(description); }

 private:
  int16_t code_;
  bool fatal_;
  CString description_;
};
