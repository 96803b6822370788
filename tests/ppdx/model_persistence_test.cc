// Saving the option model into Settings, rebuilding it without the PPD, and
// restoring control values by position.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "crypto/key_config.h"
#include "ppd_test_support.h"
#include "ppdx/model_options.h"
#include "ppdx/model_settings_items.h"
#include "ppdx/option_tree.h"
#include "ppdx/ppd_file_record.h"
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"
#include "ppdx/ppd_objects/controls/ppdx_custom_page_size_control.h"
#include "ppdx/ppd_objects/controls/ppdx_float_range_control.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ppdx/ppd_objects/controls/ppdx_range_control.h"
#include "ppdx/ppd_objects/controls/ppdx_special_option.h"
#include "settings/settings.h"
#include "util/log.h"

namespace {

using namespace orlix::model_items;
using orlix::SettingsTag;

// Path of the sample PPD that Sample() parses, that the file-name test copies, and that the key
// test searches for the password control.
const char kSamplePath[] = ORLIX_SAMPLES_DIR "/orlix-x7500.ppd";

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, which the
// reproducer test catches with its size check.
std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Turns a null C string into "(null)" so that header and keyword fields can be joined into a
// std::string even when they are unset.
const char* Text(const char* text) { return text ? text : "(null)"; }

// Everything the model holds, one line per element, for comparing models.
std::vector<std::string> Describe(KAVPPD& model) {
  // Describe runs under display option 3 while this object lives, so the lists below hold every
  // element. The loop near the end then tries each option from 0 to 3 in turn.
  orlix::ScopedDisplayOptions everything(3);
  std::vector<std::string> lines;
  // The parent's keyword, or "(null)" for an element at the top level. This makes moving an
  // element to another parent show up as a changed line.
  auto parent = [](const PPDXElement* e) { return Text(e->GetParent() ? e->GetParent()->Keyword() : nullptr); };
  // Puts all eight header strings on one line, so a header field lost in a save or rebuild makes
  // the whole description differ.
  lines.push_back(std::string("header ") + Text(model.FormatVersion()) + " " + Text(model.FileVersion()) +
                  " " + Text(model.PCFileName()) + " " + Text(model.LanguageVersion()) + " " +
                  Text(model.LanguageEncoding()) + " " + Text(model.ModelName()) + " " +
                  Text(model.VXVersion()) + " " + Text(model.VXFileVersion()));
  // The three visibility flags are joined as 0/1 digits, e.g. "110", and are followed by the
  // keyword of the page's scroll pane, if it has one.
  for (PPDXProperty* page : model.GetProperties()->All()) {
    lines.push_back(std::string("page ") + Text(page->Keyword()) + " " + page->DisplayName() + " " +
                    std::to_string(page->IsVisible()) + std::to_string(page->ShowInPrintProp()) +
                    std::to_string(page->ShowInApp()) + " pane " +
                    Text(page->GetScrollDown() ? page->GetScrollDown()->Keyword() : nullptr));
  }
  // The group's kind comes from dynamic_cast. A roll-down lists its controls and a scroll pane
  // lists its roll-downs, so a group rebuilt as the wrong kind, or with its children reordered,
  // gives a different line.
  for (PPDXGroup* group : model.GetGroups()->All()) {
    std::string line = std::string("group ") + Text(group->Keyword()) + " " + group->DisplayName() +
                       " " + std::to_string(group->IsVisible()) + " parent " + parent(group);
    if (auto* roll = dynamic_cast<PPDXRollDown*>(group)) {
      line += " rolldown:";
      for (PPDXControl* c : roll->Controls().All()) line += std::string(" ") + Text(c->Keyword());
    } else if (auto* pane = dynamic_cast<PPDXScrollPane*>(group)) {
      line += " pane:";
      for (PPDXGroup* g : pane->RollDowns().All()) line += std::string(" ") + Text(g->Keyword());
    }
    lines.push_back(line);
  }
  // The common fields of every control: numeric type, keyword, name, visibility, parent, flags,
  // code, the current value ("-" when it has none) and the PostScript it generates now.
  for (PPDXControl* c : model.GetControls()->All()) {
    std::string line = "control " + std::to_string(c->Type()) + " " + Text(c->Keyword()) + " " +
                       c->DisplayName() + " " + std::to_string(c->IsVisible()) + " parent " +
                       parent(c) + " flags";
    for (const std::string& flag : c->ControlFlags()) line += " " + flag;
    line += " code[" + c->Code() + "] value[" + c->CopyCurrentControlValueString().value_or("-") + "]";
    std::string feature;
    // PostScript() writes the control's current feature code into `feature`. This checks that the
    // rebuilt control produces the same output and not just the same fields.
    c->PostScript(&feature);
    line += " ps[" + feature + "]";
    // Adds fields for each kind. The static_casts rely on Type() matching the concrete class,
    // which holds for models built by the parser and by the Settings constructor alike.
    switch (c->Type()) {
      case kCntlPopup: {
        auto* p = static_cast<PPDXPopupControl*>(c);
        line += std::string(" default ") + Text(p->GetDefaultKeyword()) + " multiple " +
                std::to_string(p->CanSelectMultipleItems()) + " installable " +
                std::to_string(p->IsInstallableOption());
        // Each item becomes {keyword|local name|code|selected}, so the comparison sees the
        // selected flag of every item and not just the current value.
        for (const auto& item : p->Items())
          line += " {" + std::string(item->keyword()) + "|" + std::string(item->localName().value_or("(none)")) + "|" +
                  std::string(item->code()) +
                  "|" + std::to_string(item->selected) + "}";
        break;
      }
      case kCntlBoolean: {
        auto* b = static_cast<PPDXBooleanControl*>(c);
        line += std::string(" ") + b->TrueDisplayText() + "/" + b->FalseDisplayText() + " " +
                b->TrueCode() + "/" + b->FalseCode() + " default " + std::to_string(b->DefaultState());
        break;
      }
      case kCntlRange: {
        auto* r = static_cast<PPDXRangeControl*>(c);
        line += " " + std::to_string(r->MinVal()) + ";" + std::to_string(r->MaxVal()) + ";" +
                std::to_string(r->Increment()) + ";" + std::to_string(r->DefaultValue());
        break;
      }
      case kCntlFloatRange: {
        auto* r = static_cast<PPDXFloatRangeControl*>(c);
        line += " " + std::to_string(r->MinVal()) + ";" + std::to_string(r->MaxVal()) + ";" +
                std::to_string(r->Increment()) + ";" + std::to_string(r->DefaultValue());
        break;
      }
      case kCntlJobNote: {
        auto* n = static_cast<PPDXJobNote*>(c);
        line += std::string(" notes ") + Text(n->GetNotes()) + " default " + n->GetDefaultNotes() +
                " " + std::to_string(n->MaxLength()) + ";" + std::to_string(n->MinLength()) + ";" +
                std::to_string(n->Flags()) + ";" + std::to_string(n->GetNotesOnValue());
        break;
      }
      case kCntlSpecialOption:
        line += std::string(" special ") + static_cast<PPDXSpecialOption*>(c)->GetValue();
        break;
      case kCntlCustomPageSize: {
        auto* s = static_cast<PPDXCustomPageSizeControl*>(c);
        line += " " + std::to_string(s->MinWidth()) + ";" + std::to_string(s->MaxWidth()) + ";" +
                std::to_string(s->MinHeight()) + ";" + std::to_string(s->MaxHeight());
        break;
      }
      // Other kinds are compared by their common fields only.
      default:
        break;
    }
    lines.push_back(line);
  }
  std::string shortcuts = "shortcuts";
  for (PPDXControl* c : model.GetShortcuts()->All()) shortcuts += std::string(" ") + Text(c->Keyword());
  lines.push_back(shortcuts);
  // What the panel sees under each display option.
  for (int options = 0; options <= 3; ++options) {
    orlix::ScopedDisplayOptions shown(options);
    PPDXControls& controls = *model.GetControls();
    lines.push_back("counts " + std::to_string(options) + ": " +
                    std::to_string(model.GetGroups()->Count()) + " " +
                    std::to_string(controls.PopupCount()) + " " +
                    std::to_string(controls.BooleanCount()) + " " +
                    std::to_string(controls.RangeCount()) + " " +
                    std::to_string(controls.JobNoteCount()) + " " +
                    std::to_string(controls.SpecialOptionsCount()));
  }
  return lines;
}

// The settings as they come back from their flattened bytes.
Settings Flattened(Settings& saved) {
  // Serializes to bytes and parses them back, so tests that use this go through the byte form and
  // not only the in-memory item list. EXPECT is used instead of ASSERT because the function
  // returns a value.
  orlix::SettingsHandle bytes;
  EXPECT_EQ(saved.GetSettingsHandle(bytes), orlix::kSettingsOk);
  Settings read(&bytes);
  EXPECT_TRUE(read.Valid());
  return read;
}

// Parses PPD text; the previous parse's end-of-document marker is cleared
// first.
std::unique_ptr<KAVPPD> Parse(const std::string& text) {
  // Without this, an end-of-document marker left over from the previous parse would affect the new
  // one.
  PPDStream::ClearEndOfDocument();
  return orlix::ParsePPDText(text);
}

// Builds a model from saved settings alone. The last argument is the allowed-name list, which the
// file-name test passes as non-null.
std::unique_ptr<KAVPPD> Rebuild(Settings& settings) {
  return std::make_unique<KAVPPD>(settings, nullptr, nullptr);
}

// The tags saved under `id`, in the order written.
std::vector<unsigned> TagsOf(const Settings& settings, int id) {
  // Tags under one id, in save order. kControlsTag is skipped because the saved tag lists below
  // leave it out.
  std::vector<unsigned> tags;
  for (const orlix::SettingsItem& item : settings.Collection()->Items())
    if (item.id == id && item.tag != kControlsTag) tags.push_back(item.tag);
  return tags;
}

// Each test starts from display option 3, matching the option Sample() passes to the parser.
class ModelPersistenceTest : public orlix::testing::PPDTest {
 protected:
  void SetUp() override {
    PPDTest::SetUp();
    KAVPPD::Options(3);
  }
  std::unique_ptr<KAVPPD> Sample() {
    // The marker is cleared here as well, so Sample() can follow Parse() or another Sample() in
    // the same test.
    PPDStream::ClearEndOfDocument();
    auto model = std::make_unique<KAVPPD>(std::string(kSamplePath), 3u, nullptr);
    EXPECT_TRUE(model->IsValidPPD());
    return model;
  }
  // Values a user could have chosen, one control of each kind.
  static void ChangeValues(KAVPPD& model) {
    // One value for each control kind in the sample: popup, range, boolean, float range, job note,
    // a second popup and the custom page size. The true third argument to Find takes part in the
    // lookup of each keyword. ASSERT inside this void helper only leaves the helper, and gtest
    // then marks the test as failed.
    for (auto [key, value] : {std::pair{"*VXDuplex", "DuplexTumble"}, {"*VXCopies", "12"},
                              {"*VXCollate", "False"}, {"*VXGamma", "2.2"}, {"*Notes1", "Room 12"},
                              {"*VXFold", "TriFold"}, {"*CustomPrintSize", "300 400"}}) {
      PPDXControl* control = model.GetControls()->Find(key, nullptr, true);
      ASSERT_NE(control, nullptr) << key;
      control->SetCurrentControlWithCFString(value);
    }
  }
};

// A page P with the scroll pane S and its roll-down R.
const std::string kStructure =
    "*%KAVPropPage P/Page: True\n*%KAVGroupName S/Pane: True\n*%KAVGroupName R/Roll: True\n"
    "*%KAVParent S/P: True|Scrollpane\n*%KAVParent R/S: True|Rolldown\n";

// Three controls in the roll-down R, saved in parse order as ids 5001 to 5003. *A is a Boolean
// with two flags, *B a range from 1 to 99 (step 1, default 5) with PostScript, and *C a popup
// whose default is Two and which is also a shortcut.
const std::string kSmall = orlix::testing::WithHeader(
    "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"T.PPD\"\n" + kStructure +
    "*%KAVFlags *A: Command|Spooler\n*%KAVGroup *A: R\n"
    "*OpenUI *A/A: Boolean\n*DefaultA: False\n*A True/On: \"a1\"\n*A False/Off: \"a0\"\n*CloseUI: *A\n"
    "*%KAVFlags *B: Dynamic\n*%KAVGroup *B: R\n"
    "*%KAVRange *B/B: (1;99;1;5) \"<*B> b\"\n"
    "*%KAVFlags *C: Dynamic\n*%KAVGroup *C: R\n"
    "*OpenUI *C/C: PickOne\n*DefaultC: Two\n*C One/1: \"c1\"\n*C Two/2: \"c2\"\n*C Three/3: \"c3\"\n"
    "*CloseUI: *C\n*%VXShortcut *C\n");

// First the model as parsed, then with ChangeValues applied. Each pass must rebuild to the same
// description, and saving the rebuilt model must give exactly the items of the first save, so save
// followed by rebuild changes nothing.
TEST_F(ModelPersistenceTest, SampleSurvivesSaveFlattenAndRebuild) {
  std::unique_ptr<KAVPPD> parsed = Sample();
  for (bool changed : {false, true}) {
    if (changed) ChangeValues(*parsed);
    Settings saved;
    ASSERT_TRUE(parsed->Save(saved));
    Settings read = Flattened(saved);
    std::unique_ptr<KAVPPD> rebuilt = Rebuild(read);
    EXPECT_TRUE(rebuilt->IsValidPPD());
    EXPECT_EQ(Describe(*rebuilt), Describe(*parsed)) << "values changed: " << changed;
    // A rebuilt model saves the same items again.
    Settings again;
    ASSERT_TRUE(rebuilt->Save(again));
    EXPECT_EQ(again.Collection()->Items(), saved.Collection()->Items());
  }
}

TEST_F(ModelPersistenceTest, RebuildNamesThePPDButDoesNotReadIt) {
  // The PPD lives in a temporary directory only until Save has run. Removing it before the rebuild
  // proves that the rebuild takes everything from the settings.
  char dir[] = "/tmp/orlix-persist-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/queue.ppd";
  std::ofstream(path, std::ios::binary) << ReadFile(kSamplePath);
  auto parsed = std::make_unique<KAVPPD>(path, 3u, nullptr);
  Settings saved;
  ASSERT_TRUE(parsed->Save(saved));
  std::remove(path.c_str());
  rmdir(dir);

  // The file record keeps the full path, while GetPPDFileName on the rebuilt model gives only the
  // base name.
  EXPECT_EQ(orlix::PathFromPPDFileRecord(ReadBytes(saved, kHeaderTag, kFileReferenceId).value_or("")),
            path);
  std::unique_ptr<KAVPPD> rebuilt = Rebuild(saved);
  EXPECT_TRUE(rebuilt->IsValidPPD());
  EXPECT_EQ(rebuilt->GetPPDFileName(), "queue.ppd");
  EXPECT_EQ(Describe(*rebuilt), Describe(*parsed));
  // With an allowed-name list the file must be there to be checked. A name
  // that does not match only clears the valid-printer-name flag: the whole
  // model is still rebuilt.
  PCFileNameList names = {"ORX7500.PPD"};
  KAVPPD checked(saved, nullptr, &names);
  // The copied file is named queue.ppd and its PCFileName is not in the list, so only the
  // printer-name check fails.
  EXPECT_FALSE(checked.IsValidPrinterName());
  EXPECT_TRUE(checked.IsValidPPD());
  EXPECT_EQ(Describe(checked), Describe(*parsed));
}

TEST_F(ModelPersistenceTest, ItemsUseTheDocumentedTagsIdsAndOrder) {
  std::unique_ptr<KAVPPD> model = Parse(kSmall);
  Settings saved;
  ASSERT_TRUE(model->Save(saved));

  // The magic value in the header. The damaged-settings test shows that any other value, or the
  // same value in 8 bytes, is refused.
  EXPECT_EQ(ReadInt32(saved, kHeaderTag, kMagicId), 1024);
  EXPECT_EQ(ReadText(saved, kHeaderTag, kPCFileNameId), "T.PPD");
  int size = 0;
  // A null buffer asks only for the stored size. A page count of 8 bytes is expected, and the
  // damaged-settings test refuses a 4-byte one.
  saved.Get(kPagesTag, kPageCountId, nullptr, size);
  EXPECT_EQ(size, 8);
  EXPECT_EQ(ReadInt64(saved, kControlsTag, kControlCountId), 3);
  // The first shortcut is saved under id 6001 with its keyword as text.
  EXPECT_EQ(ReadText(saved, kShortcutTag, 6001), "*C");
  // Group kinds: the scroll pane, then the roll-down.
  EXPECT_TRUE(Has(saved, SettingsTag("ScPn"), 4001));
  EXPECT_TRUE(Has(saved, SettingsTag("RlDn"), 4002));

  // Flags joined with a '|' after each; none without flags.
  EXPECT_EQ(ReadText(saved, SettingsTag("CFlg"), 5001), "Command|Spooler|");
  EXPECT_EQ(ReadText(saved, SettingsTag("CFlg"), 5002), "Dynamic|");

  // The popup 5003: its items under 500300.. in item order.
  const char* choices[] = {"One", "Two", "Three"};
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(ReadText(saved, SettingsTag("PCIK"), 500300 + n), choices[n]);
    EXPECT_EQ(ReadFlag(saved, SettingsTag("PCIS"), 500300 + n), n == 1);
  }
  // Every item saves the same four tags in this order. The test checks the middle item.
  EXPECT_EQ(TagsOf(saved, 500301),
            (std::vector<unsigned>{SettingsTag("PCIK"), SettingsTag("PCFN"), SettingsTag("PCIP"),
                                   SettingsTag("PCIS")}));
  // The popup's tag list has no PSDt entry, while the range's list below has one because *B
  // carries PostScript. The lists therefore differ by kind and by content, not only by the kind
  // tags.
  EXPECT_EQ(TagsOf(saved, 5003),
            (std::vector<unsigned>{SettingsTag("KyWd"), SettingsTag("LcNm"), SettingsTag("LcCF"),
                                   SettingsTag("isVs"), SettingsTag("PrNm"), SettingsTag("Ordr"),
                                   SettingsTag("CFlg"), SettingsTag("PopC"), SettingsTag("PCMS"),
                                   SettingsTag("PCDK"), SettingsTag("PCIC")}));
  EXPECT_EQ(TagsOf(saved, 5002),
            (std::vector<unsigned>{SettingsTag("KyWd"), SettingsTag("LcNm"), SettingsTag("LcCF"),
                                   SettingsTag("isVs"), SettingsTag("PrNm"), SettingsTag("Ordr"),
                                   SettingsTag("PSDt"), SettingsTag("CFlg"), SettingsTag("RngC"),
                                   SettingsTag("RCVl"), SettingsTag("RCMn"), SettingsTag("RCMx"),
                                   SettingsTag("RCIn"), SettingsTag("RCDf")}));
  // PrNm holds the parent's keyword, here the roll-down R.
  EXPECT_EQ(ReadText(saved, SettingsTag("PrNm"), 5002), "R");

  // The header first, the vendor header, then the lists.
  std::vector<std::pair<unsigned, int>> head;
  for (const orlix::SettingsItem& item : saved.Collection()->Items()) {
    if (head.size() == 6) break;
    head.emplace_back(item.tag, item.id);
  }
  EXPECT_EQ(head, (std::vector<std::pair<unsigned, int>>{
                      {1000, 1001}, {1000, 1002}, {1000, 1005}, {1000, 1006}, {1000, 1007}, {3000, 3002}}));
}

// *A gets a long UTF-8 name and *B a name with a byte that is not valid UTF-8. Both must come back
// byte for byte after a rebuild.
TEST_F(ModelPersistenceTest, DisplayNamesKeepEveryByte) {
  std::unique_ptr<KAVPPD> parsed = Parse(kSmall);
  std::string longName;
  while (longName.size() < 600) longName += "\xC3\xA9";  // "é" repeated past the 512-byte cut
  const std::string latin1 = "R\xE9glage";
  parsed->GetControls()->Find("*A")->SetDisplayName(longName);
  parsed->GetControls()->Find("*B")->SetDisplayName(latin1);
  Settings saved;
  ASSERT_TRUE(parsed->Save(saved));
  // The 8-bit copy is cut at a character boundary.
  EXPECT_EQ(ReadText(saved, SettingsTag("LcNm"), 5001), longName.substr(0, 512));
  std::unique_ptr<KAVPPD> rebuilt = Rebuild(saved);
  EXPECT_EQ(rebuilt->GetControls()->Find("*A")->DisplayName(), longName);
  EXPECT_EQ(rebuilt->GetControls()->Find("*B")->DisplayName(), latin1);
}

// With item ids at control id × 100 + index, *Long (5001) with 250 items would run from 500100 to
// 500349 and cover *Next's 500200 and 500201. The test checks that both popups still come back
// with their own items.
TEST_F(ModelPersistenceTest, PopupsLongerThanAHundredItemsKeepTheNextControlsItems) {
  std::string body = kStructure;
  for (const char* keyword : {"*Long", "*Next"}) {
    body += std::string("*%KAVFlags ") + keyword + ": Dynamic\n*%KAVGroup " + keyword + ": R\n*OpenUI " +
            keyword + "/X: PickOne\n";
    for (int n = 0; n < (std::string(keyword) == "*Long" ? 250 : 2); ++n)
      body += std::string(keyword) + " K" + std::to_string(n) + "/N" + std::to_string(n) + ": \"c\"\n";
    body += std::string("*CloseUI: ") + keyword + "\n";
  }
  std::unique_ptr<KAVPPD> parsed = Parse(orlix::testing::WithHeader(body));
  // K210 lies past the first hundred items, so the chosen item also has to survive.
  parsed->GetControls()->Find("*Long")->SetCurrentControlWithCFString("K210");
  Settings saved;
  ASSERT_TRUE(parsed->Save(saved));
  Settings read = Flattened(saved);
  std::unique_ptr<KAVPPD> rebuilt = Rebuild(read);
  ASSERT_TRUE(rebuilt->IsValidPPD());
  EXPECT_EQ(Describe(*rebuilt), Describe(*parsed));
  EXPECT_EQ(rebuilt->GetControls()->FindPopup("*Long")->ItemCount(), 250u);
  EXPECT_EQ(rebuilt->GetControls()->FindPopup("*Next")->Items()[0]->keyword(), "K0");
}

TEST_F(ModelPersistenceTest, RestoreAssignsValuesByPosition) {
  // The same model: every kind takes the saved value.
  std::unique_ptr<KAVPPD> edited = Sample();
  ChangeValues(*edited);
  Settings saved;
  ASSERT_TRUE(edited->Save(saved));
  Settings read = Flattened(saved);
  std::unique_ptr<KAVPPD> fresh = Sample();
  EXPECT_TRUE(fresh->Restore(read));
  EXPECT_EQ(Describe(*fresh), Describe(*edited));

  // Controls in another order: the value goes to the control at the position.
  auto twoBooleans = [](const char* first, const char* second) {
    std::string body = "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n" + kStructure;
    for (const char* k : {first, second})
      body += std::string("*%KAVFlags *") + k + ": Dynamic\n*%KAVGroup *" + k + ": R\n*OpenUI *" + k + "/" + k +
              ": Boolean\n*Default" + k + ": False\n*" + k + " True: \"t\"\n*" + k +
              " False: \"f\"\n*CloseUI: *" + k + "\n";
    return Parse(orlix::testing::WithHeader(body));
  };
  // In ab, *A is at position 0 and is set to True. Restoring into ba puts that value at position
  // 0, which is *B, and *A at position 1 receives False.
  std::unique_ptr<KAVPPD> ab = twoBooleans("A", "B");
  ASSERT_EQ(ab->GetControls()->All().size(), 2u);
  ab->GetControls()->Find("*A")->SetCurrentControlWithCFString("True");
  Settings abSaved;
  ASSERT_TRUE(ab->Save(abSaved));
  std::unique_ptr<KAVPPD> ba = twoBooleans("B", "A");
  EXPECT_TRUE(ba->Restore(abSaved));
  EXPECT_EQ(ba->GetControls()->Find("*B")->CopyCurrentControlValueString(), "True");
  EXPECT_EQ(ba->GetControls()->Find("*A")->CopyCurrentControlValueString(), "False");
}

// *B's saved value (RCVl under 5002) is removed. Restore reads *A first and applies True, fails at
// *B and returns false. *C, which was set to Three beforehand, is never reached and keeps Three.
TEST_F(ModelPersistenceTest, RestoreStopsAtTheFirstValueItCannotRead) {
  std::unique_ptr<KAVPPD> small = Parse(kSmall);
  small->GetControls()->Find("*A")->SetCurrentControlWithCFString("True");
  Settings saved;
  ASSERT_TRUE(small->Save(saved));
  saved.Remove(SettingsTag("RCVl"), 5002);
  std::unique_ptr<KAVPPD> target = Parse(kSmall);
  target->GetControls()->Find("*C")->SetCurrentControlWithCFString("Three");
  EXPECT_FALSE(target->Restore(saved));
  EXPECT_EQ(target->GetControls()->Find("*A")->CopyCurrentControlValueString(), "True");
  EXPECT_EQ(target->GetControls()->Find("*C")->CopyCurrentControlValueString(), "Three");
}

TEST_F(ModelPersistenceTest, RestoreGoesOnPastACustomPageSizeWithoutSavedItems) {
  // The custom page size comes first, a range after it.
  const std::string text = orlix::testing::WithHeader(
      "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n" + kStructure +
      "*%ParamCustomPrintSize Width: 1 points 72 1000\n"
      "*%KAVFlags *B: Dynamic\n*%KAVGroup *B: R\n*%KAVRange *B/B: (1;99;1;5) \"<*B> b\"\n");
  std::unique_ptr<KAVPPD> edited = Parse(text);
  ASSERT_EQ(edited->GetControls()->All().size(), 2u);
  edited->GetControls()->Find("*B")->SetCurrentControlWithCFString("42");
  Settings saved;
  ASSERT_TRUE(edited->Save(saved));
  // With both size items removed, the custom page size has nothing to restore. Restore must still
  // return true and go on to set *B to 42.
  for (unsigned tag : {kCustomPageWidth, kCustomPageHeight}) saved.Remove(tag, kFirstControlId);

  std::unique_ptr<KAVPPD> target = Parse(text);
  EXPECT_TRUE(target->Restore(saved));
  EXPECT_EQ(target->GetControls()->Find("*B")->CopyCurrentControlValueString(), "42");
}

TEST_F(ModelPersistenceTest, SecretJobNotesAreSavedOnlyEncrypted) {
  std::string error;
  std::optional<orlix::KeyConfig> keys = orlix::KeyConfig::Load(ORLIX_SAMPLES_DIR "/demo-keys.conf", &error);
  ASSERT_TRUE(keys) << error;
  // The password control's id is kFirstControlId plus its position among the sample's controls.
  // The lambda returns -1 when the keyword is missing, so the ASSERT_GE fails instead of the test
  // using a wrong id.
  const int password = kFirstControlId + [] {
    std::unique_ptr<KAVPPD> model = std::make_unique<KAVPPD>(std::string(kSamplePath), 3u, nullptr);
    const auto& all = model->GetControls()->All();
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i]->Keyword() && std::string(all[i]->Keyword()) == "*VXDSPassword") return static_cast<int>(i);
    return -1;
  }();
  ASSERT_GE(password, kFirstControlId);

  // With keys, the password is saved as encrypted data under kJobNoteText. Without keys, that item
  // is not saved at all. In both cases the flattened bytes and every log line must not contain the
  // plain password, while the ordinary note is saved in plain text.
  for (bool withKeys : {true, false}) {
    // An empty KeyConfig stands for a run with no keys set up.
    orlix::ScopedKeyConfig scoped(withKeys ? *keys : orlix::KeyConfig());
    orlix::ScopedLogCapture log;
    std::unique_ptr<KAVPPD> parsed = Sample();
    parsed->GetControls()->Find("*VXDSPassword")->SetCurrentControlWithCFString("s3cret-pw");
    parsed->GetControls()->Find("*Notes1")->SetCurrentControlWithCFString("plain note");
    Settings saved;
    ASSERT_TRUE(parsed->Save(saved));
    orlix::SettingsHandle bytes;
    ASSERT_EQ(saved.GetSettingsHandle(bytes), orlix::kSettingsOk);
    const std::string flat(bytes.begin(), bytes.end());
    EXPECT_EQ(flat.find("s3cret-pw"), std::string::npos);
    EXPECT_NE(flat.find("plain note"), std::string::npos);
    EXPECT_EQ(Has(saved, kJobNoteText, password), withKeys);

    Settings read(&bytes);
    std::unique_ptr<KAVPPD> rebuilt = Rebuild(read);
    // Without keys, both the rebuild and the restore give an empty password, because nothing was
    // saved for it.
    EXPECT_EQ(rebuilt->GetControls()->Find("*VXDSPassword")->CopyCurrentControlValueString(),
              withKeys ? "s3cret-pw" : "")
        << "keys: " << withKeys;
    std::unique_ptr<KAVPPD> restored = Sample();
    EXPECT_TRUE(restored->Restore(read));
    EXPECT_EQ(restored->GetControls()->Find("*VXDSPassword")->CopyCurrentControlValueString(),
              withKeys ? "s3cret-pw" : "");
    for (const std::string& line : log.sink().Lines()) EXPECT_EQ(line.find("s3cret-pw"), std::string::npos);
  }
}

// Each case damages a single item of a good save. A rebuild must then give a model that is not
// valid, has no controls and no pages, and logs that it could not be rebuilt.
TEST_F(ModelPersistenceTest, DamagedSettingsGiveAnInvalidEmptyModel) {
  std::unique_ptr<KAVPPD> parsed = Sample();
  Settings good;
  ASSERT_TRUE(parsed->Save(good));
  // The lambdas capture nothing, so each one converts to the plain function pointer that `damage`
  // holds.
  struct Case {
    const char* label;
    void (*damage)(Settings&);
  } cases[] = {
      {"no magic value", [](Settings& s) { s.Remove(kHeaderTag, kMagicId); }},
      {"wrong magic value", [](Settings& s) { PutInt32(s, kHeaderTag, kMagicId, 1025); }},
      {"magic value of 8 bytes", [](Settings& s) { PutInt64(s, kHeaderTag, kMagicId, 1024); }},
      {"file record of another kind", [](Settings& s) { PutBytes(s, kHeaderTag, kFileReferenceId, std::string(80, 'x')); }},
      {"file record of a relative path", [](Settings& s) { PutBytes(s, kHeaderTag, kFileReferenceId, "OXPPDREFqueue.ppd"); }},
      {"file record with a NUL", [](Settings& s) { PutBytes(s, kHeaderTag, kFileReferenceId, std::string("OXPPDREF/a\0b", 12)); }},
      {"no page count", [](Settings& s) { s.Remove(kPagesTag, kPageCountId); }},
      {"page count of 4 bytes", [](Settings& s) { PutInt32(s, kPagesTag, kPageCountId, 1); }},
      {"too many groups", [](Settings& s) { PutInt64(s, kGroupsTag, kGroupCountId, 1000); }},
      {"negative control count", [](Settings& s) { PutInt64(s, kControlsTag, kControlCountId, -1); }},
      {"huge control count", [](Settings& s) { PutInt64(s, kControlsTag, kControlCountId, 1L << 40); }},
      {"no shortcut count", [](Settings& s) { s.Remove(kShortcutTag, kShortcutCountId); }},
  };
  for (const Case& c : cases) {
    // A copy of the good save, so each case damages an intact save and not one damaged by an
    // earlier case.
    Settings damaged(good);
    c.damage(damaged);
    orlix::ScopedLogCapture log;
    std::unique_ptr<KAVPPD> rebuilt = Rebuild(damaged);
    EXPECT_FALSE(rebuilt->IsValidPPD()) << c.label;
    EXPECT_EQ(rebuilt->GetControls()->All().size(), 0u) << c.label;
    EXPECT_EQ(rebuilt->GetProperties()->Count(), 0u) << c.label;
    EXPECT_TRUE(log.sink().Contains("could not be rebuilt")) << c.label;
  }
}

// Without RngC, the kind marker of 5002, *B is left out. *A and *C are still rebuilt, and *C still
// reads its own value, Two, under its own id.
TEST_F(ModelPersistenceTest, AControlWithoutKindMarkerIsSkipped) {
  std::unique_ptr<KAVPPD> parsed = Parse(kSmall);
  Settings saved;
  ASSERT_TRUE(parsed->Save(saved));
  saved.Remove(SettingsTag("RngC"), 5002);
  std::unique_ptr<KAVPPD> rebuilt = Rebuild(saved);
  ASSERT_TRUE(rebuilt->IsValidPPD());
  std::vector<std::string> keywords;
  for (PPDXControl* c : rebuilt->GetControls()->All()) keywords.push_back(c->Keyword());
  EXPECT_EQ(keywords, (std::vector<std::string>{"*A", "*C"}));
  EXPECT_EQ(rebuilt->GetControls()->Find("*C")->CopyCurrentControlValueString(), "Two");
}

TEST_F(ModelPersistenceTest, SavingAModelBeyondTheIdRangesFails) {
  std::string body;
  // A thousand property pages parse without trouble, but Save refuses the model and returns false.
  for (int n = 0; n < 1000; ++n) body += "*%KAVPropPage P" + std::to_string(n) + "/Page: True\n";
  std::unique_ptr<KAVPPD> model = Parse(orlix::testing::WithHeader(body));
  ASSERT_EQ(model->GetProperties()->Count(), 1000u);
  Settings saved;
  EXPECT_FALSE(model->Save(saved));
}

// Damaged bytes of a real saved model: the unflattening or the rebuild must
// refuse them, or the rebuilt model must be usable; nothing may crash or
// read out of bounds (this runs under the sanitizers in CI).
// A PPD may repeat a choice (a vendor file with a second copy of an option
// pasted into it). Whichever of the repeated items the user chose stays the
// chosen one through save, rebuild and restore, and a single-choice popup
// never ends up with both selected.
TEST_F(ModelPersistenceTest, ARepeatedChoiceKeepsTheChosenItem) {
  // Letter is given twice with different codes, so the item list is Letter, A4, Letter. Both
  // single-choice and multi-choice popups must keep the one chosen copy selected.
  for (const char* pick : {"PickOne", "PickMany"}) {
    const std::string text = orlix::testing::WithHeader(
        "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n" + kStructure +
        "*%KAVFlags *PageSize: Dynamic\n*%KAVGroup *PageSize: R\n*OpenUI *PageSize/Page Size: " + pick +
        "\n*DefaultPageSize: Letter\n*PageSize Letter/US Letter: \"l1\"\n*PageSize A4/A4: \"a4\"\n"
        "*PageSize Letter/US Letter: \"l2\"\n*CloseUI: *PageSize\n");
    // One character per item, '1' when selected, so "010" means A4 alone is chosen.
    auto selection = [](KAVPPD& model) {
      std::string flags;
      for (const auto& item : model.GetControls()->FindPopup("*PageSize")->Items())
        flags += item->selected ? '1' : '0';
      return flags;
    };
    std::unique_ptr<KAVPPD> parsed = Parse(text);
    ASSERT_TRUE(parsed->IsValidPPD()) << pick;
    ASSERT_EQ(parsed->GetControls()->FindPopup("*PageSize")->ItemCount(), 3u) << pick;
    EXPECT_EQ(selection(*parsed), "100") << pick << ": the default is the first item with its keyword";

    // SetValue takes the item's position starting at 1: index 1 selects the first Letter ("100")
    // and index 3 the second ("001").
    for (auto [index, expected] : {std::pair{1, "100"}, {2, "010"}, {3, "001"}}) {
      SCOPED_TRACE(std::string(pick) + " item " + std::to_string(index));
      parsed->GetControls()->FindPopup("*PageSize")->SetValue(index);
      ASSERT_EQ(selection(*parsed), expected);
      Settings saved;
      ASSERT_TRUE(parsed->Save(saved));
      Settings read = Flattened(saved);
      std::unique_ptr<KAVPPD> rebuilt = Rebuild(read);
      ASSERT_TRUE(rebuilt->IsValidPPD());
      EXPECT_EQ(selection(*rebuilt), expected);
      EXPECT_EQ(Describe(*rebuilt), Describe(*parsed));
      Settings again;
      ASSERT_TRUE(rebuilt->Save(again));
      // Saving the rebuilt model must give the first save's items again, so the selection is not
      // moved to the first Letter.
      EXPECT_EQ(again.Collection()->Items(), saved.Collection()->Items());

      std::unique_ptr<KAVPPD> fresh = Parse(text);
      EXPECT_TRUE(fresh->Restore(read));
      EXPECT_EQ(selection(*fresh), expected);
    }
  }
}

// SetUp saves the sample with ChangeValues applied and keeps both its bytes and its item list for
// the tests to damage.
class DamagedModelTest : public ModelPersistenceTest {
 protected:
  void SetUp() override {
    ModelPersistenceTest::SetUp();
    std::unique_ptr<KAVPPD> parsed = Sample();
    ChangeValues(*parsed);
    Settings saved;
    ASSERT_TRUE(parsed->Save(saved));
    ASSERT_EQ(saved.GetSettingsHandle(bytes_), orlix::kSettingsOk);
    items_ = saved.Collection()->Items();
  }

  // Rebuilds from `bytes` and uses whatever came out; true when a valid
  // model was rebuilt.
  bool Exercise(const orlix::SettingsHandle& bytes) {
    Settings settings(&bytes);
    if (!settings.Valid()) return false;
    std::unique_ptr<KAVPPD> rebuilt = Rebuild(settings);
    Describe(*rebuilt);
    Settings again;
    rebuilt->Save(again);
    restore_target_->Restore(settings);
    return rebuilt->IsValidPPD();
  }

  // The last four bytes hold the CRC-32 of all the bytes before them, with the high byte first:
  // byte i gets crc >> (24 − 8i). The handle must be at least four bytes long.
  static void FixCrc(orlix::SettingsHandle& bytes) {
    const std::size_t body = bytes.size() - 4;
    const uLong crc = crc32(0L, bytes.data(), static_cast<uInt>(body));
    for (int i = 0; i < 4; ++i) bytes[body + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  }

  orlix::SettingsHandle bytes_;
  std::vector<orlix::SettingsItem> items_;
  // A single sample model, created when the fixture is constructed, serves as the Restore target
  // for every Exercise call in a test, so later restores land on the results of earlier ones.
  std::unique_ptr<KAVPPD> restore_target_ = Sample();
  // Catches the log output of every rebuild in the test, so damaged input logs into the capture.
  orlix::ScopedLogCapture log_;
};

TEST_F(DamagedModelTest, TruncatedBytesAreRefused) {
  // The step is 1 + length/64, which tests every length up to 64 and then steps about 1.6% at a
  // time. Every prefix shorter than the full save must be refused.
  for (std::size_t length = 0; length < bytes_.size(); length += 1 + length / 64) {
    orlix::SettingsHandle cut(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_FALSE(Settings(&cut).Valid()) << length;
  }
}

// Rebuilds from the first `count` saved items. The step is count + 1 + count/40, capped at the
// item total. Once count equals the total, the full save runs and the next step, total + 1, ends
// the loop.
TEST_F(DamagedModelTest, ASaveCutShortAtAnyItemRebuildsCleanly) {
  int valid = 0;
  for (std::size_t count = 0; count <= items_.size();
       count = count == items_.size() ? count + 1 : std::min(items_.size(), count + 1 + count / 40)) {
    Settings partial;
    for (std::size_t i = 0; i < count; ++i) {
      const orlix::SettingsItem& item = items_[i];
      partial.Add(item.tag, item.id, item.data.data(), static_cast<int>(item.data.size()));
    }
    orlix::SettingsHandle bytes;
    ASSERT_EQ(partial.GetSettingsHandle(bytes), orlix::kSettingsOk);
    valid += Exercise(bytes);
  }
  // Only a save that reached the shortcut count rebuilds.
  EXPECT_GE(valid, 1);
}

TEST_F(DamagedModelTest, FlippedBytesRebuildCleanly) {
  // Every 29th byte: all item fields and frame fields are hit across the
  // model while the loop stays short under the sanitizers.
  constexpr std::size_t kStride = 29;
  int rebuilt = 0;
  int refused = 0;
  const std::uint8_t masks[] = {0x01, 0x80, 0xFF};
  for (std::size_t position = 0; position < bytes_.size(); position += kStride) {
    // The three masks are used in turn, stride by stride, so a flip changes one low bit, one high
    // bit or all eight bits.
    const std::uint8_t mask = masks[(position / kStride) % 3];
    orlix::SettingsHandle flipped = bytes_;
    flipped[position] ^= mask;
    // As stored: the checksum catches the flip.
    refused += !Settings(&flipped).Valid();
    // As a writer that damaged the data before checksumming would store it.
    FixCrc(flipped);
    // Once the checksum matches, the damaged bytes get through unflattening, and the rebuild and
    // the calls in Exercise have to cope with them.
    rebuilt += Exercise(flipped);
  }
  // ceil(size / 29) positions were flipped, and every one of them must have been refused while the
  // original checksum was still in place.
  EXPECT_EQ(refused, static_cast<int>((bytes_.size() + kStride - 1) / kStride));
  EXPECT_GT(rebuilt, 0);
}

// Found by fuzzing (fuzz/corpus/settings_model/regress-popup-item-count-...,
// read with its checksum made right, as the harness reads it): a popup's item
// count far beyond the items saved made that many empty items, so a few
// damaged bytes grew into a model of megabytes (up to a hundred thousand
// items per popup). The list now ends at the first item without records.
TEST_F(DamagedModelTest, AnItemCountBeyondTheSavedItemsMakesNoEmptyItems) {
  // A missing or empty file reads as an empty string, which the size check below reports.
  std::string file = ReadFile(ORLIX_FUZZ_CORPUS_DIR
                              "/settings_model/regress-popup-item-count-without-items.bin");
  ASSERT_GT(file.size(), 16u) << "reproducer missing";
  orlix::SettingsHandle reproducer(file.begin(), file.end());
  // The checksum is recomputed so that the damaged popup data reaches the rebuild instead of being
  // refused when the bytes are read.
  FixCrc(reproducer);
  Settings settings(&reproducer);
  ASSERT_TRUE(settings.Valid());
  std::unique_ptr<KAVPPD> rebuilt = Rebuild(settings);
  std::size_t items = 0;
  for (PPDXControl* c : rebuilt->GetControls()->All()) {
    if (c->Type() == kCntlPopup) items += static_cast<PPDXPopupControl*>(c)->Items().size();
  }
  // With a list that ends at the first item without records, the items of all popups together
  // cannot outnumber the saved settings items.
  EXPECT_LE(items, static_cast<std::size_t>(settings.Count()));

  // The same by hand: the first popup of the sample claims the most items a
  // popup may have.
  std::unique_ptr<KAVPPD> parsed = Sample();
  Settings saved;
  ASSERT_TRUE(parsed->Save(saved));
  int id = 0;
  std::size_t real = 0;
  // Finds the first popup in the sample, its id (kFirstControlId plus its position) and its real
  // number of items.
  for (std::size_t i = 0; i < parsed->GetControls()->All().size(); ++i) {
    PPDXControl* c = parsed->GetControls()->All()[i];
    if (c->Type() != kCntlPopup) continue;
    id = kFirstControlId + static_cast<int>(i);
    real = static_cast<PPDXPopupControl*>(c)->Items().size();
    break;
  }
  ASSERT_NE(id, 0);
  // Overwrites the popup's saved item count with the largest allowed value, stored as 8 bytes.
  const std::int64_t claimed = kMaxPopupItems;
  ASSERT_EQ(saved.Set(kPopupItemCount, id, &claimed, static_cast<int>(sizeof claimed)), orlix::kSettingsOk);
  std::unique_ptr<KAVPPD> grown = Rebuild(saved);
  ASSERT_TRUE(grown->IsValidPPD());
  PPDXControl* popup = grown->GetControls()->All()[static_cast<std::size_t>(id - kFirstControlId)];
  ASSERT_EQ(popup->Type(), kCntlPopup);
  // The rebuilt popup must have exactly its real items and no empty ones beyond them.
  EXPECT_EQ(static_cast<PPDXPopupControl*>(popup)->Items().size(), real);
}

}  // namespace
