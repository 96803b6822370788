/*
 * Shows the quick-access pane as a scroll area whose inner document holds, for each PaneControl,
 * an icon label plus either a check box or a label with a combo box or line edit, placed at the
 * control's origin. Draw builds a new document, while UpdateStates only pushes values, enabled
 * states, greyed items and icons into the existing widgets. During UpdateStates syncing_ is set,
 * and the check-box and popup slots check it before reporting. A user action goes to the Handlers
 * first and then emits settingChanged. BindToController points the handlers at a
 * CustomizePaneController, so each action updates the controller and then the pane from its
 * Controls().
 */
#include "ui/quick_access_pane.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <algorithm>

#include "ui/ui_text.h"

namespace orlix::ui {

namespace {
constexpr int kIconSize = 32;
constexpr int kControlWidth = 200;
}  // namespace

QuickAccessPane::QuickAccessPane(QWidget* parent) : QScrollArea(parent) {
  setObjectName("customizePane");
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::StyledPanel);
  // Draws an empty document, so a widget exists before the first real draw.
  Draw({}, 0);
}

// Two controls share a row. For example, 5 controls make (5+1)/2 = 3 rows; with fit_rows_ 2 only 2
// rows count, and the height is 2 * kPaneRowHeight plus the top and bottom frame, but never less
// than `minimum`.
int QuickAccessPane::HeightForRows(std::size_t drawn, int minimum) const {
  int rows = static_cast<int>((drawn + 1) / 2);
  if (fit_rows_ > 0) rows = std::min(rows, fit_rows_);
  return std::max(minimum, rows * kPaneRowHeight + 2 * frameWidth());
}

void QuickAccessPane::Draw(const std::vector<PaneControl>& controls, std::size_t shortcutCount) {
  // The scroll position is read before the old document goes and is set again at the end, after
  // UpdateStates.
  int scroll = verticalScrollBar()->value();
  controls_.clear();
  icons_.clear();
  auto* document = new QWidget;
  document->setObjectName("customizeDocument");
  const int rows = static_cast<int>((controls.size() + 1) / 2);
  const bool fitted = fit_rows_ > 0;
  // A fitted pane scrolls only past its row limit and gets a document as tall as its rows, at
  // least one row even when empty; otherwise the shortcut count decides both.
  const bool scrolls = fitted ? rows > fit_rows_ : PaneShowsVerticalScroller(shortcutCount);
  document->setFixedSize(kPaneDocumentWidth,
                         fitted ? std::max(1, rows) * kPaneRowHeight : PaneDocumentHeight(shortcutCount));

  QWidget* previous = nullptr;
  for (const PaneControl& pc : controls) {
    // The insets place the control inside its column; the icon sits below the label's 18-point
    // row.
    int x = pc.origin.x + 8, y = pc.origin.y + 6;
    auto* icon = new QLabel(document);
    icon->setObjectName(QStringLiteral("icon%1").arg(pc.tag + kIconTagOffset));
    icon->setGeometry(x, y + 18, kIconSize, kIconSize);
    icons_[pc.tag] = icon;

    QFont small = document->font();
    small.setPointSize(kPaneSmallFontPoints);
    QWidget* control = nullptr;
    if (pc.kind == PaneControlKind::kCheckBox) {
      auto* box = new QCheckBox(Literal(pc.label.text), document);
      box->setChecked(pc.checked);
      if (pc.label.smallFont) box->setFont(small);
      box->setToolTip(Q(pc.label.toolTip));
      connect(box, &QCheckBox::clicked, this, [this, tag = pc.tag](bool on) {
        if (syncing_) return;
        if (handlers_.checkBoxClicked) handlers_.checkBoxClicked(tag, on);
        emit settingChanged(tag);
      });
      box->setGeometry(x + kIconSize + 6, y + 22, kControlWidth, 24);
      control = box;
    } else {
      auto* label = new QLabel(Literal(pc.label.text), document);
      label->setObjectName(QStringLiteral("label%1").arg(pc.tag));
      label->setToolTip(Q(pc.label.toolTip));
      label->setGeometry(x, y, kPaneColumnWidth - 16, 18);
      if (pc.kind == PaneControlKind::kPopup) {
        auto* combo = new QComboBox(document);
        for (const std::string& item : pc.items) combo->addItem(Q(item));
        combo->setCurrentIndex(pc.selected);
        // activated fires only on a user's choice, so setting the index in code reports nothing.
        connect(combo, &QComboBox::activated, this, [this, tag = pc.tag](int index) {
          if (syncing_) return;
          if (handlers_.popupChosen) handlers_.popupChosen(tag, index);
          emit settingChanged(tag);
        });
        label->setBuddy(combo);
        control = combo;
      } else {
        auto* field = new QLineEdit(Q(pc.text), document);
        if (pc.secure) field->setEchoMode(QLineEdit::Password);
        field->installEventFilter(this);
        // textEdited is not emitted by setText, so correcting the field here does not call the
        // handler again. Without a textChanged handler no settingChanged is emitted either.
        connect(field, &QLineEdit::textEdited, this, [this, field, tag = pc.tag](const QString& t) {
          if (!handlers_.textChanged) return;
          int cursor = field->cursorPosition();
          std::string shown = handlers_.textChanged(tag, t.toStdString());
          QString q = Q(shown);
          if (q != t) {
            // A refused character goes where it was typed: the cursor stays there.
            if (field->text() != q) field->setText(q);
            // For example, typing '#' into "abc" after "ab" gives "ab#c" with the cursor at 3; if
            // the handler answers "abc", one character was removed and the cursor goes to 2. A
            // longer answer removes nothing, and the position is clamped to the new text.
            int removed = static_cast<int>(t.size() - q.size());
            field->setCursorPosition(std::clamp<int>(cursor - std::max(removed, 0), 0, q.size()));
          }
          emit settingChanged(tag);
        });
        label->setBuddy(field);
        control = field;
      }
      control->setGeometry(x + kIconSize + 6, y + 20, kControlWidth, 26);
    }
    // Object names with the tag and the keyword property let hosts and tests find a control.
    control->setObjectName(QStringLiteral("control%1").arg(pc.tag));
    control->setProperty("keyword", Q(pc.keyword));
    controls_[pc.tag] = control;
    // Tab order follows the drawn order: row by row, left to right.
    if (previous) QWidget::setTabOrder(previous, control);
    previous = control;
  }
  // The old document may hold the control whose signal led here: delete it later.
  if (QWidget* old = takeWidget()) old->deleteLater();
  setWidget(document);
  // A vertical scroller only from five shortcuts on (fitted: only past the
  // row limit), never a horizontal one.
  setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setSingleStep(kPaneLineScroll);
  UpdateStates(controls);
  verticalScrollBar()->setValue(scroll);
}

void QuickAccessPane::ShowIcon(QLabel* icon, const PaneControl& pc) {
  // An empty path clears the icon and leaves its enabled state as it was; otherwise the icon is
  // dimmed unless both the icon and the control are enabled.
  if (pc.iconPath.empty()) {
    icon->clear();
    return;
  }
  QPixmap pixmap(QDir(resource_folder_).filePath(Q(pc.iconPath)));
  icon->setPixmap(pixmap.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  icon->setEnabled(pc.iconEnabled && pc.enabled);
}

void QuickAccessPane::UpdateStates(const std::vector<PaneControl>& controls) {
  syncing_ = true;
  for (const PaneControl& pc : controls) {
    // Tags without a drawn control are skipped, so the list may hold controls that Draw did not
    // draw.
    QWidget* control = controlWithTag(pc.tag);
    if (!control) continue;
    control->setEnabled(pc.enabled);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
      // The index is set only when it differs, and only the items that itemEnabled covers are
      // greyed; the rest keep their state.
      if (combo->currentIndex() != pc.selected) combo->setCurrentIndex(pc.selected);
      auto* model = qobject_cast<QStandardItemModel*>(combo->model());
      for (int k = 0; model && k < model->rowCount() && k < static_cast<int>(pc.itemEnabled.size()); ++k)
        model->item(k)->setEnabled(pc.itemEnabled[k]);
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
      box->setChecked(pc.checked);
    } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
      // Comparing first keeps the cursor of a field whose text is already right.
      if (field->text() != Q(pc.text)) field->setText(Q(pc.text));
    }
    if (QLabel* icon = iconWithTag(pc.tag)) ShowIcon(icon, pc);
  }
  syncing_ = false;
}

void QuickAccessPane::SetAllEnabled(bool enabled) {
  // This does not change the model; the next UpdateStates sets each control's state from its own
  // enabled flag again.
  for (const auto& [tag, control] : controls_) control->setEnabled(enabled);
}

QWidget* QuickAccessPane::controlWithTag(int tag) const {
  auto it = controls_.find(tag);
  return it == controls_.end() ? nullptr : it->second;
}

QLabel* QuickAccessPane::iconWithTag(int tag) const {
  auto it = icons_.find(tag);
  return it == icons_.end() ? nullptr : it->second;
}

bool QuickAccessPane::eventFilter(QObject* watched, QEvent* event) {
  // When a text field gains focus, editingBegan gets its text from before the edit. The event is
  // still passed on, so focus handling goes on as usual.
  if (event->type() == QEvent::FocusIn) {
    if (auto* field = qobject_cast<QLineEdit*>(watched)) {
      for (const auto& [tag, control] : controls_)
        if (control == field && handlers_.editingBegan)
          handlers_.editingBegan(tag, field->text().toStdString());
    }
  }
  return QScrollArea::eventFilter(watched, event);
}

void DrawFromController(QuickAccessPane* pane, CustomizePaneController* controller) {
  // The controller lays out its controls first, so Controls() and ShortcutCount() are current, and
  // the resource folder is set before Draw so the icon paths resolve.
  controller->drawControlsInTree();
  pane->setResourceFolder(Q(controller->ResourceFolder()));
  pane->Draw(controller->Controls(), controller->ShortcutCount());
}

void BindToController(QuickAccessPane* pane, CustomizePaneController* controller) {
  // The handlers hold raw pointers to the pane and the controller; the popup, check-box and text
  // handlers resync the whole pane from the controller, so constraints it applied to other
  // controls show at once, whereas editingBegan only informs the controller.
  QuickAccessPane::Handlers h;
  h.popupChosen = [pane, controller](int tag, int index) {
    controller->PopupSelected(tag, index);
    pane->UpdateStates(controller->Controls());
  };
  h.checkBoxClicked = [pane, controller](int tag, bool on) {
    controller->CheckBoxToggled(tag, on);
    pane->UpdateStates(controller->Controls());
  };
  h.textChanged = [pane, controller](int tag, const std::string& text) {
    std::string shown = controller->TextChanged(tag, text);
    // The field itself is set by the pane; the others follow the constraints.
    pane->UpdateStates(controller->Controls());
    return shown;
  };
  h.editingBegan = [controller](int tag, const std::string& text) { controller->EditingBegan(tag, text); };
  pane->setHandlers(std::move(h));
  DrawFromController(pane, controller);
}

}  // namespace orlix::ui
