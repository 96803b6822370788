// The panel's process-wide state, in one place.
//
// The print dialog runs every panel of the process on one thread, and some
// state outlives a single panel: which panel is current (the JP return path,
// the customization dialogs and the JP callbacks reach the panel through
// it), the panel it displaced, the queue and PPD of the running dialog, the
// popup job-notes answers and the two-way file paths. All of it lives in
// PanelProcessState; nothing else in src/panel keeps globals. The model keeps
// its own process-wide values (display options, UTF-8 version, popup
// job-note flags) in ppdx/model_options.h.
//
// Every wait of the panel (the bidi data file, its marker, the connection
// error file, a busy printer) takes its bounds from PanelWaits(), so tests
// can shorten them with ScopedPanelWaits.
#pragma once

#include <array>
#include <string>

class OrlixFeaturesPDE;

namespace orlix {

class PrintSession;
class Printer;

inline constexpr std::size_t kPopupJobNoteSlots = 5;

// The panel side of the popup job-notes prompt.
struct PopupJobNotesGlobals {
  std::array<std::string, kPopupJobNoteSlots> keywords;     // gPopupJobNotesNote1..5
  std::array<std::string, kPopupJobNoteSlots> lastAnswers;  // gPopupJobNotesSavedNote1..5
  std::string enablePref = "0";   // "0" / "1"
  std::string settingPref = "1";  // "1" prompt each time, "2" do not prompt
  std::string showLastPref = "0";
  bool doneInitializing = false;  // set when the controls were reset to defaults
  bool foundOne = false;          // the model has a popup job note
  bool defaultsButton = false;    // the defaults button is being handled
  bool shouldPrint = true;
  int shownCount = 0;  // notes shown in the running window
  std::string fileName;
};

struct PanelProcessState {
  OrlixFeaturesPDE* current = nullptr;    // sOrlixFeaturesPDE
  OrlixFeaturesPDE* displaced = nullptr;  // sOrlixFeaturesPDEsaved
  bool skipNextTeardown = false;
  std::string sessionQueueName;  // at most 256 bytes
  std::string destinationPPD;    // the queue's PPD path
  Printer* thePMPrinter = nullptr;
  PrintSession* currentPrintSession = nullptr;
  std::string previousIP;  // address used when the full properties last opened
  // Two-way files: the plug-in folder and the per-queue files in it.
  std::string sessionPDEPath;
  std::string bididataFilePath;
  std::string bididataFileOPath;
  std::string bonjourIPFilePath;
  // Polling flags of the JP callbacks.
  bool fromUpdateButtonForToner = false;
  bool fromUpdateButtonForTray = false;
  bool doNotPollForTrayInfoFile = false;
  bool doNotPollForTonerInfoFile = false;
  PopupJobNotesGlobals popup;
};

PanelProcessState& PanelState();
// Back to the state of a fresh process (tests).
void ResetPanelState();

// Bounds of every wait of the panel.
struct PanelWaitBounds {
  int bidiFileIntervalMs = 50;  // the bidi data file: test, then sleep
  int bidiFileTests = 501;      // about 25 s
  int markerIntervalMs = 50;    // while the ".open" marker exists
  int markerTests = 61;
  int openRetryIntervalMs = 50;  // after the file could not be opened
  int openRetries = 41;
  int connectionErrorStepMs = 300;  // the connection-error file
  int connectionErrorLimitMs = 35000;
  // While the timeout-override file exists: a longer wait, still bounded
  // (the user can also cancel it).
  int connectionErrorOverrideLimitMs = 300000;
  int busyIntervalMs = 100;  // a processing printer without a state message
  int busyPolls = 180;
};

PanelWaitBounds& PanelWaits();

// RAII: replaces the wait bounds for its lifetime.
class ScopedPanelWaits {
 public:
  explicit ScopedPanelWaits(const PanelWaitBounds& bounds) : saved_(PanelWaits()) { PanelWaits() = bounds; }
  ~ScopedPanelWaits() { PanelWaits() = saved_; }
  ScopedPanelWaits(const ScopedPanelWaits&) = delete;
  ScopedPanelWaits& operator=(const ScopedPanelWaits&) = delete;

 private:
  PanelWaitBounds saved_;
};

// Bounds that make every wait end within a few milliseconds.
PanelWaitBounds ShortPanelWaits();

// Sleeps the calling thread.
void PanelSleepMs(int ms);

}  // namespace orlix
