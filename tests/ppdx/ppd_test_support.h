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

// The error codes of a model, in the order recorded. Without `all`, the
// reports of an empty model (no pages, groups or controls) are left out, so
// that tests of the parse loop can use tiny PPDs.
inline std::vector<int> ErrorCodes(KAVPPD& ppd, bool all = false) {
  std::vector<int> codes;
  for (PPDXErrorObj* e = FirstError(ppd.GetErrors()); e; e = NextError(ppd.GetErrors())) {
    int code = e->Code();
    if (!all && (code == PPDErr_NoPropertyPages || code == PPDErr_NoGroups ||
                 code == PPDErr_NoControls))
      continue;
    codes.push_back(code);
  }
  return codes;
}

}  // namespace orlix::testing
