/*
 * Keeps the panel's process-wide state and wait bounds in function-local statics, each built on
 * first use and then shared by every caller. ResetPanelState overwrites the state with a fresh
 * value, and ShortPanelWaits builds bounds meant for ScopedPanelWaits.
 */
#include "panel/panel_state.h"

#include <chrono>
#include <thread>

namespace orlix {

PanelProcessState& PanelState() {
  static PanelProcessState state;
  return state;
}

void ResetPanelState() { PanelState() = PanelProcessState(); }

PanelWaitBounds& PanelWaits() {
  static PanelWaitBounds bounds;
  return bounds;
}

PanelWaitBounds ShortPanelWaits() {
  PanelWaitBounds b;
  b.bidiFileIntervalMs = 1;
  b.bidiFileTests = 3;
  b.markerIntervalMs = 1;
  b.markerTests = 3;
  b.openRetryIntervalMs = 1;
  b.openRetries = 2;
  b.connectionErrorStepMs = 1;
  b.connectionErrorLimitMs = 3;
  b.connectionErrorOverrideLimitMs = 6;
  b.busyIntervalMs = 1;
  b.busyPolls = 3;
  return b;
}

void PanelSleepMs(int ms) {
  // Zero or negative durations return at once without sleeping.
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace orlix
