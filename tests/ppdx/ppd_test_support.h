// Shared set-up for the PPD reader tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_stream.h"

namespace orlix::testing {

// Clears the process-wide reader state that one parse leaves for the next
// (the end-of-document marker, the display options) around each test.
class PPDTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PPDStream::ClearEndOfDocument();
    KAVPPD::Options(0);
  }
  void TearDown() override { PPDStream::ClearEndOfDocument(); }
};

// A minimal valid header followed by `body`.
inline std::string WithHeader(const std::string& body) {
  return "*PPD-Adobe: \"4.3\"\n" + body;
}

// The error codes of a model, in the order recorded.
inline std::vector<int> ErrorCodes(KAVPPD& ppd) {
  std::vector<int> codes;
  for (PPDXErrorObj* e = FirstError(ppd.GetErrors()); e; e = NextError(ppd.GetErrors())) {
    codes.push_back(e->Code());
  }
  return codes;
}

}  // namespace orlix::testing
