// The per-user record of the popup job-notes window, applied after a parse.
#include <gtest/gtest.h>

#include <string>

#include "ppd_test_support.h"
#include "ppdx/model_options.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "ppdx/popup_job_note_prefs.h"
#include "util/log.h"

namespace {

// Returns the same record and status on every read and keeps the name it was asked for, so a test
// can check which record the parse looks up.
class FakeStore : public orlix::PDEDataStore {
 public:
  FakeStore(int status, std::string record) : status_(status), record_(std::move(record)) {}
  int VXPDEDataRead(const char* name, std::string* data) override {
    asked = name;
    *data = record_;
    return status_;
  }
  std::string asked;

 private:
  int status_;
  std::string record_;
};

class PopupJobNotePrefsTest : public orlix::testing::PPDTest {
 protected:
  void SetUp() override {
    PPDTest::SetUp();
    // The popup note state is process-wide, so each test starts from a fresh one and leaves a
    // fresh one behind.
    orlix::PopupJobNotes() = orlix::PopupJobNoteState();
  }
  void TearDown() override {
    // The store is a local of the test, so its registration is dropped before it goes out of
    // scope.
    orlix::SetPDEDataStore(nullptr);
    orlix::PopupJobNotes() = orlix::PopupJobNoteState();
    PPDTest::TearDown();
  }
  std::unique_ptr<KAVPPD> ParseSample() {
    return std::make_unique<KAVPPD>(std::string(ORLIX_SAMPLES_DIR "/orlix-x7500.ppd"), 3, nullptr);
  }
};

TEST_F(PopupJobNotePrefsTest, RecordSetsAccountingControlsAndNotes) {
  // The record opens with three digits, logged as Enable/Setting/ShowLast, then alternates keyword
  // and value lines; here 1, 1 and 0 turn job tracking on, set the account popup to 1 and leave
  // show-last off.
  FakeStore store(0, "110*VXAcctUser\nmaria\n*VXOther\nx\n*VXAcctID\n123456\n");
  orlix::SetPDEDataStore(&store);
  orlix::ScopedLogCapture log;
  auto ppd = ParseSample();
  EXPECT_EQ(store.asked, "PopupJnData");
  PPDXControls* controls = ppd->GetControls();
  EXPECT_TRUE(controls->FindBoolean("*VXDisplayJobTracking", true)->IsTrue());
  EXPECT_TRUE(controls->FindBoolean("*VXDisplayJobTracking", true)->DefaultState());
  EXPECT_EQ(controls->FindPopup("*VXAccountSetting", true)->GetValue(), 1);
  EXPECT_FALSE(controls->FindBoolean("*VXAccountShowLast", true)->IsTrue());
  EXPECT_STREQ(controls->FindJobNote("*VXAcctUser", true)->GetNotes(), "maria");
  EXPECT_STREQ(controls->FindJobNote("*VXAcctID", true)->GetDefaultNotes(), "123456");
  EXPECT_STREQ(controls->FindJobNote("*Notes1", true)->GetNotes(), nullptr);  // not a popup note
  EXPECT_TRUE(log.sink().Contains("Enable/Setting/ShowLast '110'"));
  EXPECT_TRUE(log.sink().Contains("KAVPPD::ReadPUJNPrefs 1 '*VXAcctUser'"));
  EXPECT_TRUE(log.sink().Contains("At least one PUJN found !!!!!!!!"));
}

// An empty record, a failed read and a first digit of 0 each leave tracking off and the notes
// unset, and each logs its own reason.
TEST_F(PopupJobNotePrefsTest, MissingDisabledOrFailedRecords) {
  struct Case {
    int status;
    const char* record;
    const char* logged;
  } cases[] = {
      {0, "", "There are no preferences in the accounting popup file."},
      {-43, "110", "KAVPPD::ReadPUJNPrefs: VXPDEDataRead anErr -43"},
      {0, "011*VXAcctUser\nmaria\n", "The accounting popup feature is disabled."},
  };
  for (const Case& c : cases) {
    FakeStore store(c.status, c.record);
    orlix::SetPDEDataStore(&store);
    orlix::ScopedLogCapture log;
    // A parse in an earlier pass of the loop may leave the end-of-document flag set, and SetUp
    // clears it only once per test.
    PPDStream::ClearEndOfDocument();
    auto ppd = ParseSample();
    EXPECT_TRUE(log.sink().Contains(c.logged)) << c.logged;
    EXPECT_FALSE(ppd->GetControls()->FindBoolean("*VXDisplayJobTracking", true)->IsTrue());
    EXPECT_EQ(ppd->GetControls()->FindJobNote("*VXAcctUser", true)->GetNotes(), nullptr);
  }
}

// TearDown removed any store, so without one the parse logs the same message as for an empty
// record.
TEST_F(PopupJobNotePrefsTest, WithoutStoreThereIsNoRecord) {
  orlix::ScopedLogCapture log;
  auto ppd = ParseSample();
  EXPECT_TRUE(log.sink().Contains("There are no preferences in the accounting popup file."));
}

}  // namespace
