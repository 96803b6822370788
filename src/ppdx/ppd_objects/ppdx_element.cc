/*
 * Stores an element's keyword, display name, visibility and parent, and decides from the display
 * options whether it is shown and whether two elements are equal by keyword.
 */
#include "ppdx/ppd_objects/ppdx_element.h"

#include <cstring>

PPDXElement::PPDXElement(const char* keyword, std::string displayName, bool visible)
    : keyword_(keyword ? keyword : ""), displayName_(std::move(displayName)), visible_(visible) {}

PPDXElement::~PPDXElement() = default;

// Option 0 needs a parent and visibility, 1 visibility, 2 a parent, 3 nothing; other values hide
// everything.
bool PPDXElement::OkayToDisplay(int options) const {
  switch (options) {
    case 0: return parent_ && visible_;
    case 1: return visible_;
    case 2: return parent_ != nullptr;
    case 3: return true;
    default: return false;
  }
}

void PPDXElement::SetParentKeyword(const char* keyword) {
  if (keyword)
    parentKeyword_ = std::make_unique<std::string>(keyword);
  else
    parentKeyword_.reset();
}

// Two elements without keywords are never equal, not even an element to itself.
bool PPDXElement::Equals(const PPDXElement& other) const {
  return !keyword_.empty() && !other.keyword_.empty() && keyword_ == other.keyword_;
}

bool PPDXElement::Equals(const char* keyword) const {
  return keyword && !keyword_.empty() && keyword_ == keyword;
}
