// Placeholder until the option model's parser is on this branch.
#include "parse_engine.h"

namespace orlix::corpus {

ParseOutcome ParseWithOrlix(const std::string& path) { return ParseWithLibcups(path); }

}  // namespace orlix::corpus
