// The panel tests' fixture: the shared print dialog in memory
// (support/panel_environment.h) with the sample PPD, a scripted view, a
// full-properties window that fails at once, and English as the server
// language.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "host/memory_host.h"
#include "support/panel_environment.h"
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

class PanelTest : public ::testing::Test, protected testsupport::PanelEnvironment {
 protected:
  PanelTest() : PanelEnvironment(ORLIX_SAMPLES_DIR "/orlix-x7500.ppd", "orlix-panel-") {}
  void SetUp() override {
    ASSERT_FALSE(dir_.empty());
    SetJPRunner([](const SDMKeyValueList&, JPSessionFields&, SdmListPtr*) {});  // fails: result "-1"
    SetServerLanguageCodeProvider([] { return std::string("en"); });
  }
  void TearDown() override { panel_.reset(); }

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

  ScriptedPanelView view_;
  std::unique_ptr<OrlixFeaturesPDE> panel_;
  std::vector<std::string> windows_;  // see RecordWindows
};

}  // namespace orlix::testing
