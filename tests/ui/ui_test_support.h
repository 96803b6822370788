// Shared set-up for the widget tests: the fixture queue, screenshots and a
// combo-box click that goes through the popup list like a person's.
#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>

#include "ppdx/kav_ppd.h"
#include "ppdx/ppd_stream.h"

namespace orlix::uitest {

inline std::string Fixture(const std::string& name) { return std::string(ORLIX_FIXTURES_DIR) + "/" + name; }

inline std::unique_ptr<KAVPPD> ParseFixture(const std::string& path) {
  PPDStream::ClearEndOfDocument();
  KAVPPD::Options(0);
  auto model = std::make_unique<KAVPPD>(path, 3, nullptr);
  PPDStream::ClearEndOfDocument();
  return model;
}

// Saves a picture of `widget` as <name>.png in the screenshot folder.
inline bool Screenshot(QWidget* widget, const QString& name) {
  QString dir = qEnvironmentVariable("ORLIX_SCREENSHOT_DIR", ORLIX_DEFAULT_SCREENSHOT_DIR);
  QDir().mkpath(dir);
  return widget->grab().save(QDir(dir).filePath(name + ".png"));
}

// Opens `combo`'s popup, moves the mouse onto item `index` and clicks it.
inline void ChooseComboItem(QComboBox* combo, int index) {
  QTest::mouseClick(combo, Qt::LeftButton);
  QAbstractItemView* view = combo->view();
  QTRY_VERIFY(view->isVisible());
  QRect rect = view->visualRect(combo->model()->index(index, 0));
  QTest::mouseMove(view->viewport(), rect.center());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
  // A disabled item leaves the popup open: close it as a person would.
  if (view->isVisible()) combo->hidePopup();
}

}  // namespace orlix::uitest
