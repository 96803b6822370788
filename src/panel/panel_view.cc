/*
 * Maps a count of popup job notes to the window layout that holds that many rows, one case per
 * count.
 */
#include "panel/panel_view.h"

namespace orlix {

PanelWindow PopupJobNotesWindow(int count) {
  switch (count) {
    case 1: return PanelWindow::kPopupJobNotes1;
    case 2: return PanelWindow::kPopupJobNotes2;
    case 3: return PanelWindow::kPopupJobNotes3;
    case 4: return PanelWindow::kPopupJobNotes4;
    default: return PanelWindow::kPopupJobNotes5;
  }
}

}  // namespace orlix
