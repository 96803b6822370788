// A print dialog in memory for the panel tests: the sample PPD in a
// temporary folder, a memory host whose printer uses it, the bundle of the
// source tree, short waits and fresh process-wide state.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "panel/host/memory_host.h"
#include "panel/orlix_features_pde.h"
#include "panel/panel_state.h"
#include "panel/pde_bundle.h"
#include "panel/pde_data.h"
#include "panel/pde_data_store.h"
#include "panel/plist_parser.h"
#include "panel/printer_address_book.h"
#include "panel/scripted_panel_view.h"
#include "panel/ui_panel.h"
#include "ppdx/kav_ppd.h"
#include "ppdx/model_options.h"
#include "ppdx/ppd_objects/ppdx_controls.h"
#include "ppdx/ppd_stream.h"

namespace orlix::testing {

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orlix-panel-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ppd_path_ = dir_ + "/orlix.ppd";
    WriteText(ppd_path_, ReadText(ORLIX_SAMPLES_DIR "/orlix-x7500.ppd"));
    ResetPanelState();
    PopupJobNotes() = PopupJobNoteState();
    PPDStream::ClearEndOfDocument();
    SetPDEBundlePath(SourceBundlePath());
    records_ = std::make_shared<AddressRecords>();
    SetPrinterAddressBookFactory([this] { return std::make_unique<MemoryPrinterAddressBook>(records_); });
    SetPDEDataStore(&store_);
    SetPDEDataWriter(&store_);
    SetAutomationFilePath(dir_ + "/PresetsFile.xml");
    SetConnectionErrorFolder(dir_ + "/");
    SetJPRunner([](const SDMKeyValueList&, JPSessionFields&, SdmListPtr*) {});  // fails: result "-1"
    SetServerLanguageCodeProvider([] { return std::string("en"); });
    host_.SetTemporaryFolder(dir_ + "/");
    host_.SetCacheFolder(dir_ + "/");
    host_.printer().SetName("Orlix");
    host_.printer().SetPPDPath(ppd_path_);
    host_.printer().SetDeviceURI("ipp://10.1.2.3/queues/orlix");
    host_.printer().SetMakeAndModel("Orlix X7500 PS");
  }
  void TearDown() override {
    panel_.reset();
    SetPrinterAddressBookFactory(nullptr);
    SetPDEDataStore(nullptr);
    SetPDEDataWriter(nullptr);
    SetJPRunner(nullptr);
    SetServerLanguageCodeProvider(nullptr);
    SetAutomationFilePath(kDefaultAutomationFile);
    SetConnectionErrorFolder("");
    ResetPanelState();
    std::filesystem::remove_all(dir_);
  }

  // Names the test folder as the plug-in's folder in the PPD, where the
  // two-way files are looked for.
  void PluginFolderIsTestFolder() {
    std::string text = ReadText(ppd_path_);
    std::size_t at = text.find("*PCFileName:");
    text.insert(at, "*APDialogExtension: \"" + dir_ + "/OrlixFeatures.plugin\"\n");
    WriteText(ppd_path_, text);
  }

  // Stands in for the queue's command processor answering the request for
  // the print server's data: writes `bididata` as the queue's bidi data
  // file or, when it is empty, the connection-error file.
  void AnswerServerDataRequests(const std::string& bididata) {
    host_.printer().SetCommandHandler([this, bididata](const SentCommand& command) {
      if (command.job_title != "Command_UpdateCommands") return;
      if (bididata.empty())
        WriteText(dir_ + "/ConnectionErrorInfoFile" + PanelState().sessionQueueName + ".txt", "cannot connect\n");
      else
        WriteText(PanelState().bididataFilePath, bididata);
    });
  }

  // Two-way on with `address`, remembered and in the panel's address field.
  void TwoWayOn(const std::string& address) {
    panel_->GetPDEDataPtr()->SetTandemPrinterAddress(address, true);
    view_.SetFieldText(PanelField::kPrinterAddress, address);
  }

  // Every full-properties window opened from now on is cancelled at once
  // and leaves its bidi field in windows_.
  void RecordWindows() {
    windows_.clear();
    SetJPRunner([this](const SDMKeyValueList&, JPSessionFields& fields, SdmListPtr*) {
      windows_.push_back(fields.bidi);
      fields.result = "1";
    });
  }

  // A new panel for the host (the host keeps the previous one alive).
  OrlixFeaturesPDE* Open() {
    panel_ = OrlixFeaturesPDE::initWithCallback(&host_, &view_);
    return panel_.get();
  }
  PPDXControl* Control(const char* keyword) {
    return panel_->getPPDPtr()->GetControls()->Find(keyword, nullptr, true);
  }
  std::string Value(const char* keyword) {
    PPDXControl* c = Control(keyword);
    return c ? c->CopyCurrentControlValueString().value_or("") : "<none>";
  }
  std::vector<std::string> CommandTitles() const {
    std::vector<std::string> titles;
    for (const auto& c : host_.SentCommands()) titles.push_back(c.job_title);
    return titles;
  }

  std::string dir_;
  std::string ppd_path_;
  MemoryHost host_;
  ScopedCurrentHost installed_{host_};
  ScopedPanelWaits waits_{ShortPanelWaits()};
  ScriptedPanelView view_;
  MemoryPDEDataStore store_;
  std::shared_ptr<AddressRecords> records_;
  std::unique_ptr<OrlixFeaturesPDE> panel_;
  std::vector<std::string> windows_;  // see RecordWindows
};

}  // namespace orlix::testing
