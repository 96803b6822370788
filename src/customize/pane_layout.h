// Geometry and label rules of the quick-access pane: where each shortcut
// control goes, how tall the scrolled document is, when a scroller shows and
// how long labels are cut.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orlix {

inline constexpr int kPaneDocumentWidth = 500;
inline constexpr int kPaneBlockHeight = 150;  // per started group of four shortcuts
inline constexpr int kPaneRowHeight = 75;
inline constexpr int kPaneColumnWidth = 250;
inline constexpr int kPaneLineScroll = 75;
inline constexpr int kPaneScrollerFrom = 5;  // shortcuts from which a vertical scroller shows
inline constexpr int kPaneSmallFontPoints = 10;

// Height of the scrolled document for `shortcutCount` shortcuts: 150 for
// every started group of four, at least 150.
int PaneDocumentHeight(std::size_t shortcutCount);
// Whether the pane shows a vertical scroller (never a horizontal one).
bool PaneShowsVerticalScroller(std::size_t shortcutCount);

// Top-left corner of the `position`-th drawn control: two columns, a new
// row 75 points lower for every second control.
struct PanePoint {
  int x = 0;
  int y = 0;
};
PanePoint PaneControlOrigin(std::size_t position);

// A label as the pane shows it.
struct PaneLabel {
  std::string text;
  std::string toolTip;     // the full name when the text was cut, else empty
  bool smallFont = false;  // 10-point type
};

// Label of a job note or popup: display name + ":", cut to 11 characters +
// "..." from 15 characters in Japanese models, else to 24 + "..." from 28.
PaneLabel FieldLabel(std::string_view displayName, bool japanese);
// Title of a check box: 17 to 24 characters in 10-point type; 25 or more cut
// to 21 + "..." in 10-point type.
PaneLabel CheckBoxTitle(std::string_view displayName);

// Number of characters (code points) of UTF-8 text, and its first `count`
// characters; bytes that are not UTF-8 count one each.
std::size_t Utf8Length(std::string_view text);
std::string Utf8Prefix(std::string_view text, std::size_t count);

}  // namespace orlix
