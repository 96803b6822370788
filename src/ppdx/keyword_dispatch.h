// The parser's keyword dispatch: which main keywords are skipped and which
// handler of KAVPPD reads each dispatched keyword.
#pragma once

#include <memory>
#include <string_view>

#include "ppdx/ppdx_errors.h"

class KAVPPD;
class PPDStream;

namespace orlix {

// One dispatched line as a handler sees it.
struct KeywordLine {
  PPDStream& stream;         // the line, positioned after the main keyword's delimiter
  std::string_view keyword;  // the main keyword, stripped ("*%KAVPropPage")
  const char* raw;           // the whole line as read from the file
};

// Reads the rest of the line (and, through the model's published file
// stream, following lines where its grammar says so). Returns the error the
// line raised, or null.
using KeywordHandler = std::unique_ptr<PPDXErrorObj> (*)(KAVPPD& ppd, KeywordLine& line);

struct KeywordRoute {
  std::string_view keyword;  // compared exactly
  KeywordHandler handler;    // null: known keyword whose reader does not exist yet; ignored
};

// True when the main keyword names a server-data entry that is not parsed
// (the queue writes these into its PPD; they are read elsewhere).
bool IsSkippedKeyword(std::string_view keyword);

// The route for a main keyword, or null when none is listed.
const KeywordRoute* FindKeywordRoute(std::string_view keyword);

}  // namespace orlix
