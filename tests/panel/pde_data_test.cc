// PDEData: which controls reach the quick-access panel, the tree built from
// them, the remembered address, the host's tray, the settings kept in the
// print settings and the administrator's hide and lock lists.
#include "panel/pde_data.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "panel/ppd_copy.h"
#include "panel_fixture.h"
#include "support/other_user.h"
#include "util/user_notice.h"
#include "ppdx/ppd_objects/ppdx_control.h"

namespace orlix::testing {
namespace {

TEST(PDEDataKeywords, Classification) {
  struct Case {
    const char* keyword;
    bool bidi, expert, special;
  };
  const Case cases[] = {
      {"Bidi", false, false, false},          {"*TrayBidi", true, false, false},
      {"*VXSimulation", false, true, true},   {"*VXSimulationX", false, false, true},
      {"*VXPaperSim", false, true, false},    {"*VXDuplex", false, false, false},
      {"*VXGrayOverride", false, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PDEData::isBidiKeyword(c.keyword), c.bidi) << c.keyword;
    EXPECT_EQ(PDEData::isExpertChromataControl(c.keyword), c.expert) << c.keyword;
    EXPECT_EQ(PDEData::isSpecialChromataControl(c.keyword), c.special) << c.keyword;
  }
  EXPECT_FALSE(PDEData::isBidiKeyword(nullptr));
}

TEST_F(PanelTest, QuickAccessTreeOfTheSample) {
  ASSERT_NE(Open(), nullptr);
  PDEData& data = *panel_->GetPDEDataPtr();
  // Installable options, page size and accounting controls stay off the panel.
  for (const char* keyword : {"*VXFinisher", "*PageSize", "*VXDisplayJobTracking"})
    EXPECT_FALSE(data.IsValidBasicPanelControl(Control(keyword))) << keyword;
  EXPECT_TRUE(data.IsValidBasicPanelControl(Control("*VXDuplex")));
  EXPECT_TRUE(data.IsValidBasicPanelControl(Control("*VXColorMode")));  // no *VXCurveAdjust in the sample
  EXPECT_FALSE(data.IsValidBasicPanelControl(nullptr));

  const PPDTree& tree = panel_->GetUI_PanelPtr()->Tree();
  std::vector<std::string> shortcuts;
  for (const auto& s : tree.shortcuts) shortcuts.push_back(s.keyword);
  EXPECT_EQ(shortcuts,
            (std::vector<std::string>{"*InputSlot", "*VXDuplex", "*VX_PAPER_ORIENTATION", "*VXColorMode", "*Notes1"}));
  for (const auto& g : tree.groups) {
    EXPECT_FALSE(g.controls.empty()) << g.keyword;
    EXPECT_NE(g.keyword, "VXPPInstallableOptions");
  }
  // The position of a shortcut: 100 x (group index + 1) + its index in the
  // group, counted before the empty groups were removed.
  std::set<int> positions;
  for (const auto& s : tree.shortcuts) {
    EXPECT_GE(s.position, 100) << s.keyword;
    EXPECT_TRUE(positions.insert(s.position).second) << s.keyword;
    for (const auto& g : tree.groups)
      for (std::size_t i = 0; i < g.controls.size(); ++i)
        if (g.controls[i].keyword == s.keyword) {
          EXPECT_EQ(static_cast<std::size_t>(s.position % 100), i) << s.keyword;
        }
  }
}

TEST_F(PanelTest, FirstLaunchTakesTheDeviceURIHost) {
  ASSERT_NE(Open(), nullptr);
  PDEData& data = *panel_->GetPDEDataPtr();
  bool bidi = true;
  EXPECT_EQ(data.GetTandemPrinterAddress(&bidi), "10.1.2.3");
  EXPECT_FALSE(bidi);
  // The construction stored it, so the next read is not a first launch.
  EXPECT_FALSE(data.isFirstLaunch());
  EXPECT_TRUE(data.SetTandemPrinterAddress("server.example", true));
  EXPECT_EQ(data.GetTandemPrinterAddress(&bidi), "server.example");
  EXPECT_TRUE(bidi);
  EXPECT_TRUE(data.isBIDIEnabled());
}

TEST_F(PanelTest, PrinterAddressByConnection) {
  struct Case {
    const char* uri;
    const char* address;
  };
  // The address the dialog takes and the server data fetch connects to:
  // the server's IPP port only where it is not the usual 631; the port of a
  // socket or LPD URI is not the server's, so only the host is taken.
  const Case cases[] = {{"ipp://10.1.2.3/queues/orlix", "10.1.2.3"},
                        {"ipp://127.0.0.1:24238/ipp/print", "127.0.0.1:24238"},
                        {"ipp://print.example:631/printers/q", "print.example"},
                        {"ipps://print.example:8443/ipp/print", "print.example:8443"},
                        {"ipps://print.example/ipp/print", "print.example"},
                        {"http://print.example/ipp", "print.example:80"},
                        {"http://print.example:631/printers/q", "print.example"},
                        {"https://print.example/ipp", "print.example:443"},
                        {"ipp://[fe80::1]:8631/ipp/print", "[fe80::1]:8631"},
                        {"ipp://[2001:db8::7]/ipp/print", "[2001:db8::7]"},
                        {"lpd://user@host.example:515/q", "host.example"},
                        {"socket://192.168.4.20:9100", "192.168.4.20"},
                        {"socket://[fe80::1]:9100", "[fe80::1]"},
                        {"socket://printer-7", "printer-7"},
                        {"ipp://bad_host/ipp/print", ""},
                        {"usb://Orlix/X7500?serial=1", ""},
                        {"file:///dev/null", ""},
                        {"mdns://Office._ipp._tcp.local./", ""},
                        {"dnssd://Office._ipp._tcp.local./", ""},
                        {"pap://zone/printer", ""}};
  ASSERT_NE(Open(), nullptr);
  for (const Case& c : cases) {
    host_.printer().SetDeviceURI(c.uri);
    EXPECT_EQ(panel_->GetPDEDataPtr()->GetPrinterAddress(), c.address) << c.uri;
  }
}

TEST_F(PanelTest, TrayFromTheHostByRelease) {
  ASSERT_NE(Open(), nullptr);
  PDEData& data = *panel_->GetPDEDataPtr();
  host_.settings().SetValue("com.apple.print.PrintSettings.PMPrimaryPaperFeed", PlistValue(PlistArray{PlistValue("x")}));
  host_.settings().SetValue("InputSlot", PlistValue("Tray2"));
  host_.SetSystemMinorRelease(5);
  EXPECT_EQ(data.GetPrimayPaperFeedFromOS(), "");  // one element is not enough
  host_.settings().SetValue("com.apple.print.PrintSettings.PMPrimaryPaperFeed",
                            PlistValue(PlistArray{PlistValue("x"), PlistValue("Tray1")}));
  EXPECT_EQ(data.GetPrimayPaperFeedFromOS(), "Tray1");
  host_.SetSystemMinorRelease(6);
  EXPECT_EQ(data.GetPrimayPaperFeedFromOS(), "Tray2");
  host_.settings().SetValue("AP_FIRSTPAGE_InputSlot", PlistValue("Tray3"));
  char small[4];
  data.GetPrimayPaperFeedFromOS(small, sizeof small);
  EXPECT_STREQ(small, "Tra");
}

TEST_F(PanelTest, PrivatePPDCopy) {
  ASSERT_NE(Open(), nullptr);
  const std::string copy = panel_->GetPDEDataPtr()->ppdCopyPath();
  EXPECT_EQ(copy, dir_ + "/kavcopy.ppd");
  EXPECT_EQ(ReadText(copy), ReadText(ppd_path_));
  EXPECT_EQ(std::filesystem::status(copy).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // A link planted at the temporary name is replaced, never written through.
  std::filesystem::remove(copy);
  std::filesystem::create_symlink(dir_ + "/victim", copy);
  EXPECT_TRUE(CopyFileAtomically(ppd_path_, copy));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/victim"));
  EXPECT_FALSE(std::filesystem::is_symlink(copy));
}

// The copy is made only in a folder of this user's own; in any other the
// user is told, nothing is written there and the PPD itself is named.
TEST_F(PanelTest, PrivatePPDCopyRefusesAFolderNotPrivate) {
  const std::string shared = dir_ + "/shared/";
  std::filesystem::create_directory(shared);
  struct Case {
    const char* name;
    std::function<bool()> spoil;  // false: cannot be set up here
    const char* notice;
  } cases[] = {
      {"open to everyone", [&] { return ::chmod(shared.c_str(), 01777) == 0; }, "open to other users"},
      {"another user's", [&] {
         const auto other = testsupport::TestUser("orlixtest-b");
         return ::chmod(shared.c_str(), 0700) == 0 && other && ::chown(shared.c_str(), other->uid, other->gid) == 0;
       }, "belongs to another user"},
  };
  for (const Case& c : cases) {
    if (!c.spoil()) continue;
    host_.SetTemporaryFolder(shared);
    ScopedUserNoticeCapture notices;
    panel_.reset();
    ASSERT_NE(Open(), nullptr) << c.name;
    EXPECT_EQ(panel_->GetPDEDataPtr()->ppdCopyPath(), ppd_path_) << c.name;
    EXPECT_FALSE(std::filesystem::exists(shared + "kavcopy.ppd")) << c.name;
    EXPECT_TRUE(notices.Contains(c.notice)) << c.name;
  }
}

TEST_F(PanelTest, NonPostScriptSettingsRoundTrip) {
  ASSERT_NE(Open(), nullptr);
  PDEData& data = *panel_->GetPDEDataPtr();
  data.mixedMediaList().Add(L"RangeProp1", L"1-3");
  data.mixedMediaList().Add(L"MM_A2", L"");
  data.slipSheetList().Add(L"SlipSheet_Tray", L"Tray 2 \u00e9");
  data.SaveNonPSSettings();
  EXPECT_EQ(*host_.settings().GetValue(".MMKey"), PlistValue(2));
  EXPECT_EQ(*host_.settings().GetValue("MMValue1"), PlistValue(""));
  data.mixedMediaList().Clear();
  data.slipSheetList().Clear();
  data.RestoreNonPSSettings();
  ASSERT_EQ(data.mixedMediaList().count(), 2u);
  EXPECT_EQ(data.mixedMediaList().At(0).value, L"1-3");
  EXPECT_EQ(data.mixedMediaList().At(1).value, L"");
  ASSERT_EQ(data.slipSheetList().count(), 1u);
  EXPECT_EQ(data.slipSheetList().At(0).value, L"Tray 2 \u00e9");

  // A stored count above the list's room is cut; a missing count empties.
  host_.settings().SetValue(".PadCov", PlistValue(40));
  host_.settings().RemoveValue(".MMKey");
  data.RestoreNonPSSettings();
  EXPECT_EQ(data.padCoverList().count(), 16u);
  EXPECT_EQ(data.mixedMediaList().count(), 0u);
}

TEST_F(PanelTest, SelectedWatermarkNeedsStoredWatermarks) {
  ASSERT_NE(Open(), nullptr);
  PDEData& data = *panel_->GetPDEDataPtr();
  host_.settings().SetValue(".SelectedWatermarkKey", PlistValue(2));
  records_->clear();
  data.ResetTandemPrinterList();
  data.RestoreNonPSSettings();
  EXPECT_EQ(data.watermarks().selected(), -1);

  // With three stored watermarks index 2 is taken, and a stored
  // first-page-only 0 turns the flag off.
  data.SetTandemPrinterAddress("10.1.2.3", false);
  data.watermarks().Clear();
  for (const char* d : {"0,0,0,0,0,0,0,1,0,0,0,0,72,Helvetica,A", "0,0,0,0,0,0,0,1,0,0,0,0,72,Helvetica,B",
                        "0,0,0,0,0,0,0,1,0,0,0,0,72,Helvetica,C"})
    data.watermarks().Add(d);
  ASSERT_TRUE(data.SaveWatermarksToPreferences());
  host_.settings().SetValue("WatermarkFirstPageInfo", PlistValue(0));
  data.RestoreNonPSSettings();
  ASSERT_EQ(data.watermarks().selected(), 2);
  EXPECT_FALSE(data.watermarks().Selected()->first_page_only());
}

TEST(DMTLists, HideAndLock) {
  const char* doc =
      "<Category name=\"UI-Modification\">\n<Show>\n"
      "<KAVPPD key=\"VXDuplex\" value=\"False\"/>\n"
      "<KAVPPD key=\"VXStaple\" value=\"True\"/>\n"
      "<KAVPPD key=\"VXPunch\"/> value=\"False\"\n"
      "<KAVPPD key=\"VXColorModeX\" value=\"False\"/>\n"
      "</Show>\n<Lock>\n<KAVPPD key=\"MediaType\" value=\"True\"/>\n</Lock>\n</Category>\n";
  struct Case {
    const char* keyword;
    bool hidden, locked;
  };
  const Case cases[] = {
      {"*VXDuplex", true, false}, {"*VXStaple", false, false}, {"*VXPunch", false, false},
      {"*VXColorMode", false, false},  // only a longer name is listed
      {"*MediaType", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DMTListMarks(doc, c.keyword, "<Show>", "</Show>", "value=\"False\""), c.hidden) << c.keyword;
    EXPECT_EQ(DMTListMarks(doc, c.keyword, "<Lock>", "</Lock>", "value=\"True\""), c.locked) << c.keyword;
  }
  // A show list that ends after the category hides nothing.
  const char* late =
      "<Category name=\"UI-Modification\"><Show><KAVPPD key=\"VXDuplex\" value=\"False\"/></Category></Show>";
  EXPECT_FALSE(DMTListMarks(late, "*VXDuplex", "<Show>", "</Show>", "value=\"False\""));
  EXPECT_FALSE(DMTListMarks(nullptr, "*VXDuplex", "<Show>", "</Show>", "value=\"False\""));
}

}  // namespace
}  // namespace orlix::testing
