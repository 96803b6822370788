/*
 * Computes where shortcut controls go and how labels are cut. Lengths are counted in UTF-8 code
 * points, so multibyte names are never split mid-character. Utf8Offset is the shared walker behind
 * Utf8Length and Utf8Prefix, and FieldLabel and CheckBoxTitle use these to decide the cut and the
 * font.
 */
#include "customize/pane_layout.h"

namespace orlix {

namespace {

// Length in bytes of the UTF-8 sequence that starts with `lead`; 1 for a
// byte that cannot start one.
size_t SequenceLength(unsigned char lead) {
  // Bytes below 0xC0 include stray continuation bytes, which count alone.
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  return 1;
}

// Byte offset of the character after the first `count` characters.
size_t Utf8Offset(std::string_view text, size_t count) {
  size_t offset = 0;
  for (size_t n = 0; n < count && offset < text.size(); ++n) {
    size_t len = SequenceLength(static_cast<unsigned char>(text[offset]));
    // A sequence cut short or with a bad continuation byte counts as one byte.
    bool whole = offset + len <= text.size();
    for (size_t k = 1; whole && k < len; ++k)
      whole = (static_cast<unsigned char>(text[offset + k]) & 0xC0) == 0x80;
    offset += whole ? len : 1;
  }
  return offset;
}

PaneLabel Cut(std::string_view text, size_t keep, bool smallFont, std::string_view fullName) {
  return PaneLabel{Utf8Prefix(text, keep) + "...", std::string(fullName), smallFont};
}

}  // namespace

int PaneDocumentHeight(std::size_t shortcutCount) {
  // Rounds up to whole groups of four: 5 shortcuts give 2 blocks (300), and 0 shortcuts still give
  // one block (150).
  size_t blocks = (shortcutCount + 3) / 4;
  if (blocks == 0) blocks = 1;
  return static_cast<int>(blocks) * kPaneBlockHeight;
}

bool PaneShowsVerticalScroller(std::size_t shortcutCount) {
  return shortcutCount >= static_cast<size_t>(kPaneScrollerFrom);
}

PanePoint PaneControlOrigin(std::size_t position) {
  // Position 3 lands in the right column of the second row: x 250, y 75.
  return PanePoint{static_cast<int>(position % 2) * kPaneColumnWidth,
                   static_cast<int>(position / 2) * kPaneRowHeight};
}

std::size_t Utf8Length(std::string_view text) {
  size_t count = 0;
  // Each step advances over exactly one character, or one stray byte.
  for (size_t offset = 0; offset < text.size(); ++count) offset += Utf8Offset(text.substr(offset), 1);
  return count;
}

std::string Utf8Prefix(std::string_view text, std::size_t count) {
  return std::string(text.substr(0, Utf8Offset(text, count)));
}

PaneLabel FieldLabel(std::string_view displayName, bool japanese) {
  std::string label = std::string(displayName) + ":";
  size_t length = Utf8Length(label);
  if (japanese) {
    // The ":" counts toward the length: a 14-character Japanese name plus ":" reaches 15 and
    // becomes 11 characters plus "...". The tooltip gets the name without ":".
    if (length >= 15) return Cut(label, 11, false, displayName);
  } else if (length >= 28) {
    return Cut(label, 24, false, displayName);
  }
  return PaneLabel{label, "", false};
}

PaneLabel CheckBoxTitle(std::string_view displayName) {
  size_t length = Utf8Length(displayName);
  // A 20-character title shows uncut in small type. A 30-character title becomes its first 21
  // characters plus "...", with the full name as tooltip.
  if (length >= 25) return Cut(displayName, 21, true, displayName);
  return PaneLabel{std::string(displayName), "", length >= 17};
}

}  // namespace orlix
