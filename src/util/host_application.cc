// Process-wide host application identity.
#include "util/host_application.h"

namespace orlix {
namespace {

std::optional<std::string>& Identifier() {
  // This function-local static starts as nullopt, so the identifier reads as unset until something
  // sets it.
  static std::optional<std::string> identifier;
  return identifier;
}

}  // namespace

void SetHostApplicationIdentifier(std::optional<std::string> identifier) {
  // Replaces any earlier value, and nullopt unsets it.
  Identifier() = std::move(identifier);
}

const std::optional<std::string>& HostApplicationIdentifier() { return Identifier(); }

}  // namespace orlix
