// The job-properties window as a person meets it: the panel's Full
// Properties button opens the driver's JP module (liborlixjp.so, loaded as
// the panel loads it) over the panel's own PPD copy. With two-way off, after
// a fetch whose answer names another process's PPD copy that is gone, and
// after the panel's copy was removed, the window shows the PPD's options
// with their texts and controls; a change made there reaches the next
// print's ticket.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "panel_test_support.h"
#include "jobticket/kav_job_ticket.h"
#include "panel/pde_data.h"
#include "serverdata/customization_text.h"
#include "serverdata/jp_conversation.h"
#include "serverdata/jp_module_loader.h"
#include "serverdata/section_chunks.h"
#include "serverdata/server_data_texts.h"
#include "ui_test_support.h"
#include "jp_window_support.h"

using namespace orlix;

namespace {

// A section as the queue's command processor writes it into the bidi file.
std::string SectionLines(const char* key, const std::wstring& text) {
  return FormatBidiDataLines(key, EncodeSectionChunks(WideToSectionBytes(text)));
}

// What the window shows, read while it is open; empty when all is right.
QStringList CheckWindow(QWidget* window) {
  QStringList problems;
  if (auto* problem = window->findChild<QLabel*>("settingsProblem")) problems << "raw editor: " + problem->text();
  auto* duplex = SettingWidget<QComboBox>(window, "*VXDuplex");
  auto* media = SettingWidget<QComboBox>(window, "*MediaType");
  auto* offset = SettingWidget<QCheckBox>(window, "*VXOffsetStack");
  auto* copies = SettingWidget<QSpinBox>(window, "*VXBrightness");
  auto* gamma = SettingWidget<QDoubleSpinBox>(window, "*VXGamma");
  auto* custom = SettingWidget<QWidget>(window, "*CustomPrintSize");
  auto* note = SettingWidget<QLineEdit>(window, "*Notes1");
  auto* pin = SettingWidget<QLineEdit>(window, "*VXSecurePIN");
  if (!duplex || !media || !offset || !copies || !gamma || !custom || !note || !pin) {
    problems << "a control is missing";
    return problems;
  }
  // The PPD's texts, the control kinds and their ranges.
  if (duplex->itemText(1) != "Long-Edge Binding") problems << "duplex item " + duplex->itemText(1);
  if (offset->text() != "Offset Stacking") problems << "check box " + offset->text();
  if (copies->minimum() != -50 || copies->maximum() != 50 || copies->singleStep() != 5)
    problems << QString("brightness range %1..%2").arg(copies->minimum()).arg(copies->maximum());
  if (qAbs(gamma->minimum() - 0.5) > 1e-6 || qAbs(gamma->maximum() - 3.0) > 1e-6) problems << "gamma range";
  auto* width = custom->findChild<QDoubleSpinBox*>("width");
  auto* height = custom->findChild<QDoubleSpinBox*>("height");
  if (!width || !height || width->minimum() != 72 || width->maximum() != 1296 || height->maximum() != 1944)
    problems << "custom page size limits";
  else if (custom->isEnabled())
    problems << "custom page size editable while the print size is not custom";
  if (note->placeholderText() != "at most 64 characters") problems << "note limit " + note->placeholderText();
  if (pin->placeholderText() != "digits only, at most 8" || pin->echoMode() != QLineEdit::Password)
    problems << "PIN " + pin->placeholderText();
  // The administrator's lock and hiding.
  if (auto* collate = SettingWidget<QWidget>(window, "*VXCollate"); !collate || collate->isEnabled())
    problems << "the locked Collate is not shown disabled";
  if (SettingWidget<QWidget>(window, "*VXPunch")) problems << "the hidden Punch is shown";
  // Transparencies cannot be printed two-sided: greyed as the panel greys.
  orlix::uitest::ChooseComboItem(media, media->findText("Transparency"));
  auto* items = qobject_cast<QStandardItemModel*>(duplex->model());
  if (!items || items->item(1)->isEnabled()) problems << "Long-Edge Binding enabled on transparencies";
  orlix::uitest::ChooseComboItem(media, media->findText("Plain Paper"));
  if (items && !items->item(1)->isEnabled()) problems << "Long-Edge Binding greyed on plain paper";
  return problems;
}

}  // namespace

class JPWindowPanelTest : public QObject {
  Q_OBJECT

  std::unique_ptr<uitest::PanelFixture> f_;

 private slots:
  void init() {
    qunsetenv("ORLIX_JP_SCRIPT");
    SetJPModulePath(ORLIX_JP_MODULE);
    f_ = std::make_unique<uitest::PanelFixture>();
    // The administrator locks Collate and hides Punch.
    const std::wstring customization =
        L"<Category name=\"UI-Modification\">\n<Lock>\n<KAVPPD key=\"VXCollate\" value=\"True\"/>\n</Lock>\n"
        L"<Show>\n<KAVPPD key=\"VXPunch\" value=\"False\"/>\n</Show>\n</Category>\n";
    const std::string text = ReadText(f_->ppd_path_);
    const std::size_t end = text.find("*% End of PPD");
    std::ofstream(f_->ppd_path_, std::ios::trunc)
        << text.substr(0, end) << SectionLines(kDmtInjectionKey, customization) << text.substr(end);
  }
  void cleanup() {
    f_.reset();
    UnloadJPModule();
    SetJPModulePath("");
  }

  void everyKindOfControlAndTheChangeReachesTheTicket_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("two-way off") << "off";
    QTest::newRow("after a fetch naming a PPD copy that is gone") << "fetch";
    QTest::newRow("the panel's copy removed") << "removed";
  }

  void everyKindOfControlAndTheChangeReachesTheTicket() {
    QFETCH(QString, how);
    if (how == "fetch") {
      // The queue's plug-in folder is the test's, where the command
      // processor's answer is looked for.
      const std::string text = ReadText(f_->ppd_path_);
      const std::size_t at = text.find("*PCFileName:");
      std::ofstream(f_->ppd_path_, std::ios::trunc)
          << text.substr(0, at) << "*APDialogExtension: \"" << f_->dir_ << "/OrlixFeatures.plugin\"\n"
          << text.substr(at);
    }
    OrlixFeaturesPDE* panel = f_->Open();
    QVERIFY(panel);
    const std::string copy = panel->GetPDEDataPtr()->ppdCopyPath();
    QVERIFY2(std::filesystem::exists(copy), copy.c_str());
    if (how == "removed") std::filesystem::remove(copy);
    if (how == "fetch") {
      panel->GetPDEDataPtr()->SetTandemPrinterAddress("10.1.1.1", true);
      f_->view_.SetFieldText(PanelField::kPrinterAddress, "10.1.1.1");
      // The command processor answers with the stand-in's data; its
      // description names the PPD copy of a dialog that has closed.
      const std::string answer =
          SectionLines("BidiData", FormatBidiDataHeader(L"en", L"/tmp/orlix-closed-dialog/kavcopy.ppd", L"10.1.1.1") +
                                       L" <Device/></SMDData>") +
          SectionLines("TrayInfo", L"1:Tray 1@A4@Plain@EMPTY@EMPTY@EMPTY@@@80@500:") +
          SectionLines("ServerInfo", L"Orlix Server:ServerName\n");
      f_->host_.printer().SetCommandHandler([answer](const SentCommand& command) {
        if (command.job_title == "Command_UpdateCommands")
          std::ofstream(PanelState().bididataFilePath, std::ios::trunc) << answer;
      });
    }
    f_->view_.show();
    QStringList problems;
    bool ran = false;
    WhenWindowOpens([&](QWidget* window) {
      ran = true;
      problems << CheckWindow(window);
      // The person's changes: one option the panel handed over, one it did
      // not (an option at its default).
      if (auto* duplex = SettingWidget<QComboBox>(window, "*VXDuplex")) uitest::ChooseComboItem(duplex, 1);
      if (auto* offset = SettingWidget<QCheckBox>(window, "*VXOffsetStack"))
        QTest::mouseClick(offset, Qt::LeftButton, {}, QPoint(8, offset->height() / 2));
      if (auto* note = SettingWidget<QLineEdit>(window, "*Notes1")) uitest::CommitText(note, "Room 7");
      if (how == "off") uitest::Screenshot(window, "jp-window-job-settings");
      QTest::mouseClick(window->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    auto* button = f_->view_.findChild<QPushButton*>("fullPropertiesButton");
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(ran);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
    if (how == "fetch") QCOMPARE(QString::fromStdString(panel->getBidiDataCopy()).isEmpty(), false);
    QCOMPARE(f_->Value("*VXDuplex"), std::string("DuplexNoTumble"));
    QCOMPARE(f_->Value("*VXOffsetStack"), std::string("True"));
    QCOMPARE(f_->Value("*Notes1"), std::string("Room 7"));

    // The next print's ticket carries the window's choices.
    f_->host_.printer().ClearCommands();
    panel->saveValuesAndReturnError();
    QVERIFY(panel->shouldPrint());
    std::string ticket;
    for (const auto& c : f_->host_.SentCommands()) {
      if (c.job_title.rfind("Command_WritePSTemp", 0) != 0) continue;
      const auto fragments = ParseTicketXml(c.text);
      QVERIFY2(fragments, "the ticket is no ticket");
      for (const TicketFragment& fragment : *fragments) ticket += fragment.data;
    }
    QVERIFY2(ticket.find("*VXDuplex DuplexNoTumble") != std::string::npos, ticket.substr(0, 3000).c_str());
    QVERIFY2(ticket.find("*VXOffsetStack True") != std::string::npos, "offset stacking is not in the ticket");
    QVERIFY2(ticket.find("Room 7") != std::string::npos, "the note is not in the ticket");
  }

 private:
  static std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

QTEST_MAIN(JPWindowPanelTest)
#include "jp_window_panel_test.moc"
