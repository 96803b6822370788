// Text that users type or a PPD gives, made safe for the two places a job
// carries it: DSC comment lines and PostScript literal strings. Neither may
// start a new line of the job.
#pragma once

#include <string>
#include <string_view>

namespace orlix {

// For a comment line: every line break (CR LF, CR or LF) becomes one blank.
std::string OneLineText(std::string_view text);

// For the inside of a literal string "( )": backslash and both parentheses
// get a backslash, LF and CR become the escapes \n and \r.
std::string PostScriptStringText(std::string_view text);

// For a string whose backslashes and parentheses are already escaped: only
// LF and CR become \n and \r.
std::string LineBreaksEscaped(std::string_view text);

}  // namespace orlix
