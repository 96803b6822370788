// The whole-model settings view: grouped as the PPD groups them, one widget
// per kind, constrained choices greyed as the user acts.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardItemModel>

#include "jobticket/model_lookup.h"
#include "ppdx/ppd_objects/controls/ppdx_job_note.h"
#include "ppdx/ppd_objects/controls/ppdx_popup_control.h"
#include "ui/job_settings_view.h"
#include "ui_test_support.h"

using namespace orlix;

// Parses a PPD fixture into a model, builds the settings view over it, and checks which widget
// kind and group box each option gets. Choosing media item 1 then greys duplex item 1 and the
// offset checkbox, and choosing item 0 lifts both. Typed account text is filtered, and the
// accepted text reaches the model's job note.
class JobSettingsViewTest : public QObject {
  Q_OBJECT
 private slots:
  void groupsKindsAndConstraints() {
    auto model = uitest::ParseFixture(uitest::Fixture("customize/quick_access.ppd"));
    ui::JobSettingsView view(model.get());
    view.resize(480, 560);
    view.show();
    // Waits for exposure so the later input events and the screenshot act on a window that is
    // shown.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto* media = qobject_cast<QComboBox*>(view.widgetFor("*MediaType"));
    auto* duplex = qobject_cast<QComboBox*>(view.widgetFor("*VXDuplex"));
    auto* offset = qobject_cast<QCheckBox*>(view.widgetFor("*VXOffsetStackingForLongJobs"));
    auto* acct = qobject_cast<QLineEdit*>(view.widgetFor("*VXAcctID"));
    QVERIFY(media && duplex && offset && acct);
    QCOMPARE(view.groupOf("*MediaType")->title(), QString("Paper Handling"));
    QCOMPARE(view.groupOf("*VXStaple")->title(), QString("Finishing and Notes"));
    QCOMPARE(qobject_cast<QLineEdit*>(view.widgetFor("*VXDeptPassword"))->echoMode(), QLineEdit::Password);

    uitest::ChooseComboItem(media, 1);  // Transparency
    auto* items = qobject_cast<QStandardItemModel*>(duplex->model());
    // Item 0 stays enabled, so only the constrained choice is greyed, not the whole combo.
    QVERIFY(!items->item(1)->isEnabled());
    QVERIFY(items->item(0)->isEnabled());
    QVERIFY(!offset->isEnabled());
    // Going back to item 0 checks that the greying is undone rather than one-way.
    uitest::ChooseComboItem(media, 0);
    QVERIFY(items->item(1)->isEnabled());
    QVERIFY(offset->isEnabled());

    acct->setFocus();
    // "12x345678901" must end as "12345678": the letter is dropped and only eight digits are kept.
    QTest::keyClicks(acct, "12x345678901");
    QCOMPARE(acct->text(), QString("12345678"));
    // The edit must reach the model's job note, not only the widget's text.
    QCOMPARE(FindModelJobNote(model.get(), "*VXAcctID")->CopyNotes(), std::string("12345678"));
    uitest::Screenshot(&view, "job-settings");
  }
};

QTEST_MAIN(JobSettingsViewTest)
#include "job_settings_view_test.moc"
