// The settings list exchanged with the full job properties: what is sent,
// how the returned list lands in the model, and the round trip through a
// stand-in conversation.
#include <gtest/gtest.h>

#include <filesystem>

#include "panel/bonjour_module_controller.h"
#include "panel/jp_session.h"
#include "panel/pde_data.h"
#include "panel/string_tables.h"
#include "panel/ui_panel.h"
#include "panel_fixture.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "serverdata/jp_panel_link.h"
#include "serverdata/shared_memory_list.h"
#include "serverdata/wide_text.h"

namespace orlix::testing {
namespace {

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

Pairs ToPairs(const SDMKeyValueList& list) {
  Pairs out;
  for (std::uint64_t i = 0; i < list.count; ++i)
    out.emplace_back(list.items[i].key ? list.items[i].key : L"", list.items[i].value ? list.items[i].value : L"");
  return out;
}

SdmListPtr MakeList(const Pairs& pairs) {
  SDMAllocHandle heap = HeapSdmAllocator();
  SdmListPtr list(static_cast<SDMKeyValueList*>(SdmAllocate(heap, sizeof(SDMKeyValueList))), SdmListDeleter(heap));
  list->items = static_cast<SDMKeyValue*>(SdmAllocate(heap, pairs.size() * sizeof(SDMKeyValue) + 1));
  for (const auto& [k, v] : pairs) {
    SDMKeyValue& item = list->items[list->count++];
    AllocAndAssignValue(heap, &item.key, k.c_str());
    AllocAndAssignValue(heap, &item.value, v.c_str());
  }
  return list;
}

std::wstring Find(const Pairs& pairs, const std::wstring& key) {
  for (const auto& [k, v] : pairs)
    if (k == key) return v;
  return L"<missing>";
}

TEST_F(PanelTest, DefaultSettingsCarryControlsAndFixedKeys) {
  ASSERT_NE(Open(), nullptr);
  Control("*VXDuplex")->SetCurrentControlWithCFString("DuplexTumble");
  host_.settings().SetCopies(3);
  SdmListPtr list = panel_->GetUI_PanelPtr()->GetDefaultSettings();
  ASSERT_TRUE(list);
  Pairs pairs = ToPairs(*list);
  EXPECT_EQ(Find(pairs, L"VXDuplex"), L"DuplexTumble");  // keywords without "*"
  EXPECT_EQ(Find(pairs, L"*VX_WATERMARK"), L"0");
  EXPECT_EQ(Find(pairs, L"*VX_WATERMARK_FIRSTPAGEONLY"), L"False");
  EXPECT_EQ(Find(pairs, L"VXPCMID"), L"-1");  // slot keys are kept without "*"
  EXPECT_EQ(Find(pairs, L"*VX_COPIES"), L"3");
  EXPECT_EQ(Find(pairs, L"num copies"), L"3");
  EXPECT_EQ(Find(pairs, L"*VXOrientation"), L"Portrait");
  // Installed options are sent and listed by their index.
  EXPECT_NE(Find(pairs, L"VXFinisher"), L"<missing>");
  EXPECT_FALSE(panel_->GetUI_PanelPtr()->fields().installedOptions.empty());
}

TEST_F(PanelTest, ReturnedSettingsLandInTheModel) {
  ASSERT_NE(Open(), nullptr);
  UI_Panel& ui = *panel_->GetUI_PanelPtr();
  PDEData& data = *panel_->GetPDEDataPtr();
  ui.GetWatermarks(ui.fields());
  ASSERT_EQ(data.watermarks().count(), 5u);  // the bundle's five
  for (int i = 0; i < 20; ++i) data.watermarks().Add("0,0,0,0,0,0,0,0,0,0,0,0,72,Helvetica,X");

  struct Case {
    const wchar_t* value;
    int selected;
  };
  for (const Case& c : {Case{L"0", -1}, Case{L"3", 2}, Case{L"20", 19}, Case{L"25", 19}}) {
    SdmListPtr list = MakeList({{L"VX_WATERMARK", c.value}});
    ui.SetUpdatedSettings(list.get());
    EXPECT_EQ(data.watermarks().selected(), c.selected) << c.value;
  }

  SdmListPtr list = MakeList({{L"VXDuplex", L"DuplexTumble"},
                              {L"VXPCName", L"Glossy"},
                              {L"VXPCMID", L"17"},
                              {L"RangeProp1", L"1-4"},
                              {L"PadCover0", L"x"},
                              {L"VX_COPIES", L"4"},
                              {L"NoSuchKey", L"ignored"}});
  ui.SetUpdatedSettings(list.get());
  EXPECT_EQ(Value("*VXDuplex"), "DuplexTumble");
  EXPECT_EQ(data.paperCatalog()[0].key, L"VXPCName");
  EXPECT_EQ(data.paperCatalog()[0].value, L"Glossy");
  EXPECT_EQ(data.paperCatalog()[1].key, L"VXPCMID");
  EXPECT_EQ(*host_.settings().GetValue("*VXPCName"), PlistValue("Glossy"));
  ASSERT_EQ(data.mixedMediaList().count(), 1u);
  EXPECT_EQ(data.mixedMediaList().At(0).key, L"RangeProp1");
  EXPECT_EQ(data.padCoverList().count(), 1u);
  EXPECT_EQ(data.copies(), 4);

  // The save after it stores the catalog name under "*VXPCName".
  host_.settings().RemoveValue("*VXPCName");
  panel_->saveValuesAndReturnError();
  EXPECT_EQ(*host_.settings().GetValue("*VXPCName"), PlistValue("Glossy"));
}

TEST_F(PanelTest, HostLetterPaperIsNotCustom) {
  PlistDictionary paper;
  paper.Set("com.apple.print.PaperInfo.ppd.PMPaperName", PlistValue("US Letter"));
  host_.settings().SetValue("com.apple.print.subTicket.paper_info_ticket", PlistValue(paper));
  ASSERT_NE(Open(), nullptr);
  EXPECT_FALSE(panel_->GetUI_PanelPtr()->GetOSPageSize());
  EXPECT_EQ(Value("*PageSize"), "Letter");

  paper.Set("com.apple.print.PaperInfo.ppd.PMPaperName", PlistValue("Poster"));
  paper.Set("com.apple.print.PaperInfo.PMUnadjustedPaperRect",
            PlistValue(PlistArray{PlistValue(-10.0), PlistValue(-20.0), PlistValue(700.0), PlistValue(500.0)}));
  host_.settings().SetValue("com.apple.print.subTicket.paper_info_ticket", PlistValue(paper));
  EXPECT_TRUE(panel_->GetUI_PanelPtr()->GetOSPageSize());
  EXPECT_EQ(panel_->GetUI_PanelPtr()->customPageSizeText(), "520.000000 710.000000");
  SdmListPtr list = panel_->GetUI_PanelPtr()->GetDefaultSettings();
  Pairs pairs = ToPairs(*list);
  EXPECT_EQ(Find(pairs, L"PageSize"), L"Custom");
  EXPECT_EQ(Find(pairs, L"CustomPageSize"), L"520.000000 710.000000");
}

// The full properties through a stand-in conversation.
TEST_F(PanelTest, FullPropertiesRoundTrip) {
  ASSERT_NE(Open(), nullptr);
  PanelState().sessionPDEPath = dir_ + "/";
  PanelState().sessionQueueName = "orlix";
  WriteText(dir_ + "/orlix.bididata", "VXTrayInfo0000: abc\r\nVXTrayInfo0001: def\n");
  int runs = 0;
  std::wstring sentDuplex;
  SetJPRunner([&](const SDMKeyValueList& settings, JPSessionFields& fields, SdmListPtr* returned) {
    ++runs;
    sentDuplex = Find(ToPairs(settings), L"VXDuplex");
    EXPECT_FALSE(view_.ButtonEnabled(PanelButton::kFullProperties));  // greyed while the window is open
    fields.result = "0";
    *returned = MakeList({{L"VXDuplex", L"DuplexTumble"}, {L"VX_WATERMARK", L"2"}});
  });
  // The model's plug-in path is not a folder here: the bidi file is looked
  // for in the folder set above.
  panel_->fillBidiFilePaths();
  ASSERT_TRUE(panel_->readBidiData());
  EXPECT_EQ(panel_->getBidiDataCopy(), "VXTrayInfo0000: abc\nVXTrayInfo0001: def\n");
  panel_->GetUI_PanelPtr()->LaunchJobProperties(1);
  EXPECT_EQ(runs, 1);
  EXPECT_NE(sentDuplex, L"DuplexTumble");
  EXPECT_EQ(Value("*VXDuplex"), "DuplexTumble");
  EXPECT_EQ(panel_->GetPDEDataPtr()->watermarks().selected(), 1);
  EXPECT_TRUE(view_.ButtonEnabled(PanelButton::kFullProperties));

  // The edited settings reach the next print.
  ASSERT_TRUE(panel_->shouldPrint());
  EXPECT_EQ(*host_.settings().GetValue("*VXDuplex"), PlistValue("DuplexTumble"));
}

TEST_F(PanelTest, FailedConversationOffersToGoOnWithoutTwoWay) {
  ASSERT_NE(Open(), nullptr);
  panel_->GetPDEDataPtr()->SetTandemPrinterAddress("10.9.9.9", true);
  std::vector<std::string> bidiFields;
  SetJPRunner([&](const SDMKeyValueList&, JPSessionFields& fields, SdmListPtr*) {
    bidiFields.push_back(fields.bidi);
    // the conversation could not start: the result stays "-1"
  });
  view_.QueueAlertAnswer(0);  // Continue
  panel_->GetUI_PanelPtr()->LaunchJobProperties(1);
  EXPECT_EQ(bidiFields, (std::vector<std::string>{"1", "0"}));
  EXPECT_FALSE(panel_->GetPDEDataPtr()->isBIDIEnabled());
  ASSERT_FALSE(view_.alerts().empty());
  EXPECT_EQ(view_.AlertTitleKeys()[0], "BIDI_SPOOLER_DELAY_S");
  EXPECT_EQ(panel_->printerInBusyState_ContinueBiDiOFF(), 1);
}

TEST_F(PanelTest, UnusableAddressWithTwoWayShowsTheAddressAlert) {
  ASSERT_NE(Open(), nullptr);
  panel_->GetPDEDataPtr()->SetTandemPrinterAddress("10.9.9.9", true);
  int runs = 0;
  SetJPRunner([&](const SDMKeyValueList&, JPSessionFields&, SdmListPtr*) { ++runs; });
  panel_->GetUI_PanelPtr()->LaunchJobProperties(4);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(view_.AlertTitleKeys(), (std::vector<std::string>{"INVALID_IP_ADDRESS"}));
}

TEST_F(PanelTest, SpecialColourSettingsTravelInJobNotesWithTwoWay) {
  ASSERT_NE(Open(), nullptr);
  panel_->GetPDEDataPtr()->SetTandemPrinterAddress("10.9.9.9", true);
  SdmListPtr list = MakeList({{L"VXOutProfile", L"ServerProfile7"}, {L"PresetName", L"Brochure"}});
  panel_->GetUI_PanelPtr()->SetUpdatedSettings(list.get());
  PPDXControls* controls = panel_->getPPDPtr()->GetControls();
  ASSERT_NE(controls->FindJobNote("*VXOutProfile", true), nullptr);
  EXPECT_EQ(controls->FindJobNote("*VXOutProfile", true)->CopyNotes(), "ServerProfile7");
  EXPECT_EQ(controls->FindJobNote("*PresetName", true)->CopyNotes(), "Brochure");
  // The defaults button forgets the server preset.
  panel_->DefaultsButton();
  EXPECT_EQ(controls->FindJobNote("*PresetName", true)->CopyNotes(), "");
}

// Text outside ASCII in every slot the panel stores (the paper-catalog
// slots, the four lists, the watermarks), from the full properties through
// a save and the host's settings file into the next dialog.
TEST_F(PanelTest, NonAsciiTextSurvivesEveryStoredSlot) {
  ASSERT_NE(Open(), nullptr);
  const Pairs returned = {{L"VXPCMID", L"紙-17"},
                          {L"VXPCName", L"Papier glacé 紙"},
                          {L"VXCoverSizePCMID", L"Couverture é"},
                          {L"VXCoverSizePCName", L"表紙 Ä"},
                          {L"RangeProp1", L"Seite 1–3 ü"},
                          {L"PadCover0", L"Bloc Noël"},
                          {L"CoverPage_Front", L"封面"},
                          {L"SlipSheet_Tray", L"Fach 2 ß"}};
  const std::string watermark = "0,0,0,200,200,200,0,0,0,450,0,0,72,Helvetica,Entwurf Ä 草稿";
  SetJPRunner([&](const SDMKeyValueList&, JPSessionFields& fields, SdmListPtr* list) {
    fields.result = "0";
    fields.watermarks = {{"0", watermark}};
    *list = MakeList(returned);
  });
  panel_->GetUI_PanelPtr()->LaunchJobProperties(1);
  ASSERT_TRUE(panel_->saveValuesAndReturnError());
  EXPECT_EQ(*host_.settings().GetValue("*VXPCName"), PlistValue("Papier glacé 紙"));
  // The settings go through their file form, as the CUPS host keeps them.
  const std::string xml = host_.settings().ToXml();
  MemoryPrintSettings reread;
  ASSERT_TRUE(reread.LoadXml(xml));
  EXPECT_EQ(*reread.GetValue("*VXPCName"), PlistValue("Papier glacé 紙"));
  ASSERT_TRUE(host_.settings().LoadXml(xml));
  panel_.reset();

  ASSERT_NE(Open(), nullptr);
  PDEData& data = *panel_->GetPDEDataPtr();
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(data.paperCatalog()[i].value, returned[i].second) << i;
  struct List {
    WideKeyValueList* list;
    const Pairs::value_type& entry;
  };
  for (const List& l : {List{&data.mixedMediaList(), returned[4]}, List{&data.padCoverList(), returned[5]},
                        List{&data.coverPageList(), returned[6]}, List{&data.slipSheetList(), returned[7]}}) {
    ASSERT_EQ(l.list->count(), 1u) << WideToUtf8(l.entry.first);
    EXPECT_EQ(l.list->At(0).key, l.entry.first);
    EXPECT_EQ(l.list->At(0).value, l.entry.second);
  }
  panel_->GetUI_PanelPtr()->GetWatermarks(panel_->GetUI_PanelPtr()->fields());
  ASSERT_EQ(data.watermarks().count(), 1u);
  EXPECT_EQ(std::string(data.watermarks().At(0)->description()), watermark);
  // What goes to the next window carries the same texts.
  Pairs sent = ToPairs(*panel_->GetUI_PanelPtr()->GetDefaultSettings());
  EXPECT_EQ(Find(sent, L"VXPCName"), L"Papier glacé 紙");
}

// The paper-catalog slots keep their keys without "*" from the start, and
// every save stores the catalog name slot, also the "-1" of a slot the
// module never filled: a reset to defaults then sticks, where a stored name
// of an earlier window would otherwise come back at the next dialog.
TEST_F(PanelTest, ADefaultsResetPaperCatalogStaysReset) {
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(panel_->saveValuesAndReturnError());
  EXPECT_EQ(*host_.settings().GetValue("*VXPCName"), PlistValue("-1"));
  SetJPRunner([&](const SDMKeyValueList&, JPSessionFields& fields, SdmListPtr* list) {
    fields.result = "0";
    *list = MakeList({{L"VXPCName", L"Glossy"}});
  });
  panel_->GetUI_PanelPtr()->LaunchJobProperties(1);
  ASSERT_TRUE(panel_->saveValuesAndReturnError());
  EXPECT_EQ(*host_.settings().GetValue("*VXPCName"), PlistValue("Glossy"));
  panel_->DefaultsButton();
  ASSERT_TRUE(panel_->saveValuesAndReturnError());
  panel_.reset();
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(panel_->GetPDEDataPtr()->paperCatalog()[1].key, L"VXPCName");
  EXPECT_EQ(panel_->GetPDEDataPtr()->paperCatalog()[1].value, L"-1");
}

// A returned watermark number past the watermarks there are selects none
// (the bundle's five here): index 19 of a list of five is no watermark.
TEST_F(PanelTest, AWatermarkNumberPastTheListSelectsNone) {
  ASSERT_NE(Open(), nullptr);
  UI_Panel& ui = *panel_->GetUI_PanelPtr();
  PDEData& data = *panel_->GetPDEDataPtr();
  ui.GetWatermarks(ui.fields());
  ASSERT_EQ(data.watermarks().count(), 5u);
  struct Case {
    const wchar_t* value;
    int selected;
  };
  for (const Case& c : {Case{L"5", 4}, Case{L"6", -1}, Case{L"20", -1}, Case{L"25", -1}, Case{L"1", 0}}) {
    SdmListPtr list = MakeList({{L"VX_WATERMARK", c.value}});
    ui.SetUpdatedSettings(list.get());
    EXPECT_EQ(data.watermarks().selected(), c.selected) << c.value;
  }
  // The save stores no selection either.
  SdmListPtr list = MakeList({{L"VX_WATERMARK", L"25"}});
  ui.SetUpdatedSettings(list.get());
  data.SaveNonPSSettings();
  EXPECT_EQ(*host_.settings().GetValue(".SelectedWatermarkKey"), PlistValue(-1));
}

// The job-properties window's title is looked up in the bundle's
// "BidiStrings" table.
TEST_F(PanelTest, JobPropertiesWindowTitleComesFromTheBidiStrings) {
  ASSERT_NE(Open(), nullptr);
  ASSERT_NE(CurrentJPPanelLink(), nullptr);
  EXPECT_EQ(CurrentJPPanelLink()->windowTitle, "Printing Preferences");
  EXPECT_EQ(Localized("BidiStrings", "Printing Preferences", "missing").text, "Printing Preferences");
  panel_.reset();

  const std::string bundle = dir_ + "/Translated.plugin";
  std::filesystem::copy(SourceBundlePath(), bundle, std::filesystem::copy_options::recursive);
  const std::string table = bundle + "/Contents/Resources/en.lproj/BidiStrings.strings";
  std::string text = ReadText(table);
  const std::string line = "\"Printing Preferences\" = \"Printing Preferences\";";
  ASSERT_NE(text.find(line), std::string::npos);
  text.replace(text.find(line), line.size(), "\"Printing Preferences\" = \"Druckeinstellungen für Orlix\";");
  WriteText(table, text);
  SetPDEBundlePath(bundle);
  ClearStringTableCache();
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(CurrentJPPanelLink()->windowTitle, "Druckeinstellungen für Orlix");
  panel_.reset();
  SetPDEBundlePath(SourceBundlePath());
  ClearStringTableCache();
}

// The panel owns one shared settings block, published for the conversation
// while the panel lives, and the conversation's answer travels through it.
TEST_F(PanelTest, SharedBlockBelongsToThePanel) {
  ASSERT_NE(Open(), nullptr);
  UI_Panel& ui = *panel_->GetUI_PanelPtr();
  SharedMemoryList* block = ui.sharedBlock();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(CurrentSharedMemoryList(), block);
  // Filled at creation: settings, watermarks, the PPD copy, two-way off.
  EXPECT_GT(SharedFieldCount(block->count, sizeof block->count, kSharedMaxEntries), 10u);
  EXPECT_EQ(SharedField(block->watermarkCount, sizeof block->watermarkCount), "5");
  EXPECT_EQ(SharedField(block->ppdLocation, sizeof block->ppdLocation), panel_->GetPDEDataPtr()->ppdCopyPath());
  EXPECT_EQ(SharedField(block->bidi, sizeof block->bidi), "0");

  // A value that starts with the byte-order mark and renamed watermarks come
  // back through the block.
  SetJPRunner([&](const SDMKeyValueList&, JPSessionFields& fields, SdmListPtr* returned) {
    fields.result = "0";
    fields.watermarks = {{"0", "0,0,0,200,200,200,0,0,0,450,0,0,72,Helvetica,DRAFT"},
                         {"1", "0,0,0,200,200,200,0,0,0,450,0,0,72,Helvetica,RUSH"}};
    *returned = MakeList({{L"Notes1", L"\xFEFFmarked"}, {L"VX_WATERMARK", L"2"}});
  });
  ui.LaunchJobProperties(1);
  EXPECT_EQ(ui.sharedBlock(), block);  // the same block for every conversation
  EXPECT_EQ(SharedField(block->result, sizeof block->result), "0");
  EXPECT_EQ(SharedField(block->watermarkCount, sizeof block->watermarkCount), "2");
  EXPECT_EQ(Value("*Notes1"), "\xEF\xBB\xBFmarked");
  ASSERT_EQ(panel_->GetPDEDataPtr()->watermarks().count(), 2u);
  EXPECT_NE(std::string(panel_->GetPDEDataPtr()->watermarks().Selected()->description()).find("RUSH"),
            std::string::npos);

  panel_.reset();
  EXPECT_EQ(CurrentSharedMemoryList(), nullptr);
}

}  // namespace
}  // namespace orlix::testing
