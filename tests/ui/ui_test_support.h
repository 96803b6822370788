// Shared set-up for the widget tests: the fixture queue, screenshots and a
// combo-box click that goes through the popup list like a person's.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

// Types `text` into `widget` as an input method commits it (the way
// Japanese is entered), one character at a time.
inline void CommitText(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    QInputMethodEvent event;
    event.setCommitString(QString(c));
    QApplication::sendEvent(widget, &event);
  }
}

// The key a text marks with "&" for Alt (upper case), or a null QChar;
// "&&" is a plain "&".
inline QChar MnemonicOf(const QString& text) {
  for (int i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return text[i + 1].toUpper();
  }
  return {};
}

// A widget of `window` whose text marks a key: labels, buttons, check
// boxes, group boxes and tab bars (one entry per tab). Widgets of other
// windows (dialogs the window owns) are left out.
struct MnemonicUse {
  QChar key;
  QWidget* owner;
  QString text;
  int tab = -1;
};
inline std::vector<MnemonicUse> Mnemonics(QWidget* window) {
  std::vector<MnemonicUse> out;
  auto add = [&](QWidget* w, const QString& text, int tab = -1) {
    if (QChar key = MnemonicOf(text); !key.isNull()) out.push_back({key, w, text, tab});
  };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window) continue;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) add(w, b->text());
    else if (auto* l = qobject_cast<QLabel*>(w)) add(w, l->text());
    else if (auto* g = qobject_cast<QGroupBox*>(w)) add(w, g->title());
    else if (auto* t = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < t->count(); ++i) add(w, t->tabText(i), i);
  }
  return out;
}

// Alt with `key` on `window`, also for keys beyond ASCII (Cyrillic, "ı").
inline void PressAlt(QWidget* window, QChar key) {
  QTest::sendKeyEvent(QTest::Click, window, static_cast<Qt::Key>(key.toUpper().unicode()), QString(key.toLower()),
                      Qt::AltModifier);
}

// Checks the keyboard markers of `window` (shown and active): no key is
// marked twice, and Alt with each key of a visible widget reaches it: a
// label's buddy takes the focus, a tab becomes current, a button or group
// box receives the key (swallowed there, so no button acts; a disabled one
// is enabled for the press). Answers the problems found.
inline QStringList CheckMnemonics(QWidget* window) {
  QStringList problems;
  std::vector<MnemonicUse> uses = Mnemonics(window);
  std::map<QChar, QString> seen;
  for (const MnemonicUse& use : uses) {
    auto [it, fresh] = seen.emplace(use.key, use.text);
    if (!fresh) problems << QString("Alt+%1 marks both \"%2\" and \"%3\"").arg(use.key, it->second, use.text);
  }
  struct Catcher : QObject {
    QWidget* target = nullptr;
    bool reached = false;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (o == target && e->type() == QEvent::Shortcut) {
        reached = true;
        return true;
      }
      return false;
    }
  };
  for (const MnemonicUse& use : uses) {
    if (!use.owner->isVisibleTo(window)) continue;
    if (auto* label = qobject_cast<QLabel*>(use.owner)) {
      QWidget* buddy = label->buddy();
      if (!buddy) {
        problems << QString("\"%1\" has no widget to reach").arg(use.text);
        continue;
      }
      window->setFocus();
      PressAlt(window, use.key);
      if (!buddy->hasFocus()) problems << QString("Alt+%1 does not reach the field of \"%2\"").arg(use.key, use.text);
    } else if (auto* tabs = qobject_cast<QTabBar*>(use.owner)) {
      tabs->setCurrentIndex(use.tab == 0 ? tabs->count() - 1 : 0);
      PressAlt(window, use.key);
      if (tabs->currentIndex() != use.tab) problems << QString("Alt+%1 does not open the tab \"%2\"").arg(use.key, use.text);
    } else {
      Catcher catcher;
      catcher.target = use.owner;
      use.owner->installEventFilter(&catcher);
      const bool enabled = use.owner->isEnabled();
      use.owner->setEnabled(true);
      PressAlt(window, use.key);
      use.owner->setEnabled(enabled);
      use.owner->removeEventFilter(&catcher);
      if (!catcher.reached) problems << QString("Alt+%1 does not reach \"%2\"").arg(use.key, use.text);
    }
  }
  return problems;
}

// Shows `window`, makes it the active one and checks its keyboard markers.
inline QStringList ShowAndCheckMnemonics(QWidget* window) {
  window->show();
  window->activateWindow();
  if (!QTest::qWaitForWindowActive(window)) return {"the window does not become active"};
  return CheckMnemonics(window);
}

}  // namespace orlix::uitest
