/*
 * Builds the modal accounting job-notes prompt and keeps each row's typed text within its rule.
 * The factory accepts layouts 1 to kMaxRows. The constructor makes n rows, each a label over a
 * plain and a password field stacked so that only one shows. setRow chooses a row's field, and
 * rowField, rowText and clearRow follow that choice. Every user edit runs Cut, which applies the
 * caller's filter when one is set and otherwise the row's maximum length.
 */
#include "ui/popup_job_notes_window.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "customize/job_note_input.h"
#include "ui/ui_text.h"

namespace orlix::ui {

std::unique_ptr<PopupJobNotesWindow> PopupJobNotesWindow::getPopupJobNoteWindow(int n, QWidget* parent) {
  // Out-of-range layouts such as 0 or 6 print a line on standard output and yield null.
  if (n < 1 || n > kMaxRows) {
    std::printf("getPopupJobNoteWindow bad numFields %d \n", n);
    return nullptr;
  }
  // The constructor is private, which make_unique cannot reach, hence the explicit new.
  return std::unique_ptr<PopupJobNotesWindow>(new PopupJobNotesWindow(n, parent));
}

PopupJobNotesWindow::PopupJobNotesWindow(int n, QWidget* parent) : QDialog(parent) {
  // Names carry the layout number and the row widgets add the 1-based row, so row 2 of layout 3
  // has a value field named popupJobNoteVal32.
  setObjectName(QStringLiteral("popupJobNoteWindow%1").arg(n));
  setWindowTitle(Text("ACCOUNTING", "Accounting"));
  setModal(true);
  auto* form = new QFormLayout;
  QWidget* previous = nullptr;
  for (int i = 1; i <= n; ++i) {
    Row row;
    row.label = new QLabel(this);
    row.label->setObjectName(QStringLiteral("popupJobNoteKey%1%2").arg(n).arg(i));
    row.text = new QLineEdit(this);
    row.text->setObjectName(QStringLiteral("popupJobNoteVal%1%2").arg(n).arg(i));
    row.secure = new QLineEdit(this);
    row.secure->setObjectName(QStringLiteral("popupJobNoteSec%1%2").arg(n).arg(i));
    row.secure->setEchoMode(QLineEdit::Password);
    // Starts hidden; setRow decides which of the two fields a row shows.
    row.secure->hide();
    auto* fields = new QVBoxLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(row.text);
    fields->addWidget(row.secure);
    form->addRow(row.label, fields);
    // The 0-based index handed to Cut matches rows_ and setRow.
    int index = i - 1;
    for (QLineEdit* field : {row.text, row.secure}) {
      // textEdited fires only for user edits, not for setText, so Cut's own setText does not call
      // Cut again.
      connect(field, &QLineEdit::textEdited, this, [this, index, field] { Cut(index, field); });
      // Both fields of every row join one tab chain; Qt skips whichever is hidden.
      if (previous) setTabOrder(previous, field);
      previous = field;
    }
    rows_.push_back(row);
  }
  last_ = new QCheckBox(Text("POPUP_JN_LAST", "Do &not ask again"), this);
  last_->setObjectName(QStringLiteral("popupJobNoteLast%1").arg(n));
  // Only user clicks emit alwaysClicked; setLastChecked changes the state without it.
  connect(last_, &QCheckBox::clicked, this, &PopupJobNotesWindow::alwaysClicked);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(Text("OK", "&OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName("okButton");
  ok->setDefault(true);
  buttons->addButton(Text("CANCEL", "&Cancel"), QDialogButtonBox::RejectRole)->setObjectName("cancelButton");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  auto* intro = new QLabel(Text("POPUP_JN_INTRO", "Enter the accounting information for this job."), this);
  layout->addWidget(intro);
  layout->addLayout(form);
  layout->addWidget(last_);
  layout->addWidget(buttons);
  setMinimumWidth(380);
}

void PopupJobNotesWindow::setRow(int i, const QString& label, const QString& text, bool secure,
                                 int maxLength) {
  // Out-of-range rows are ignored.
  if (i < 0 || i >= rowCount()) return;
  Row& row = rows_[i];
  row.label->setText(Literal(label));
  row.maxLength = maxLength;
  // The unused field is cleared, so a row switching between secure and plain keeps no old text.
  row.text->setVisible(!secure);
  row.secure->setVisible(secure);
  (secure ? row.secure : row.text)->setText(text);
  (secure ? row.text : row.secure)->clear();
  // The label's shortcut focuses the field in use.
  row.label->setBuddy(secure ? row.secure : row.text);
}

QLineEdit* PopupJobNotesWindow::rowField(int i) const {
  if (i < 0 || i >= rowCount()) return nullptr;
  // isVisibleTo(this) answers for the field's own visibility, so the right field is found before
  // the window is shown.
  return rows_[i].secure->isVisibleTo(this) ? rows_[i].secure : rows_[i].text;
}

QLabel* PopupJobNotesWindow::rowLabel(int i) const {
  return i >= 0 && i < rowCount() ? rows_[i].label : nullptr;
}

QString PopupJobNotesWindow::rowText(int i) const {
  QLineEdit* field = rowField(i);
  return field ? field->text() : QString();
}

void PopupJobNotesWindow::clearRow(int i) {
  if (QLineEdit* field = rowField(i)) field->clear();
}

void PopupJobNotesWindow::setLastChecked(bool on) { last_->setChecked(on); }

void PopupJobNotesWindow::Cut(int i, QLineEdit* field) {
  // A filter decides the text entirely and the maximum length is not applied; setText runs only
  // when the result differs, so an accepted edit keeps its cursor position.
  if (filter_) {
    QString shown = Q(filter_(i, field->text().toStdString()));
    if (shown != field->text()) field->setText(shown);
    return;
  }
  int max = rows_[i].maxLength;
  // A maximum of 0 or less means no limit.
  if (max <= 0) return;
  // Length counts code points rather than UTF-16 units, so with a maximum of 3 "a😀bc" becomes
  // "a😀b" without splitting the emoji's surrogate pair.
  std::u32string chars = DecodeUtf8(field->text().toStdString());
  if (static_cast<int>(chars.size()) <= max) return;
  field->setText(Q(EncodeUtf8(chars.substr(0, max))));
}

}  // namespace orlix::ui
