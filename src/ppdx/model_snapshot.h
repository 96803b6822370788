// A text form of everything a parsed option model holds: header values,
// pages, groups, controls (choices, values, invocation code and feature
// code), shortcuts and the error list. Two parses that must give
// the same model (the same PPD with other line ends, say) give the same
// text; the first line that differs says what differs.
#pragma once

#include <string>

class KAVPPD;

namespace orlix {

std::string ModelSnapshot(KAVPPD& ppd);

}  // namespace orlix
