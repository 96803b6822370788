// A text form of everything a parsed option model holds: every item the
// model saves (pages, groups, controls with their choices, values and
// invocation code, shortcuts) and its error list. Two parses that must give
// the same model (the same PPD with other line ends, say) give the same
// text; the first line that differs says what differs.
#pragma once

#include <string>

class KAVPPD;

namespace orlix {

std::string ModelSnapshot(KAVPPD& ppd);

}  // namespace orlix
