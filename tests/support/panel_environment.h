// The print dialog in memory that the panel tests and the widget tests share:
// the queue's PPD copied into a fresh temporary folder, a memory host whose
// printer uses it, the bundle of the source tree, an address book and data
// store in memory, a configuration folder of its own (XDG_CONFIG_HOME, so
// nothing lands in the real user's), short waits and fresh process-wide
// state; all of it put back when the environment goes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/memory_host.h"
#include "panel/orlix_features_pde.h"
#include "panel/panel_state.h"
#include "panel/pde_bundle.h"
#include "panel/pde_data_store.h"
#include "panel/plist_parser.h"
#include "panel/printer_address_book.h"
#include "panel/ui_panel.h"
#include "ppdx/model_options.h"
#include "ppdx/ppd_stream.h"
#include "support/source_bundle.h"

namespace orlix::testsupport {

class PanelEnvironment {
 public:
  // `ppd` is copied as the queue's PPD into a new folder /tmp/<prefix>XXXXXX.
  PanelEnvironment(const std::string& ppd, const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    ppd_path_ = dir_ + "/orlix.ppd";
    std::filesystem::copy_file(ppd, ppd_path_);
    if (const char* old = getenv("XDG_CONFIG_HOME")) saved_config_home_ = old;
    config_home_ = dir_ + "/config";
    setenv("XDG_CONFIG_HOME", config_home_.c_str(), 1);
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
    SetJPRunner(nullptr);
    host_.SetTemporaryFolder(dir_ + "/");
    host_.SetCacheFolder(dir_ + "/");
    host_.printer().SetName("Orlix");
    host_.printer().SetPPDPath(ppd_path_);
    host_.printer().SetDeviceURI("ipp://10.1.2.3/queues/orlix");
    host_.printer().SetMakeAndModel("Orlix X7500 PS");
  }
  ~PanelEnvironment() {
    SetPrinterAddressBookFactory(nullptr);
    SetPDEDataStore(nullptr);
    SetPDEDataWriter(nullptr);
    SetJPRunner(nullptr);
    SetServerLanguageCodeProvider(nullptr);
    SetAutomationFilePath(kDefaultAutomationFile);
    SetConnectionErrorFolder(kDefaultConnectionErrorFolder);
    ResetPanelState();
    if (saved_config_home_) setenv("XDG_CONFIG_HOME", saved_config_home_->c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  PanelEnvironment(const PanelEnvironment&) = delete;
  PanelEnvironment& operator=(const PanelEnvironment&) = delete;

  std::string dir_;
  std::string ppd_path_;
  std::string config_home_;  // XDG_CONFIG_HOME while the environment lives
  std::optional<std::string> saved_config_home_;
  MemoryHost host_;
  ScopedCurrentHost installed_{host_};
  ScopedPanelWaits waits_{ShortPanelWaits()};
  MemoryPDEDataStore store_;
  std::shared_ptr<AddressRecords> records_;
};

}  // namespace orlix::testsupport
