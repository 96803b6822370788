// The process-wide panel link of the JP conversation.
#include "serverdata/jp_panel_link.h"

namespace orlix {
namespace {

JPPanelLink* g_link = nullptr;

}  // namespace

JPPanelLink* SetJPPanelLink(JPPanelLink* link) {
  JPPanelLink* previous = g_link;
  g_link = link;
  return previous;
}

JPPanelLink* CurrentJPPanelLink() { return g_link; }

SharedMemoryList* CurrentSharedMemoryList() { return g_link != nullptr ? g_link->block : nullptr; }

std::string CurrentBidiDataCopy() {
  return g_link != nullptr && g_link->bidiDataCopy ? g_link->bidiDataCopy() : std::string();
}

}  // namespace orlix
