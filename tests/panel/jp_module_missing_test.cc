// Full Properties with no JP module to load: an alert that says so and where
// the module was looked for, then the pane as it was (not the two-way alert,
// not a silent nothing).
#include <gtest/gtest.h>

#include "panel_fixture.h"
#include "serverdata/jp_module_loader.h"
#include "util/log.h"

namespace orlix::testing {
namespace {

class JPModuleMissingTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    SetJPRunner(nullptr);  // the real conversation, through the loader
    SetJPModulePath(dir_ + "/no-module/liborlixjp.so");
  }
  void TearDown() override {
    SetJPModulePath("");
    PanelTest::TearDown();
  }
};

TEST_F(JPModuleMissingTest, AlertNamesWhereItLookedAndThePaneStaysUsable) {
  ASSERT_NE(Open(), nullptr);
  panel_->GetPDEDataPtr()->SetTandemPrinterAddress("", false);
  const std::string duplex = Value("*VXDuplex");
  {
    ScopedLogCapture quiet;
    panel_->launchFullProperties();
  }
  ASSERT_EQ(view_.AlertTitleKeys(), (std::vector<std::string>{"JP_MODULE_MISSING"}));
  const AlertRequest& alert = view_.alerts()[0];
  EXPECT_NE(alert.title.text.find("liborlixjp.so"), std::string::npos) << alert.title.text;
  EXPECT_NE(alert.message.text.find(dir_ + "/no-module/liborlixjp.so"), std::string::npos) << alert.message.text;
  EXPECT_TRUE(view_.ButtonEnabled(PanelButton::kFullProperties));
  EXPECT_TRUE(view_.ButtonEnabled(PanelButton::kDefaults));
  EXPECT_TRUE(view_.quick_access_enabled());
  EXPECT_EQ(Value("*VXDuplex"), duplex);

  // Without a path set, the places searched beside the program are named.
  SetJPModulePath("");
  for (const std::string& place : JPModuleSearchedPlaces())
    EXPECT_NE(place.find("orlixpde/liborlixjp.so"), std::string::npos) << place;
}

}  // namespace
}  // namespace orlix::testing
