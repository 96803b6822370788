// The small queue of tests/fixtures/customize, parsed, with the quick-access
// list the panel would build from it.
#pragma once


#include <memory>
#include <string>

#include "customize/quick_access_list.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_stream.h"

namespace orlix::testing {

// ORLIX_FIXTURES_DIR is a macro this header does not define, so the build has to supply it.
inline std::string CustomizeFixture(const std::string& name) {
  return std::string(ORLIX_FIXTURES_DIR) + "/customize/" + name;
}

inline std::unique_ptr<KAVPPD> ParseQuickAccessPPD() {
  // The stream's end-of-document state is cleared before and after the parse, so this parse
  // neither picks up state from the one before it nor leaves state for the next one.
  PPDStream::ClearEndOfDocument();
  auto model = std::make_unique<KAVPPD>(CustomizeFixture("quick_access.ppd"), 3, nullptr);
  PPDStream::ClearEndOfDocument();
  return model;
}

// Brace-initialises QuickAccessEntry as name first, then keyword.
inline QuickAccessEntry Entry(const char* name, const char* keyword) { return {name, keyword}; }

// Groups and controls as the panel lists them for this queue.
inline QuickAccessList QuickAccessTree() {
  QuickAccessList tree;
  tree.groups = {
      {"Paper Handling", "Paper",
       {Entry("Page Size", "*PageSize"), Entry("Paper Type", "*MediaType"),
        Entry("Print on Both Sides", "*VXDuplex")}},
      {"Finishing and Notes", "Finish",
       {Entry("Staple", "*VXStaple"),
        Entry("Offset Stacking for Long Jobs", "*VXOffsetStackingForLongJobs"),
        Entry("Collate Copies", "*VXCollate"), Entry("Notes 1", "*Notes1"),
        Entry("Account Number", "*VXAcctID")}},
  };
  // Four shortcuts taken from both groups, in their own order. Tests rely on this order for the
  // tags (0 to 3) and for the editor's rows.
  tree.shortcuts = {Entry("Paper Type", "*MediaType"), Entry("Print on Both Sides", "*VXDuplex"),
                    Entry("Offset Stacking for Long Jobs", "*VXOffsetStackingForLongJobs"),
                    Entry("Account Number", "*VXAcctID")};
  return tree;
}

}  // namespace orlix::testing
